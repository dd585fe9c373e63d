// Two programs on one working directory: the lock every command takes before it reads.

#include "cli_runner.h"
#include "core/store/store_session.h"
#include "core/store/table.h"
#include "core/store/workdir_lock.h"
#include "support/lock_holder.h"
#include "support/register_fixtures.h"

#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

using namespace dromak;
using dromak::testing::CliRun;
using dromak::testing::CliWorkDir;
using dromak::testing::LockHolder;
using dromak::testing::recordCount;

namespace {

// Fixed opening of the refusal message; expectRefused appends "pid N: flock F " to it, so a check
// pins both the holder's process id and its lock mode, e.g. a shared holder with pid 4321 gives
// "...(pid 4321: flock -s ".
const QString kRefused = QStringLiteral("Katalog roboczy jest używany przez inny program (");

// Arguments for trasa-dodaj: vehicle WA 1, 10 km on the given date; callers pass different dates
// so that each added trip is a new entry.
QStringList trip(const QString& date)
{
    return {QStringLiteral("--pojazd"), QStringLiteral("WA 1"), QStringLiteral("--data"), date,
            QStringLiteral("--km"),     QStringLiteral("10")};
}

// Arguments naming month 02 of WA 1; close adds --zamknij and is passed true with ksieguj, while
// odksieguj gets false.
QStringList february(bool close)
{
    QStringList args{QStringLiteral("--pojazd"), QStringLiteral("WA 1"), QStringLiteral("--miesiac"),
                     QStringLiteral("02")};
    if (close) args << QStringLiteral("--zamknij");
    return args;
}

// Every test starts from one vehicle, one February trip and January closed, so February is the
// month ksieguj closes and odksieguj reopens.
class CliWorkdirLock : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Fatal assertions here stop the test before any lock check runs against a directory that
        // was only partly set up.
        ASSERT_EQ(w.run(QStringLiteral("pojazd-dodaj"), {QStringLiteral("--pnr"), QStringLiteral("WA 1"),
                                                         QStringLiteral("--poj"), QStringLiteral("1600")})
                      .exitCode,
                  0);
        // The one trip every test starts with: TRASA counts in the first test begin from it.
        ASSERT_EQ(w.run(QStringLiteral("trasa-dodaj"), trip(QStringLiteral("2019.02.01"))).exitCode, 0);
        // Months close in order: January first, so that February is the one to close.
        ASSERT_EQ(w.run(QStringLiteral("ksieguj"),
                        {QStringLiteral("--pojazd"), QStringLiteral("WA 1"), QStringLiteral("--miesiac"),
                         QStringLiteral("01"), QStringLiteral("--zamknij")})
                      .exitCode,
                  0);
    }
    // Lock files are derived from the working directory path; holding mainFile stands in for
    // another program working in the directory.
    [[nodiscard]] QString mainFile() const { return WorkdirLock::mainFile(w.path()); }
    // Holding writeFile stands in for a command that writes; readers are expected to pass it.
    [[nodiscard]] QString writeFile() const { return WorkdirLock::writeFile(w.path()); }

    // The command refused with the holder named, having changed nothing.
    void expectRefused(const QString& command, const QStringList& args, const LockHolder& holder,
                       const char* flag)
    {
        // Taken before the run so the final comparison shows the refused command wrote nothing at
        // all.
        const auto before = w.snapshot();
        const CliRun r = w.run(command, args);
        // Exit code 1 marks the refusal; on failure the command's stderr is printed to explain it.
        EXPECT_EQ(r.exitCode, 1) << command.toStdString() << ": " << r.err.toStdString();
        // %1 takes the holder's pid and %2 the flock flag, "-s" for a shared holder and "-x" for
        // an exclusive one.
        EXPECT_TRUE(r.err.contains(
            kRefused + QStringLiteral("pid %1: flock %2 ").arg(holder.pid()).arg(QLatin1String(flag))))
            << command.toStdString() << ": " << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(QStringLiteral("Polecenie nie zostało wykonane."))) << r.err.toStdString();
        // Standard output must stay empty: the command gave up before printing any result.
        EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();
        EXPECT_EQ(w.snapshot(), before) << command.toStdString();
    }

    // One working directory per test, since gtest builds a fresh fixture for each test.
    CliWorkDir w;
};

// A shared hold on mainFile must refuse odtworz, napraw-indeksy and nowy-rok, which need the
// directory alone, yet let trasa-dodaj run; once the holder is gone odtworz succeeds.
TEST_F(CliWorkdirLock, RestoreRepairAndNewYearWaitUntilNoOtherProgramWorksThere)
{
    // The archive is the ARCHIWUM subdirectory: archiwizuj writes it and odtworz --z reads it
    // back.
    const QString archive = w.path() + QStringLiteral("ARCHIWUM/");
    // The archive is taken with one trip and a second is added after, so a restore shows up as the
    // count falling back to 1.
    ASSERT_EQ(w.run(QStringLiteral("archiwizuj")).exitCode, 0);
    ASSERT_EQ(w.run(QStringLiteral("trasa-dodaj"), trip(QStringLiteral("2019.02.02"))).exitCode, 0);
    {
        // The window program, or any command, running there.
        LockHolder window(mainFile(), false);
        ASSERT_TRUE(window.holding());
        expectRefused(QStringLiteral("odtworz"), {QStringLiteral("--z"), archive, QStringLiteral("--tak")},
                      window, "-s");
        expectRefused(QStringLiteral("napraw-indeksy"), {QStringLiteral("--tak")}, window, "-s");
        expectRefused(QStringLiteral("nowy-rok"), {}, window, "-s");
        // Still 2: the refused odtworz did not bring back the one-trip archive.
        EXPECT_EQ(recordCount(w.yearTable(QStringLiteral("TRASA"))), 2);
        // Ordinary commands share the directory with it.
        EXPECT_EQ(w.run(QStringLiteral("trasa-dodaj"), trip(QStringLiteral("2019.02.03"))).exitCode, 0);
    }
    // Its lock went with it; the file left behind holds nothing.
    ASSERT_TRUE(QFileInfo::exists(mainFile()));
    // TRASA holds the trips of 02.01, 02.02 and 02.03 at this point, so a restore from the archive
    // brings the count from 3 to 1.
    const CliRun restored =
        w.run(QStringLiteral("odtworz"), {QStringLiteral("--z"), archive, QStringLiteral("--tak")});
    EXPECT_EQ(restored.exitCode, 0) << restored.err.toStdString();
    EXPECT_EQ(recordCount(w.yearTable(QStringLiteral("TRASA"))), 1);
}

// An exclusive hold on mainFile, as a restore or repair takes, refuses even the reader pojazdy;
// after release the same commands succeed, so the lock alone caused the refusals.
TEST_F(CliWorkdirLock, NoCommandRunsBesideARestoreOrRepair)
{
    {
        // true makes an exclusive holder, so the expected message carries "-x".
        LockHolder restore(mainFile(), true);
        ASSERT_TRUE(restore.holding());
        expectRefused(QStringLiteral("pojazdy"), {}, restore, "-x");
        expectRefused(QStringLiteral("trasa-dodaj"), trip(QStringLiteral("2019.02.02")), restore, "-x");
        expectRefused(QStringLiteral("ksieguj"), february(true), restore, "-x");
    }
    EXPECT_EQ(w.run(QStringLiteral("pojazdy")).exitCode, 0);
    EXPECT_EQ(w.run(QStringLiteral("trasa-dodaj"), trip(QStringLiteral("2019.02.02"))).exitCode, 0);
}

// A posting checks the entries and writes the sums; an entry add checks the sums and writes an
// entry. Neither may run inside the other.
TEST_F(CliWorkdirLock, CommandsThatWriteTakeTurnsWhileReadersGoOn)
{
    {
        // An exclusive hold on writeFile refuses all four writing commands, while pojazdy and
        // zestawienie, which only read, still exit with 0.
        LockHolder posting(writeFile(), true);
        ASSERT_TRUE(posting.holding());
        expectRefused(QStringLiteral("trasa-dodaj"), trip(QStringLiteral("2019.02.02")), posting, "-x");
        expectRefused(QStringLiteral("ksieguj"), february(true), posting, "-x");
        expectRefused(QStringLiteral("odksieguj"), february(false), posting, "-x");
        expectRefused(QStringLiteral("archiwizuj"), {}, posting, "-x");
        const CliRun listed = w.run(QStringLiteral("pojazdy"));
        EXPECT_EQ(listed.exitCode, 0) << listed.err.toStdString();
        EXPECT_EQ(w.run(QStringLiteral("zestawienie"), {QStringLiteral("--pojazd"), QStringLiteral("WA 1")})
                      .exitCode,
                  0);
    }
    // February is still open because the refused ksieguj changed nothing, so closing it now
    // succeeds.
    EXPECT_EQ(w.run(QStringLiteral("ksieguj"), february(true)).exitCode, 0);
}

// What February's row says and what February's trips add up to.
struct February {
    // True when the SUMA row for month 02 carries "*" in OZN.
    bool posted = false;
    // PW of February's SUMA row; stays 0 when no row has MC "02".
    double summed = 0;
    // Total of WARTOSC over all TRASA rows of month 02.
    double entries = 0;
};

// Opens SUMA and TRASA through its own StoreSession, bypassing the CLI; if several SUMA rows had
// MC "02", the last one read would set posted and summed.
February february(const CliWorkDir& w)
{
    StoreSession s;
    February f;
    Table suma(s, QStringLiteral("SUMA"));
    suma.setFileName(w.yearTable(QStringLiteral("SUMA")));
    suma.open();
    for (suma.first(); !suma.eof(); suma.next()) {
        if (suma.field(QStringLiteral("MC")).asString() != u"02") continue;
        f.posted = suma.field(QStringLiteral("OZN")).asString() == u"*";
        f.summed = suma.field(QStringLiteral("PW")).asDouble();
    }
    Table trasa(s, QStringLiteral("TRASA"));
    trasa.setFileName(w.yearTable(QStringLiteral("TRASA")));
    trasa.open();
    for (trasa.first(); !trasa.eof(); trasa.next())
        if (trasa.field(QStringLiteral("MC")).asString() == u"02")
            f.entries += trasa.field(QStringLiteral("WARTOSC")).asDouble();
    return f;
}

// Starts dromak-cli for year 2019 in this working directory without waiting for it, so two
// commands can run at the same time; command-specific arguments follow the common ones.
QProcess* start(const CliWorkDir& w, const QString& command, const QStringList& args, QObject* owner)
{
    // Parented to owner so the process object is deleted with owner even when an ASSERT leaves the
    // test early.
    auto* p = new QProcess(owner);
    // Standard input reads from the null device, so a command reading input gets end of file at
    // once.
    p->setStandardInputFile(QProcess::nullDevice());
    p->start(QStringLiteral(DROMAK_TEST_BIN_DIR "/dromak-cli"),
             QStringList{command, QStringLiteral("--dir"), w.path(), QStringLiteral("--rok"),
                         QStringLiteral("2019")} +
                 args);
    return p;
}

// The two started together, again and again: whichever comes second sees what the first did.
TEST_F(CliWorkdirLock, ATripAddedWhileTheMonthIsClosedIsInItsSumsOrRefused)
{
    // Each round repeats the race so that either command may win it.
    constexpr int kRounds = 15;
    QObject owner;
    int added = 0;
    int refused = 0;
    for (int round = 0; round < kRounds; ++round) {
        // Both are started back to back to make them overlap.
        QProcess* post = start(w, QStringLiteral("ksieguj"), february(true), &owner);
        // Day 10 + round gives each round its own date, 2019.02.10 up to 2019.02.24.
        QProcess* add = start(w, QStringLiteral("trasa-dodaj"),
                              trip(QStringLiteral("2019.02.%1").arg(10 + round)), &owner);
        ASSERT_TRUE(post->waitForFinished(30000));
        ASSERT_TRUE(add->waitForFinished(30000));
        // ksieguj must succeed in every round; its stderr is printed if it did not.
        ASSERT_EQ(post->exitCode(), 0) << post->readAllStandardError().toStdString();
        (add->exitCode() == 0 ? added : refused)++;
        const February f = february(w);
        ASSERT_TRUE(f.posted);
        // If the trip went in, February's PW must include its 10 km value; if it was refused, PW
        // must equal the old total, so no trip gets in unsummed.
        ASSERT_DOUBLE_EQ(f.summed, f.entries)
            << "round " << round << ", trip added: " << (add->exitCode() == 0);
        // Reopens February so the next round's ksieguj has an open month to close.
        ASSERT_EQ(w.run(QStringLiteral("odksieguj"), february(false)).exitCode, 0);
        // Deleted each round so finished processes do not pile up under owner.
        delete post;
        delete add;
    }
    EXPECT_EQ(added + refused, kRounds);
}

} // namespace
