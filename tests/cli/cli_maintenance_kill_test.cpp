// New year, restore and init cut or started over damage: what lies on disk is always whole.

#include "cli_runner.h"
#include "core/store/file_copy.h"
#include "support/register_fixtures.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using dromak::tableFileProblem;
using dromak::testing::CliRun;
using dromak::testing::CliWorkDir;
using dromak::testing::recordCount;
using dromak::testing::runCli;

namespace {

const char* const kYearTables[] = {"AUTO",      "TRASA",   "KOSZTY",    "SUMA",
                                   "OPISTRASA", "OPISCEL", "OPISKOSZT", "STAWKA"};

bool copiesRecords(const QString& table)
{
    return table != u"TRASA" && table != u"KOSZTY" && table != u"SUMA";
}

QStringList vehicle(const QString& pnr)
{
    return {QStringLiteral("--pnr"), pnr, QStringLiteral("--poj"), QStringLiteral("1600")};
}

QStringList trip(const QString& date)
{
    return {QStringLiteral("--pojazd"), QStringLiteral("WA 1"), QStringLiteral("--data"), date,
            QStringLiteral("--km"),     QStringLiteral("10")};
}

// Files a cut run may leave for the next one to settle.
QStringList leftovers(const QString& dir)
{
    QStringList out;
    QDirIterator it(dir, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString p = it.next();
        if (p.contains(QStringLiteral(".dromak-")) && !p.endsWith(QStringLiteral(".lock"))) out << p;
    }
    return out;
}

} // namespace

// Cut anywhere, the new year holds whole tables or none; a tables that receives the vehicles has
// them all. Run again, it completes the year.
TEST(CliNewYearKill, ACutOpeningLeavesWholeTablesAndARerunCompletesIt)
{
    // Every table once between its creation and its records, and a few once it is complete.
    QStringList points;
    for (int i = 1; i <= 8; ++i)
        points << QStringLiteral("utworz-tabele:%1").arg(i);
    points << QStringLiteral("nowy-rok-tabela:1") << QStringLiteral("nowy-rok-tabela:8");
    for (const QString& point : std::as_const(points)) {
        SCOPED_TRACE(point.toStdString());
        CliWorkDir w;
        ASSERT_EQ(w.run(QStringLiteral("pojazd-dodaj"), vehicle(QStringLiteral("WA 1"))).exitCode, 0);
        if (!w.runKilledAt(point, QStringLiteral("nowy-rok"))) {
            ADD_FAILURE() << "not cut at " << point.toStdString();
            continue;
        }
        int present = 0;
        for (const char* t : kYearTables) {
            const QString name = QString::fromLatin1(t);
            const QString file = w.yearTable(name, QStringLiteral("2020"));
            if (!QFileInfo::exists(file)) continue;
            ++present;
            EXPECT_EQ(tableFileProblem(file), QString()) << t;
            if (copiesRecords(name)) {
                EXPECT_EQ(recordCount(file), recordCount(w.yearTable(name))) << t;
            }
        }
        EXPECT_LT(present, 8);

        const CliRun again = w.run(QStringLiteral("nowy-rok"),
                                   {QStringLiteral("--na"), QStringLiteral("2020"), QStringLiteral("--tak")});
        EXPECT_EQ(again.exitCode, 0) << again.err.toStdString();
        for (const char* t : kYearTables) {
            const QString name = QString::fromLatin1(t);
            const QString file = w.yearTable(name, QStringLiteral("2020"));
            EXPECT_EQ(tableFileProblem(file), QString()) << t;
            EXPECT_EQ(recordCount(file), copiesRecords(name) ? recordCount(w.yearTable(name)) : 0) << t;
        }
        EXPECT_EQ(recordCount(w.yearTable(QStringLiteral("AUTO"), QStringLiteral("2020"))), 1);
        EXPECT_EQ(leftovers(w.path()), QStringList());
    }
}

// Cut while copying, the live tables stay the old set; cut while swapping, the next start puts
// the whole new set in. Never some tables from the archive beside others from the day.
TEST(CliRestoreKill, ACutRestoreLeavesTheOldSetOrTheNewSet)
{
    struct Case {
        const char* point;
        bool newSet;
    };
    for (const Case& c :
         {Case{"zamiana-kopia:1", false}, Case{"zamiana-kopia:6", false}, Case{"zamiana-kopia:10", false},
          Case{"zamiana-plik:1", true}, Case{"zamiana-plik:6", true}}) {
        SCOPED_TRACE(c.point);
        CliWorkDir w;
        ASSERT_EQ(w.run(QStringLiteral("pojazd-dodaj"), vehicle(QStringLiteral("WA 1"))).exitCode, 0);
        ASSERT_EQ(w.run(QStringLiteral("trasa-dodaj"), trip(QStringLiteral("2019.03.01"))).exitCode, 0);
        ASSERT_EQ(w.run(QStringLiteral("archiwizuj")).exitCode, 0);
        ASSERT_EQ(w.run(QStringLiteral("pojazd-dodaj"), vehicle(QStringLiteral("WA 2"))).exitCode, 0);
        ASSERT_EQ(w.run(QStringLiteral("trasa-dodaj"), trip(QStringLiteral("2019.03.02"))).exitCode, 0);

        if (!w.runKilledAt(QString::fromLatin1(c.point), QStringLiteral("odtworz"),
                           {QStringLiteral("--tak")})) {
            ADD_FAILURE() << "not cut at " << c.point;
            continue;
        }
        // The next start settles the cut before it reads a table.
        const CliRun next = w.run(QStringLiteral("pojazdy"));
        EXPECT_EQ(next.exitCode, 0) << next.err.toStdString();
        const int expected = c.newSet ? 1 : 2;
        EXPECT_EQ(recordCount(w.yearTable(QStringLiteral("AUTO"))), expected);
        EXPECT_EQ(recordCount(w.yearTable(QStringLiteral("TRASA"))), expected);
        for (const char* t : kYearTables)
            EXPECT_EQ(tableFileProblem(w.yearTable(QString::fromLatin1(t))), QString()) << t;
        EXPECT_EQ(leftovers(w.path()), QStringList());
    }
}

// A cut archive keeps the previous one whole: cut while copying, the archive is the old one until
// the next archiving; cut while swapping, the next archiving or restore puts the new one in whole.
TEST(CliArchiveKill, ACutArchiveKeepsThePreviousOneWhole)
{
    struct Case {
        const char* point;
        bool newSet;
    };
    for (const Case& c : {Case{"zamiana-kopia:6", false}, Case{"zamiana-plik:6", true}}) {
        SCOPED_TRACE(c.point);
        CliWorkDir w;
        ASSERT_EQ(w.run(QStringLiteral("pojazd-dodaj"), vehicle(QStringLiteral("WA 1"))).exitCode, 0);
        ASSERT_EQ(w.run(QStringLiteral("trasa-dodaj"), trip(QStringLiteral("2019.03.01"))).exitCode, 0);
        ASSERT_EQ(w.run(QStringLiteral("archiwizuj")).exitCode, 0);
        ASSERT_EQ(w.run(QStringLiteral("pojazd-dodaj"), vehicle(QStringLiteral("WA 2"))).exitCode, 0);
        ASSERT_EQ(w.run(QStringLiteral("trasa-dodaj"), trip(QStringLiteral("2019.03.02"))).exitCode, 0);
        if (!w.runKilledAt(QString::fromLatin1(c.point), QStringLiteral("archiwizuj"))) {
            ADD_FAILURE() << "not cut at " << c.point;
            continue;
        }
        const QString archive = w.path() + QStringLiteral("ARCHIWUM/2019/AUTO/");
        if (!c.newSet) {
            EXPECT_EQ(recordCount(archive + QStringLiteral("AUTO.DB")), 1);
            EXPECT_EQ(recordCount(archive + QStringLiteral("TRASA.DB")), 1);
        }
        // Restoring from it settles the cut first and brings back one whole set.
        const CliRun restored = w.run(QStringLiteral("odtworz"), {QStringLiteral("--tak")});
        EXPECT_EQ(restored.exitCode, 0) << restored.err.toStdString();
        const int expected = c.newSet ? 2 : 1;
        EXPECT_EQ(recordCount(w.yearTable(QStringLiteral("AUTO"))), expected);
        EXPECT_EQ(recordCount(w.yearTable(QStringLiteral("TRASA"))), expected);
        EXPECT_EQ(leftovers(w.path()), QStringList());
    }
}

// init keeps what exists, so what exists has to be sound: over a damaged table it fails and
// says which file, changing nothing.
TEST(CliInit, InitOverADamagedDirectoryFails)
{
    for (const char* file : {"FIRMA.DB", "WEX.DB", "2019/AUTO/TRASA.DB", "2019/AUTO/STAWKA.DB"}) {
        for (const QByteArray& bytes : {QByteArray(), QByteArray(8192, 'x')}) {
            SCOPED_TRACE(file);
            CliWorkDir w;
            const QString path = w.path() + QString::fromLatin1(file);
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(bytes);
            f.close();
            const auto before = w.snapshot();
            const CliRun r =
                runCli({QStringLiteral("init"), w.path(), QStringLiteral("--rok"), QStringLiteral("2019")});
            EXPECT_EQ(r.exitCode, 1);
            EXPECT_TRUE(r.err.contains(QStringLiteral("BŁĄD: Plik ") + path + u' ')) << r.err.toStdString();
            EXPECT_FALSE(r.out.contains(QStringLiteral("Katalog roboczy gotowy")));
            EXPECT_EQ(w.snapshot(), before);
        }
    }
}
