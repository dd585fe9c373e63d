/*
 * Checks the opening of a new year. wierszDla looks up the row that says how a table path is
 * carried into the next year. OtwarcieRoku::otworz builds the target year directory from the
 * source one, logs each step through a callback and, on a rerun over an existing target, asks a
 * question through the port. The tests build a source year with YearWriter, run otworz with the
 * new year given before the source year, then count records and inspect files and the log; a rerun
 * must recreate only missing or incomplete tables and keep a damaged file aside.
 */
#include "core/app/data_module.h"
#include "core/store/catalog.h"
#include "core/store/store_session.h"
#include "core/store/table.h"
#include "core/years/new_year.h"
#include "support/data_dir.h"
#include "support/register_fixtures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace dromak;
using dromak::testing::DataDir;
using dromak::testing::YearWriter;
using dromak::testing::recordCount;

TEST(NewYear, RowsOfTheCopyTable)
{
    struct Case {
        const char* path;
        bool found;
        bool copy;
    };
    // The row matches the end of the path: "MOJEAUTO/TRASA.DB" still ends in "AUTO/TRASA.DB",
    // while "INNE/TRASA.DB" finds none.
    const Case cases[] = {
        {"/dane/2019/AUTO/TRASA.DB", true, false}, {"/dane/2019/auto/stawka.db", true, true},
        {"/dane/2019/AUTO/SUMA.DB", true, false},  {"/dane/2019/INNE/TRASA.DB", false, true},
        {"/dane/2019/MOJEAUTO/TRASA.DB", true, false},  // the row matches the end of the path
    };
    for (const Case& c : cases) {
        const WierszNowegoRoku* row = wierszDla(QString::fromLatin1(c.path));
        EXPECT_EQ(row != nullptr, c.found) << c.path;
        if (row) {
            // kopiujRekordy is checked only where a row was found; copy in a case without a row is
            // never looked at.
            EXPECT_EQ(row->kopiujRekordy, c.copy) << c.path;
        }
    }
}

TEST(NewYear, OpensTheNextYearFromTheCurrentOne)
{
    DataDir d;
    YearWriter w(d.path());
    // One vehicle with one trip and one cost in 2019, so the counts below tell copied tables from
    // ones created empty.
    const qint64 g = w.vehicle(QStringLiteral("WA 1"), 1600, {1});
    w.trip(g, 1, QStringLiteral("01"), QStringLiteral("2019.01.02"));
    w.cost(g, 1, QStringLiteral("01"), QStringLiteral("2019.01.02"));
    // Another program's tables in a further subdirectory, and files that are no tables.
    QDir().mkpath(d.path() + QStringLiteral("2019/INNE"));
    // A table under no known row and a file that is no table, to see which of them reach the new
    // year.
    QFile::copy(d.yearTable(QStringLiteral("OPISCEL")), d.path() + QStringLiteral("2019/INNE/slownik.db"));
    QFile junk(d.path() + QStringLiteral("2019/AUTO/TRASA.STR"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.close();
    TDANE& dane = d.dane();

    QStringList log;
    QStringList lata;
    OtwarcieRoku opening(dane.SESJA, d.port, [&](const QString& l) { log << l; });
    ASSERT_TRUE(opening.otworz(d.path(), QStringLiteral("2020"), QStringLiteral("2019"), lata));
    // A first run over a target that does not exist asks nothing.
    EXPECT_TRUE(d.port.log().isEmpty());

    const struct {
        const char* table;
        int count;
    } expected[] = {{"AUTO", 1}, {"TRASA", 0}, {"KOSZTY", 0}, {"SUMA", 0}, {"STAWKA", 2}, {"OPISTRASA", 0}};
    // AUTO keeps its vehicle while TRASA, KOSZTY and SUMA start empty although 2019 has a trip and
    // a cost.
    for (const auto& e : expected)
        EXPECT_EQ(recordCount(d.yearTable(QString::fromLatin1(e.table), QStringLiteral("2020"))), e.count) << e.table;
    StoreSession s;
    Table trips(s, QStringLiteral("T"));
    trips.setFileName(d.yearTable(QStringLiteral("TRASA"), QStringLiteral("2020")));
    trips.open();
    // A table created empty still has the catalogue's fields and indexes.
    EXPECT_EQ(trips.fieldDefs(), katalog::TRASA().fields);
    EXPECT_EQ(trips.indexDefs(), katalog::TRASA().indexes);
    EXPECT_FALSE(QFile::exists(d.path() + QStringLiteral("2020/AUTO/TRASA.STR")));
    // The non-table TRASA.STR is left out, while the unknown table under INNE is carried over.
    EXPECT_TRUE(QFile::exists(d.path() + QStringLiteral("2020/INNE/slownik.db")));

    EXPECT_EQ(log.first(), QStringLiteral("Generowanie nowego roku."));
    EXPECT_EQ(log[1], QStringLiteral("Baza danych w katalogu : ") + d.path() + QStringLiteral("2019"));
    EXPECT_EQ(log[2], QStringLiteral("Tworzenie katalogu :") + d.path() + QStringLiteral("2020"));
    // Nine tables and three directories are logged as created.
    EXPECT_EQ(log.filter(QStringLiteral("Tworzenie bazy :")).size(), 9);
    EXPECT_EQ(log.filter(QStringLiteral("Tworzenie katalogu :")).size(), 3);
    EXPECT_TRUE(log.contains(QStringLiteral("Tworzenie bazy :") + d.path() + QStringLiteral("2020/AUTO/STAWKA.DB")));

    // Again: the question; No stops, Yes only creates what is missing.
    ASSERT_TRUE(QFile::remove(d.yearTable(QStringLiteral("SUMA"), QStringLiteral("2020"))));
    // Answers are taken in order, one per rerun: No first, then Yes.
    d.port.script({Answer::No, Answer::Yes});
    EXPECT_FALSE(opening.otworz(d.path(), QStringLiteral("2020"), QStringLiteral("2019"), lata));
    // With No, otworz returns false and the removed SUMA is not made again.
    EXPECT_FALSE(QFile::exists(d.yearTable(QStringLiteral("SUMA"), QStringLiteral("2020"))));
    EXPECT_TRUE(opening.otworz(d.path(), QStringLiteral("2020"), QStringLiteral("2019"), lata));
    EXPECT_TRUE(QFile::exists(d.yearTable(QStringLiteral("SUMA"), QStringLiteral("2020"))));
    // With Yes, only the missing SUMA is created; AUTO, already whole, is not filled a second
    // time.
    EXPECT_EQ(recordCount(d.yearTable(QStringLiteral("AUTO"), QStringLiteral("2020"))), 1);
    EXPECT_EQ(d.port.log()[0].message.text,
              QStringLiteral("Błąd otwarcia roku. Kontynuacja może doprowadzić do utarty danych.\nCzy kontynuować ?"));
}

TEST(NewYear, MissingSourceDirectoryIsLogged)
{
    DataDir d;
    StoreSession s;
    QStringList log;
    QStringList lata;
    OtwarcieRoku opening(s, d.port, [&](const QString& l) { log << l; });
    ASSERT_TRUE(opening.otworz(d.path(), QStringLiteral("2031"), QStringLiteral("2030"), lata));
    EXPECT_TRUE(log.contains(QStringLiteral("Brak katalogu : ") + d.path() + QStringLiteral("2030")));
    EXPECT_TRUE(QDir(d.path() + QStringLiteral("2031")).exists());
}

namespace {

// A failed ASSERT here only leaves this helper, not the calling test.
void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

} // namespace

// What an earlier run cut short or a full disk left in the new year is built again; whole
// tables stay, and a damaged one is kept aside rather than deleted.
TEST(NewYear, ARerunRebuildsTablesAnEarlierRunLeftIncomplete)
{
    DataDir d;
    YearWriter w(d.path());
    w.vehicle(QStringLiteral("WA 1"));
    TDANE& dane = d.dane();
    QStringList lata;
    QStringList log;
    OtwarcieRoku opening(dane.SESJA, d.port, [&](const QString& l) { log << l; });
    ASSERT_TRUE(opening.otworz(d.path(), QStringLiteral("2020"), QStringLiteral("2019"), lata));
    const QString auto2020 = d.yearTable(QStringLiteral("AUTO"), QStringLiteral("2020"));
    const QString trasa2020 = d.yearTable(QStringLiteral("TRASA"), QStringLiteral("2020"));
    const QString opiscel2020 = d.yearTable(QStringLiteral("OPISCEL"), QStringLiteral("2020"));
    const QString stawka2020 = d.yearTable(QStringLiteral("STAWKA"), QStringLiteral("2020"));

    // The vehicle table created but cut before its records came; an empty file; noise.
    {
        StoreSession s;
        Table t(s, QStringLiteral("T"));
        t.setFileName(auto2020);
        t.open();
        // No step in the loop: it relies on remove moving on to the next record until eof.
        for (t.first(); !t.eof();) t.remove();
        t.close();
    }
    ASSERT_EQ(recordCount(auto2020), 0);
    // A zero-byte TRASA, and 5000 bytes of 'z' in place of OPISCEL.
    writeBytes(trasa2020, {});
    writeBytes(opiscel2020, QByteArray(5000, 'z'));
    // A whole table the user already changed in the new year stays as it is.
    {
        StoreSession s;
        Table t(s, QStringLiteral("T"));
        t.setFileName(stawka2020);
        t.open();
        t.first();
        // STAWKA stays a readable table with one record fewer.
        t.remove();
        t.close();
    }

    d.port.script({Answer::Yes});
    // The rerun asks again, and the scripted Yes lets it go on.
    ASSERT_TRUE(opening.otworz(d.path(), QStringLiteral("2020"), QStringLiteral("2019"), lata));
    EXPECT_EQ(recordCount(auto2020), 1);
    EXPECT_EQ(recordCount(trasa2020), 0);
    // OPISCEL is built again with as many records as in 2019.
    EXPECT_EQ(recordCount(opiscel2020), recordCount(d.yearTable(QStringLiteral("OPISCEL"))));
    EXPECT_EQ(recordCount(stawka2020), 1);
    QFile aside(opiscel2020 + QStringLiteral(".uszkodzony"));
    ASSERT_TRUE(aside.open(QIODevice::ReadOnly));
    // The damaged bytes are kept under the .uszkodzony name exactly as they were.
    EXPECT_EQ(aside.readAll(), QByteArray(5000, 'z'));
    // Exactly three tables are rebuilt, AUTO, TRASA and OPISCEL; the changed STAWKA is not among
    // them.
    EXPECT_EQ(log.filter(QStringLiteral("Baza niepełna, tworzona od nowa :")).size(), 3) << log.join(u'\n').toStdString();
    // No .dromak-nowy-rok file is left in the new year's AUTO directory once the run is over.
    EXPECT_FALSE(QFileInfo::exists(d.path() + QStringLiteral("2020/AUTO/.dromak-nowy-rok")));
}
