// New year, archive and restore, index repair and damaged tables from the command line.

#include "cli_runner.h"
#include "support/register_fixtures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

using dromak::testing::CliRun;
using dromak::testing::CliWorkDir;
using dromak::testing::recordCount;

namespace {

// Builds the pojazd-dodaj arguments: the given plate with an engine capacity of 1600, the POJ
// value the vehicle listing below expects to read back.
QStringList vehicle(const QString& pnr)
{
    return {QStringLiteral("--pnr"), pnr, QStringLiteral("--poj"), QStringLiteral("1600")};
}

// Every trip goes to vehicle "WA 1" with 10 km and only the date varies, so that vehicle has to
// exist before any trip is added.
QStringList trip(const QString& date)
{
    return {QStringLiteral("--pojazd"), QStringLiteral("WA 1"), QStringLiteral("--data"), date,
            QStringLiteral("--km"), QStringLiteral("10")};
}

// Truncates the file and fills it with 4096 'x' bytes, so it no longer reads as a table. A failed
// ASSERT here only returns from spoil, and the calling test carries on.
void spoil(const QString& path)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(QByteArray(4096, 'x'));
}

// Each test starts from a fresh work directory holding vehicle WA 1 and one trip dated 2019.03.01.
// The record counts below rest on that trip: for example, restoring an archive taken now brings
// TRASA back to 1.
class CliMaintenance : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The vehicle goes in first because the trip names it; if it failed, the trip and every
        // later count would be meaningless.
        ASSERT_EQ(w.run(QStringLiteral("pojazd-dodaj"), vehicle(QStringLiteral("WA 1"))).exitCode, 0);
        ASSERT_EQ(w.run(QStringLiteral("trasa-dodaj"), trip(QStringLiteral("2019.03.01"))).exitCode, 0);
    }
    CliWorkDir w;
};

TEST_F(CliMaintenance, NewYearCarriesVehiclesOverAndStartsEmptyRegisters)
{
    // Without --z and --na: the next year from the current one.
    const CliRun opened = w.run(QStringLiteral("nowy-rok"));
    ASSERT_EQ(opened.exitCode, 0) << opened.err.toStdString();
    // The expected text joins w.path() straight to "2020", so the work path ends with a separator.
    // The next year after the fixture's 2019 is 2020.
    EXPECT_TRUE(opened.err.contains(QStringLiteral("Tworzenie katalogu :") + w.path() + QStringLiteral("2020\n")));
    // One creation message for each of the eight tables of the new year.
    EXPECT_EQ(opened.err.count(QStringLiteral("Tworzenie bazy :")), 8);
    EXPECT_TRUE(opened.err.endsWith(QStringLiteral("KONIEC.\n")));
    // The trip register of the new year starts empty, while STAWKA arrives holding two records.
    EXPECT_EQ(recordCount(w.yearTable(QStringLiteral("TRASA"), QStringLiteral("2020"))), 0);
    EXPECT_EQ(recordCount(w.yearTable(QStringLiteral("STAWKA"), QStringLiteral("2020"))), 2);
    const CliRun listed = w.run(QStringLiteral("pojazdy"), {}, QStringLiteral("2020"));
    EXPECT_EQ(listed.exitCode, 0);
    // A tab-separated header, then vehicle 1 with an empty NAZ1: the vehicle was carried into 2020
    // unchanged.
    EXPECT_EQ(listed.out, QStringLiteral("GAUTO\tPNR\tNAZ1\tPOJ\n1\tWA 1\t\t1600\n"));

    // Opening it again asks first; a script has to say yes.
    const QStringList again{QStringLiteral("--z"), QStringLiteral("2019"), QStringLiteral("--na"), QStringLiteral("2020")};
    // The snapshot proves that the unanswered question leaves every file untouched.
    const auto before = w.snapshot();
    const CliRun asked = w.run(QStringLiteral("nowy-rok"), again);
    EXPECT_EQ(asked.exitCode, 1);
    EXPECT_TRUE(asked.err.contains(QStringLiteral("Czy kontynuować ?"))) << asked.err.toStdString();
    EXPECT_TRUE(asked.err.contains(QStringLiteral("--tak")));
    EXPECT_EQ(w.snapshot(), before);
    // One table is removed so the confirmed run can be seen to create it again over the existing
    // year.
    QFile::remove(w.yearTable(QStringLiteral("OPISCEL"), QStringLiteral("2020")));
    const CliRun yes = w.run(QStringLiteral("nowy-rok"), again + QStringList{QStringLiteral("--tak")});
    EXPECT_EQ(yes.exitCode, 0) << yes.err.toStdString();
    EXPECT_TRUE(QFileInfo::exists(w.yearTable(QStringLiteral("OPISCEL"), QStringLiteral("2020"))));

    // A year that is not there gives no empty year.
    const CliRun missing =
        w.run(QStringLiteral("nowy-rok"), {QStringLiteral("--z"), QStringLiteral("2015"), QStringLiteral("--na"), QStringLiteral("2016")});
    // A missing source year fails, and the target year directory must not be created for it.
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_TRUE(missing.err.contains(QStringLiteral("Brak katalogu : ") + w.path() + QStringLiteral("2015")));
    EXPECT_FALSE(QFileInfo::exists(w.path() + QStringLiteral("2016")));
}

TEST_F(CliMaintenance, RestoreAsksAndWithoutATerminalNeedsYes)
{
    const CliRun archived = w.run(QStringLiteral("archiwizuj"));
    ASSERT_EQ(archived.exitCode, 0) << archived.err.toStdString();
    const QString archive = w.path() + QStringLiteral("ARCHIWUM/");
    // The archive holds the year tables and FIRMA.DB, but not FIRMA.STR.
    EXPECT_TRUE(QFileInfo::exists(archive + QStringLiteral("2019/AUTO/TRASA.DB")));
    EXPECT_TRUE(QFileInfo::exists(archive + QStringLiteral("FIRMA.DB")));
    EXPECT_FALSE(QFileInfo::exists(archive + QStringLiteral("FIRMA.STR")));

    // A second trip after archiving makes the restore visible: the live table has 2 trips and the
    // archive 1.
    ASSERT_EQ(w.run(QStringLiteral("trasa-dodaj"), trip(QStringLiteral("2019.03.02"))).exitCode, 0);
    const auto before = w.snapshot();
    const CliRun refused = w.run(QStringLiteral("odtworz"));
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(refused.err.contains(QStringLiteral("Czy odtwarzać zbiory ?"))) << refused.err.toStdString();
    EXPECT_TRUE(refused.err.contains(QStringLiteral("--tak")));
    EXPECT_EQ(w.snapshot(), before);

    // The archive path is given explicitly, and --tak answers the question the previous run
    // refused.
    const CliRun restored = w.run(QStringLiteral("odtworz"), {QStringLiteral("--z"), archive, QStringLiteral("--tak")});
    EXPECT_EQ(restored.exitCode, 0) << restored.err.toStdString();
    EXPECT_EQ(recordCount(w.yearTable(QStringLiteral("TRASA"))), 1);
}

TEST_F(CliMaintenance, ArchiveLocationsThatWouldDestroyDataAreRefused)
{
    const auto before = w.snapshot();
    struct Case {
        QString command;
        QStringList args;
        const char* says;
    };
    // Each case names the command, its arguments and a fragment of the message that must explain
    // the refusal.
    const QList<Case> cases{
        {QStringLiteral("archiwizuj"), {QStringLiteral("--do"), w.path()}, "nie może być katalogiem danych"},
        {QStringLiteral("archiwizuj"), {QStringLiteral("--do"), w.path() + QStringLiteral("2019/kopia")},
         "nie może leżeć w katalogu roku"},
        // A directory named like a year that does not exist yet would become a year of its own.
        {QStringLiteral("archiwizuj"), {QStringLiteral("--do"), w.path() + QStringLiteral("2027/arch")},
         "nie może leżeć w katalogu roku"},
        {QStringLiteral("odtworz"), {QStringLiteral("--z"), w.path(), QStringLiteral("--tak")}, "nie może być katalogiem danych"},
        {QStringLiteral("odtworz"), {QStringLiteral("--z"), w.path() + QStringLiteral("brak"), QStringLiteral("--tak")},
         "Brak katalogu archiwum"},
    };
    for (const Case& c : cases) {
        const CliRun r = w.run(c.command, c.args);
        EXPECT_EQ(r.exitCode, 1) << c.says;
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.says))) << r.err.toStdString();
    }
    EXPECT_EQ(w.snapshot(), before);
    // Refusing the 2027/arch target must not leave a 2027 directory behind.
    EXPECT_FALSE(QFileInfo::exists(w.path() + QStringLiteral("2027")));
}

TEST_F(CliMaintenance, IndexRepairRebuildsTheCompanyTableAfterTheQuestion)
{
    const auto before = w.snapshot();
    const CliRun refused = w.run(QStringLiteral("napraw-indeksy"));
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(refused.err.contains(QStringLiteral("Czy zacząć odtwarzanie indeksów ?")));
    EXPECT_EQ(w.snapshot(), before);

    const CliRun repaired = w.run(QStringLiteral("napraw-indeksy"), {QStringLiteral("--tak")});
    EXPECT_EQ(repaired.exitCode, 0) << repaired.err.toStdString();
    // The repair reports each table with its full path. The vehicle list still works afterwards,
    // so the rebuilt FIRMA opens.
    EXPECT_TRUE(repaired.err.contains(w.path() + QStringLiteral("FIRMA naprawiono.\n")));
    EXPECT_TRUE(repaired.err.endsWith(QStringLiteral("KONIEC\n")));
    EXPECT_EQ(w.run(QStringLiteral("pojazdy")).exitCode, 0);

    // A company table whose data file is damaged cannot be repaired, and the command says so.
    spoil(w.path() + QStringLiteral("FIRMA.DB"));
    const CliRun unrepaired = w.run(QStringLiteral("napraw-indeksy"), {QStringLiteral("--tak")});
    EXPECT_EQ(unrepaired.exitCode, 1);
    // After spoil, the repair must fail and name the table it could not repair.
    EXPECT_TRUE(unrepaired.err.contains(w.path() + QStringLiteral("FIRMA nienaprawiono.")));
}

TEST_F(CliMaintenance, ADamagedTableStopsOnlyTheCommandsThatNeedIt)
{
    // With only TRASA damaged, commands that need trips fail without writing anything, while the
    // vehicle list, which reads AUTO, still succeeds.
    spoil(w.yearTable(QStringLiteral("TRASA")));
    const auto before = w.snapshot();
    const CliRun add = w.run(QStringLiteral("trasa-dodaj"), trip(QStringLiteral("2019.03.02")));
    EXPECT_EQ(add.exitCode, 1);
    EXPECT_TRUE(add.err.contains(QStringLiteral("Błąd otwarcia bazy : Trasa : "))) << add.err.toStdString();
    EXPECT_TRUE(add.err.contains(QStringLiteral("nie jest otwarta")));
    const CliRun out = w.run(QStringLiteral("eksport"), {QStringLiteral("--pojazd"), QStringLiteral("WA 1"),
                                                       QStringLiteral("--plik"), w.path() + QStringLiteral("e.txt")});
    EXPECT_EQ(out.exitCode, 1);
    EXPECT_EQ(w.run(QStringLiteral("pojazdy")).exitCode, 0);
    EXPECT_EQ(w.snapshot(), before);

    // Once AUTO is damaged too, the list fails and prints nothing, not even its header.
    spoil(w.yearTable(QStringLiteral("AUTO")));
    const CliRun list = w.run(QStringLiteral("pojazdy"));
    EXPECT_EQ(list.exitCode, 1);
    EXPECT_TRUE(list.out.isEmpty());
}

// On a terminal long work draws its bar on standard error; run without one (all other tests),
// nothing of it appears.
TEST_F(CliMaintenance, ArchiveShowsItsProgressOnATerminal)
{
    // script(1) gives the tool a pseudo-terminal. Without it the terminal branch cannot be
    // reached, so the test is skipped.
    const QString script = QStandardPaths::findExecutable(QStringLiteral("script"));
    if (script.isEmpty()) GTEST_SKIP() << "script(1) is not installed";
    QProcess p;
    p.setStandardInputFile(QProcess::nullDevice());
    // The binary and the work path are single-quoted because script passes the command to a shell.
    const QString command = QStringLiteral("'%1' archiwizuj --dir '%2' --rok 2019")
                                .arg(QStringLiteral(DROMAK_TEST_BIN_DIR "/dromak-cli"), w.path());
    // -q suppresses script's own banner, -e returns the child's exit code, and /dev/null discards
    // the typescript. The child's output arrives on script's standard output.
    p.start(script, {QStringLiteral("-qec"), command, QStringLiteral("/dev/null")});
    ASSERT_TRUE(p.waitForFinished(60000));
    const QString seen = QString::fromUtf8(p.readAllStandardOutput());
    EXPECT_EQ(p.exitCode(), 0) << seen.toStdString();
    // Each redraw of the bar starts with a carriage return. The final "\r\033[K" clears that line
    // before the closing message is printed.
    EXPECT_TRUE(seen.contains(QStringLiteral("\rArchiwowanie [...")));
    EXPECT_TRUE(seen.contains(QStringLiteral("] 100%")));
    EXPECT_TRUE(seen.contains(QStringLiteral("\r\033[KArchiwum zapisane w katalogu")));

    // The same command run through w.run has no terminal, so its standard error must hold no
    // carriage return and no bar.
    const CliRun plain = w.run(QStringLiteral("archiwizuj"));
    EXPECT_EQ(plain.exitCode, 0);
    EXPECT_FALSE(plain.err.contains(u'\r'));
    EXPECT_FALSE(plain.err.contains(QStringLiteral("Archiwowanie [")));
}

} // namespace
