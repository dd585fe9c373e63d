/*
 * Drives NaprawaIndeksow against a data directory made by DataDir. Each test prepares FIRMA's
 * files, scripts the answer to the confirmation question through d.port, runs the repair, then
 * checks the reported lines, which files are left, and that the tables are open again. The repair
 * reports through two callbacks: one appends a line, the other replaces the last one. RepairRun
 * gathers both into a single list. zostajePrzyNaprawie, the rule for which files in the directory
 * are kept, is checked on its own.
 */
#include "core/app/data_module.h"
#include "core/maintenance/index_repair.h"
#include "core/store/catalog.h"
#include "core/store/store_session.h"
#include "core/store/table.h"
#include "support/data_dir.h"

#include <sqlite3.h>

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace dromak;
using dromak::testing::DataDir;

namespace {

// Creates or truncates the file at path and writes content. A failed open records a fatal failure
// and returns from this helper only; the calling test goes on.
void touch(const QString& path, const QByteArray& content = "x")
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
}

// Drops an index behind the program's back, as damage would.
void dropIndexes(const QString& db)
{
    // Opens the table file with SQLite directly, so the program's session does not see the change.
    // The index goes both from the database and from dromak_indexes, which leaves FIRMA with fewer
    // indexes than its structure file lists.
    sqlite3* h = nullptr;
    ASSERT_EQ(sqlite3_open(db.toUtf8().constData(), &h), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(h, "DROP INDEX \"FIRMA$Ninx\"; DELETE FROM dromak_indexes WHERE name='Ninx';", nullptr,
                           nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(h);
}

// What one repair run reported: the lines in the order shown, and whether the run went ahead after
// the question.
struct RepairRun {
    QStringList lines;
    bool answered = false;
};

RepairRun repair(TDANE& dane)
{
    RepairRun r;
    // The replacing callback overwrites r.lines.last(), so it needs the appending one to have run
    // at least once before it.
    r.answered = NaprawaIndeksow(
        dane, [&](const QString& l) { r.lines << l; }, [&](const QString& l) { r.lines.last() = l; });
    return r;
}

} // namespace

TEST(IndexRepair, RebuildsTheCompanyTablesIndexesFromItsStructureFile)
{
    DataDir d;
    TDANE& dane = d.dane();  // writes FIRMA.STR and registers FIRMA
    const QString p = d.path() + QStringLiteral("FIRMA");
    // The dropped index makes the table differ from FIRMA.STR. The planted .PX and .XG0 files are
    // expected to go, while .EXE checks that other files beside the table stay.
    dropIndexes(p + QStringLiteral(".DB"));
    touch(p + QStringLiteral(".PX"));
    touch(p + QStringLiteral(".XG0"));
    touch(p + QStringLiteral(".EXE"));

    // The scripted Yes answers the confirmation question; with No the repair returns false, as in
    // NoMeansNothingHappens.
    d.port.script({Answer::Yes});
    const RepairRun r = repair(dane);
    ASSERT_TRUE(r.answered);
    EXPECT_EQ(r.lines, (QStringList{QStringLiteral("Bazy danych używane w programie:"), p,
                                    QStringLiteral("Odtwarzanie baz danych używanych w programie:"),
                                    p + QStringLiteral(" naprawiono."), QStringLiteral("KONIEC")}));
    EXPECT_FALSE(QFile::exists(p + QStringLiteral(".PX")));
    EXPECT_FALSE(QFile::exists(p + QStringLiteral(".XG0")));
    EXPECT_TRUE(QFile::exists(p + QStringLiteral(".EXE")));
    EXPECT_TRUE(QFile::exists(p + QStringLiteral(".STR")));
    // Everything is open again and the company table has both indexes.
    EXPECT_TRUE(dane.TFIRMA.isOpen());
    EXPECT_TRUE(dane.TTRASA.isOpen());
    // Comparing with the catalog's definition shows that the dropped Ninx index was recreated, not
    // only that the table opens.
    EXPECT_EQ(dane.TFIRMA.indexDefs(), katalog::FIRMA().indexes);
    // After the run the register of tables lists exactly FIRMA's path.
    EXPECT_EQ(dane.context().state.RejestrTabel, QStringList{p});
}

TEST(IndexRepair, TablesThatCannotBeRepaired)
{
    struct Case {
        const char* what;
        bool removeStructure;
        bool corrupt;
        bool companionsKept;
    };
    // Two ways a table fails. Without FIRMA.STR its .PX file is kept. With a damaged .DB it is
    // removed all the same.
    for (const Case c : {Case{"no structure file", true, false, true}, Case{"damaged file", false, true, false}}) {
        SCOPED_TRACE(c.what);
        DataDir d;
        TDANE& dane = d.dane();
        const QString p = d.path() + QStringLiteral("FIRMA");
        touch(p + QStringLiteral(".PX"));
        if (c.removeStructure) {
            ASSERT_TRUE(QFile::remove(p + QStringLiteral(".STR")));
        }
        if (c.corrupt) {
            // The session is closed before 3000 bytes of 0x55 overwrite the database file from
            // offset 200 onward.
            dane.SESJA.close();
            QFile f(p + QStringLiteral(".DB"));
            ASSERT_TRUE(f.open(QIODevice::ReadWrite));
            f.seek(200);
            f.write(QByteArray(3000, '\x55'));
        }
        d.port.script({Answer::Yes});
        const RepairRun r = repair(dane);
        ASSERT_GE(r.lines.size(), 2);
        // FIRMA's outcome is the line just before the final KONIEC, whatever the run printed
        // first.
        EXPECT_EQ(r.lines[r.lines.size() - 2], p + QStringLiteral(" nienaprawiono."));
        EXPECT_EQ(r.lines.last(), QStringLiteral("KONIEC"));
        EXPECT_EQ(QFile::exists(p + QStringLiteral(".PX")), c.companionsKept);
    }
}

TEST(IndexRepair, FilesThatStay)
{
    // Names are checked without a directory. The lower-case firma.db stays too, so extensions are
    // compared regardless of case.
    for (const char* name : {"FIRMA.DB", "FIRMA.MB", "FIRMA.STR", "FIRMA.EXE", "FIRMA.DB-journal", "firma.db"})
        EXPECT_TRUE(zostajePrzyNaprawie(QString::fromLatin1(name))) << name;
    for (const char* name : {"FIRMA.PX", "FIRMA.XG0", "FIRMA.YG0", "FIRMA.VAL", "FIRMA.TV"})
        EXPECT_FALSE(zostajePrzyNaprawie(QString::fromLatin1(name))) << name;
}

TEST(IndexRepair, NoMeansNothingHappens)
{
    DataDir d;
    TDANE& dane = d.dane();
    d.port.script({Answer::No});
    const RepairRun r = repair(dane);
    EXPECT_FALSE(r.answered);
    EXPECT_TRUE(r.lines.isEmpty());
    // Refusing leaves no lines and keeps the company table open; the question is the first message
    // in the port log.
    EXPECT_TRUE(dane.TFIRMA.isOpen());
    EXPECT_EQ(d.port.log()[0].message.text,
              QStringLiteral("Uwaga ! Proszę zamknąć pozostałe programy.\nCzy zacząć odtwarzanie indeksów ?"));
}
