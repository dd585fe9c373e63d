/*
 * Round-trips trip entries of the TTRASA table through the impexp tab-separated text format. The
 * fixture writes one vehicle with two March trips and one April trip, filters the data module to
 * March and puts a TAB and a CR LF into the first entry's OPIS2. Export runs wiersze then
 * eksportuj. Import runs wiersze, then czytajNaglowek, which must accept the file's header and
 * mark the key columns, then importuj, whose WynikImportu counts added and corrected rows while
 * errors go to d.port. The last test checks the value splitter, the text cleaner and the
 * remembered directory file, with no table involved.
 */
#include "core/app/data_module.h"
#include "core/app/month_state.h"
#include "core/maintenance/export_import.h"
#include "core/store/table.h"
#include "support/data_dir.h"
#include "support/register_fixtures.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace dromak;
using dromak::testing::DataDir;
using dromak::testing::YearWriter;

namespace {

// Returns an empty array when the file cannot be opened, so a missing file compares like an empty
// one.
QByteArray read(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class ExportImport : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each trip call gives the vehicle, the LP, the month, the date, the kilometres and the
        // rate, as the exported line checked in the first test shows.
        YearWriter w(d.path());
        g = w.vehicle(QStringLiteral("WA 1"));
        w.trip(g, 1, QStringLiteral("03"), QStringLiteral("2019.03.01"), 12.5, 0.8358);
        w.trip(g, 2, QStringLiteral("03"), QStringLiteral("2019.03.02"), 10, 0.8358);
        w.trip(g, 3, QStringLiteral("04"), QStringLiteral("2019.04.02"), 10, 0.8358);
        // dane points into the data module owned by d, so it is only valid while this fixture's
        // DataDir lives.
        dane = &d.dane();
        dane->context().state.WybranyMiesiac = QStringLiteral("03");
        // With month 03 chosen and the filter applied, TTRASA holds only the two March trips,
        // while NTRASA still counts all three.
        miesiace::zastosujFiltr(*dane);
        // A description with a TAB and a line break.
        dane->TTRASA.first();
        // The field can only be set between edit and post; post stores the changed OPIS2 before
        // any test exports it.
        dane->TTRASA.edit();
        dane->TTRASA.field(QStringLiteral("OPIS2")).setAsString(QStringLiteral("Łódź\tPłock\r\nRadom"));
        dane->TTRASA.post();
    }
    DataDir d;
    qint64 g = 0;
    TDANE* dane = nullptr;
};

} // namespace

TEST_F(ExportImport, ExportWritesTheSelectedEntriesAsTabSeparatedText)
{
    // Exports build the mapping with true; the import tests pass false and let czytajNaglowek fill
    // it from the file.
    QList<Mapowanie> rows = impexp::wiersze(dane->TTRASA, true);
    const QString file = d.path() + QStringLiteral("export.txt");
    ASSERT_TRUE(impexp::eksportuj(dane->TTRASA, rows, file, nullptr));
    const QByteArray text = read(file);
    const QList<QByteArray> lines = text.split('\n');
    ASSERT_EQ(lines.size(), 4);  // header, two March trips, nothing after the last CR LF
    // The header starts with the columns that later serve as the import key, GAUTO and LP.
    EXPECT_TRUE(lines[0].startsWith("GAUTO\tLP\tAUTO\tMC\tDATA\t"));
    EXPECT_TRUE(lines[0].endsWith("LKM\t\r"));
    // The OPIS2 text reaches the file with its TAB turned into a colon and its CR LF dropped, the
    // same cleaning the last test checks on doPliku.
    EXPECT_TRUE(lines[1].startsWith("1\t1\t1\t03\t2019.03.01\tTrasa 1\t\xA3\xF3""d\x9F:P\xB3ock""Radom\t"));
    // Numbers use a decimal comma; WARTOSC 10,45 matches 12.5 km × 0.8358 = 10.4475 at two
    // decimals.
    EXPECT_TRUE(lines[1].contains("\t0,8358\t10,45\t"));
    EXPECT_TRUE(lines[1].endsWith("\t12,5\t\r"));

    // A column left without a name is left out.
    for (Mapowanie& r : rows)
        if (r.pole == u"OPIS2") r.polePliku = QStringLiteral("  ");
        else if (r.pole == u"LKM") r.polePliku = QStringLiteral("Kilometry");
    ASSERT_TRUE(impexp::eksportuj(dane->TTRASA, rows, file, nullptr));
    const QByteArray second = read(file);
    EXPECT_FALSE(second.contains("OPIS2"));
    // The renamed column keeps its place at the end of the header.
    EXPECT_TRUE(second.split('\n')[0].endsWith("\tKilometry\t\r"));
}

TEST_F(ExportImport, ImportOfAnExportUpdatesAndReinserts)
{
    const QString file = d.path() + QStringLiteral("import.txt");
    // Both March trips go to the file that is imported back below.
    ASSERT_TRUE(impexp::eksportuj(dane->TTRASA, impexp::wiersze(dane->TTRASA, true), file, nullptr));
    // One entry changed, one deleted since.
    dane->TTRASA.first();
    dane->TTRASA.edit();
    dane->TTRASA.field(QStringLiteral("OPIS1")).setAsString(QStringLiteral("zmieniona"));
    dane->TTRASA.post();
    // Removing the last March trip means the import finds no entry for its key and must insert it
    // again.
    dane->TTRASA.last();
    dane->TTRASA.remove();

    QList<Mapowanie> rows = impexp::wiersze(dane->TTRASA, false);
    // czytajNaglowek fills rows from the file's header; its first two columns, GAUTO and LP, come
    // back marked as key.
    ASSERT_TRUE(impexp::czytajNaglowek(dane->TTRASA, rows, file, nullptr));
    EXPECT_TRUE(rows[0].klucz && rows[1].klucz);
    // Matched by key, the first line puts OPIS1 back to "Trasa 1" (one corrected) and the second,
    // with no match, is inserted (one added).
    const impexp::WynikImportu wynik = impexp::importuj(dane->TTRASA, rows, file, d.port);
    EXPECT_EQ(wynik.stan, impexp::WynikImportu::Stan::Wykonany);
    EXPECT_EQ(wynik.dodane, 1);
    EXPECT_EQ(wynik.poprawione, 1);
    // A completed import renames the file by putting z before its name, which the checks at the
    // end confirm.
    EXPECT_TRUE(wynik.przemianowany);
    EXPECT_EQ(impexp::podsumowanie(wynik), QStringLiteral("Zaimportowano wierszy: 2 (dodano 1, poprawiono 1)."));
    EXPECT_TRUE(d.port.log().isEmpty());
    dane->NTRASA.refresh();
    // Three rows: the two March entries plus April's, which the March filter keeps out of TTRASA.
    EXPECT_EQ(dane->NTRASA.recordCount(), 3);
    dane->TTRASA.refresh();
    dane->TTRASA.first();
    EXPECT_EQ(dane->TTRASA.field(QStringLiteral("OPIS1")).asString(), QStringLiteral("Trasa 1"));
    EXPECT_EQ(dane->TTRASA.field(QStringLiteral("WARTOSC")).asDouble(), 10.45);
    dane->TTRASA.last();
    EXPECT_EQ(dane->TTRASA.field(QStringLiteral("LP")).asInt(), 2);
    EXPECT_NE(dane->TTRASA.field(QStringLiteral("AUTO")).asInt(), 2);  // a new number, never the file's
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_TRUE(QFile::exists(d.path() + QStringLiteral("zimport.txt")));
}

TEST_F(ExportImport, HeadersWithoutTheKeyAreNotImported)
{
    struct Case {
        QByteArray header;
        bool allowed;
    };
    // A header is refused without GAUTO, with semicolons instead of TABs, or when its last name
    // has no TAB after it; an extra column such as COS beside the key is still accepted.
    const Case cases[] = {{"LP\tDATA\t\r\n", false},
                          {"GAUTO;LP;DATA\r\n", false},
                          {"GAUTO\tLP\r\n", false},  // the last name has no TAB after it
                          {"GAUTO\tLP\tCOS\t\r\n", true}};
    for (const Case& c : cases) {
        // Every case rewrites the same file, truncated first so no bytes of an earlier header
        // remain.
        const QString file = d.path() + QStringLiteral("h.txt");
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.header);
        f.close();
        QList<Mapowanie> rows = impexp::wiersze(dane->TTRASA, false);
        EXPECT_EQ(impexp::czytajNaglowek(dane->TTRASA, rows, file, nullptr), c.allowed) << c.header.constData();
    }
}

TEST_F(ExportImport, ValueAFieldCannotTakeStopsAtThatLine)
{
    const QString file = d.path() + QStringLiteral("zly.txt");
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("GAUTO\tLP\tLKM\t\r\n1\t7\t5\t\r\n1\t8\tdużo\t\r\n1\t9\t1\t\r\n");
    f.close();
    QList<Mapowanie> rows = impexp::wiersze(dane->TTRASA, false);
    ASSERT_TRUE(impexp::czytajNaglowek(dane->TTRASA, rows, file, nullptr));
    const impexp::WynikImportu wynik = impexp::importuj(dane->TTRASA, rows, file, d.port);
    EXPECT_EQ(wynik.stan, impexp::WynikImportu::Stan::Przerwany);
    // The one added row is LP 7; the table count of 4 (three fixture trips plus LP 7) shows rows
    // before the bad line are kept.
    EXPECT_EQ(wynik.dodane, 1);
    ASSERT_EQ(d.port.log().size(), 1);
    EXPECT_EQ(d.port.log()[0].message.kind, MessageKind::Error);
    EXPECT_TRUE(d.port.log()[0].message.text.startsWith(QStringLiteral("Import przerwany w wierszu 3, kolumna „LKM”:\n")));
    EXPECT_TRUE(QFile::exists(file));  // not renamed
    dane->NTRASA.refresh();
    EXPECT_EQ(dane->NTRASA.recordCount(), 4);
}

TEST_F(ExportImport, FilesInUtf8AreReadAsSuch)
{
    // The same UTF-8 file is read once without and once with a byte order mark; both times the
    // Polish letters and the dash of OPIS1 must survive.
    for (const QByteArray& bom : {QByteArray(), QByteArray("\xEF\xBB\xBF")}) {
        const QString file = d.path() + QStringLiteral("utf8.txt");
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bom + QStringLiteral("GAUTO\tLP\tOPIS1\t\r\n1\t9\tŁódź – Płock\t\r\n").toUtf8());
        f.close();
        QList<Mapowanie> rows = impexp::wiersze(dane->TTRASA, false);
        ASSERT_TRUE(impexp::czytajNaglowek(dane->TTRASA, rows, file, nullptr));
        const impexp::WynikImportu wynik = impexp::importuj(dane->TTRASA, rows, file, d.port);
        ASSERT_EQ(wynik.stan, impexp::WynikImportu::Stan::Wykonany) << d.port.texts().join(u'|').toStdString();
        dane->NTRASA.refresh();
        ASSERT_TRUE(dane->NTRASA.locate(QStringLiteral("LP"), qint64(9), false));
        EXPECT_EQ(dane->NTRASA.field(QStringLiteral("OPIS1")).asString(), QStringLiteral("Łódź – Płock"));
    }
}

TEST(ExportImportFiles, ValuesAndTheRememberedDirectory)
{
    // Only pieces ended by a TAB are values: "c" has no TAB after it and is dropped, the same rule
    // that refuses a header whose last name lacks one.
    EXPECT_EQ(impexp::wartosci(QStringLiteral("a\tb\t\tc")), (QStringList{"a", "b", ""}));
    // 150 TABs make 150 empty values, of which only the first 100 are kept.
    EXPECT_EQ(impexp::wartosci(QString(150, u'\t')).size(), 100);
    // doPliku turns a TAB into a colon and drops CR and LF, so the text fits one tab-separated
    // field.
    EXPECT_EQ(impexp::doPliku(QStringLiteral("a\tb\r\nc")), QStringLiteral("a:bc"));
    DataDir d;
    // A fresh data directory has no remembered directory yet.
    EXPECT_TRUE(impexp::zapamietanyKatalog(d.path()).isEmpty());
    ASSERT_TRUE(impexp::zapamietajKatalog(d.path(), QStringLiteral("/dom/pliki/export.txt")));
    // Only the directory part of the path is kept, with its trailing slash, followed by CR LF.
    EXPECT_EQ(read(d.path() + QStringLiteral("ImpExp.txt")), "/dom/pliki/\r\n");
    EXPECT_EQ(impexp::zapamietanyKatalog(d.path()), QStringLiteral("/dom/pliki/"));
    // An empty file path is not remembered and reports false.
    EXPECT_FALSE(impexp::zapamietajKatalog(d.path(), QString()));
}
