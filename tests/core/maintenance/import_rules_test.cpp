// What an import refuses, what it counts and what an export writes when numbers or the disk
// are at their limits.

#include "core/app/data_module.h"
#include "core/app/month_state.h"
#include "core/app/utils.h"
#include "core/maintenance/export_import.h"
#include "core/store/connection.h"
#include "core/store/table.h"
#include "support/data_dir.h"
#include "support/register_fixtures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringEncoder>

#include <sqlite3.h>

#include <csignal>
#include <sys/resource.h>

#include <gtest/gtest.h>

using namespace dromak;
using dromak::testing::DataDir;
using dromak::testing::YearWriter;
using Stan = impexp::WynikImportu::Stan;

namespace {

QByteArray read(const QString& path)
{
    // Returns an empty array when the file cannot be opened, so a missing file compares like an
    // empty one.
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A vehicle with three December trips and one of November. Which months count as posted each
// import says for itself.
class ImportRules : public ::testing::Test {
protected:
    void SetUp() override
    {
        YearWriter w(d.path());
        // The vehicle gets four trips, three in December and LP 4 in November, with LP 1 at 12.5
        // km and the others at 10.
        g = w.vehicle(QStringLiteral("WA 1"), 1600, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
        w.trip(g, 1, QStringLiteral("12"), QStringLiteral("2019.12.02"), 12.5);
        w.trip(g, 2, QStringLiteral("12"), QStringLiteral("2019.12.03"), 10);
        w.trip(g, 3, QStringLiteral("12"), QStringLiteral("2019.12.04"), 10);
        w.trip(g, 4, QStringLiteral("11"), QStringLiteral("2019.11.29"), 10);
        dane = &d.dane();
        dane->context().state.WybranyMiesiac = QStringLiteral("13");
        miesiace::zastosujFiltr(*dane);
    }

    // Writes bytes to the fixture's import file and runs the whole import on it. postedUpTo
    // becomes zaksiegowanyDo: as the cases show, 12 closes December, 11 closes November but leaves
    // December open, and the tests that pass 0 have no month refused as posted. A header
    // czytajNaglowek refuses is only reported, so the import still runs.
    impexp::WynikImportu importBytes(const QByteArray& bytes, int postedUpTo)
    {
        write(file, bytes);
        QList<Mapowanie> rows = impexp::wiersze(dane->TTRASA, false);
        EXPECT_TRUE(impexp::czytajNaglowek(dane->TTRASA, rows, file, nullptr)) << bytes.constData();
        impexp::OpcjeImportu opcje;
        opcje.zaksiegowanyDo = postedUpTo;
        return impexp::importuj(dane->TTRASA, rows, file, d.port, opcje);
    }
    // The ASSERT inside this helper only leaves the helper, not the calling test. The QFile closes
    // when it goes out of scope, so the bytes are on disk before the import reads them.
    static void write(const QString& path, const QByteArray& bytes)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    // Snapshot of every trip: the whole NTRASA, refreshed first so it sees what the last import
    // stored, exported with all columns to stan.txt. Comparing two snapshots shows whether an
    // import changed anything. The full-table test takes its header from the stan.txt this leaves
    // behind.
    QByteArray trips()
    {
        const QString copy = d.path() + QStringLiteral("stan.txt");
        dane->NTRASA.refresh();
        EXPECT_TRUE(impexp::eksportuj(dane->NTRASA, impexp::wiersze(dane->NTRASA, true), copy, nullptr));
        return read(copy);
    }

    DataDir d;
    qint64 g = 0;
    TDANE* dane = nullptr;
    // Initialised from d.path(), so d must stay declared before file; members are built in
    // declaration order.
    QString file = d.path() + QStringLiteral("import.txt");
};

} // namespace

TEST_F(ImportRules, PostedMonthsAreLeftAloneAndNothingOfTheFileGoesIn)
{
    // Filtered to December, the export holds the three December trips.
    dane->context().state.WybranyMiesiac = QStringLiteral("12");
    miesiace::zastosujFiltr(*dane);
    const QString exported = d.path() + QStringLiteral("grudzien.txt");
    ASSERT_TRUE(impexp::eksportuj(dane->TTRASA, impexp::wiersze(dane->TTRASA, true), exported, nullptr));
    QList<QByteArray> lines = read(exported).split('\n');
    // Five pieces: the header, three trips and the empty piece after the last LF.
    ASSERT_EQ(lines.size(), 5);
    // Splitting on LF keeps each line's CR, so adding LF back restores a full CR LF line.
    const QByteArray header = lines[0] + '\n';
    const QByteArray before = trips();

    struct Case {
        const char* what;
        int posted;
        QByteArray body;
        const char* says;
    };
    // lines[2] is LP 2, whose kilometres end its line as 10; it becomes 99.
    QByteArray changedKm = lines[2];
    changedKm.replace("\t10\t\r", "\t99\t\r");
    // lines[1] is LP 1, moved to 30 November with its MC column emptied, so only the date places
    // it in a month. Its kilometres read 12,5 and so do not match "\t12\t".
    QByteArray movedBack = lines[1];
    movedBack.replace("2019.12.02", "2019.11.30");
    movedBack.replace("\t12\t", "\t\t");
    const QByteArray good = "1\t8\t\t\t2019.12.20\tnowa\t\r\n";  // December, open below
    const QList<Case> cases{
        {"a changed entry and a new line of posted December", 12, changedKm + '\n' + "1\t9\t\t\t2019.12.20\tnowa\t\r\n",
         "Wiersz 2 pliku dotyczy miesiąca 12"},
        {"a new line dated into posted December", 12, good, "Wiersz 2 pliku dotyczy miesiąca 12"},
        {"an open December entry moved into posted November", 11, good + movedBack + '\n',
         "Wiersz 3 pliku dotyczy miesiąca 11"},
        {"a posted November entry moved into open December", 11, good + "1\t4\t\t\t2019.12.21\t\r\n",
         "Wiersz 3 pliku dotyczy miesiąca 11"},
    };
    // Each case must be refused before anything goes in: even the valid LP 8 line that comes
    // before the refused line is not stored, the snapshot stays the same and the file is not
    // renamed.
    for (const Case& c : cases) {
        d.port.clear();
        const impexp::WynikImportu wynik = importBytes(header + c.body, c.posted);
        EXPECT_EQ(wynik.stan, Stan::Odrzucony) << c.what;
        EXPECT_EQ(wynik.dodane + wynik.poprawione, 0) << c.what;
        ASSERT_EQ(d.port.log().size(), 1) << c.what;
        EXPECT_EQ(d.port.log()[0].message.kind, MessageKind::Error);
        EXPECT_TRUE(d.port.log()[0].message.text.startsWith(QString::fromUtf8(c.says))) << d.port.log()[0].message.text.toStdString();
        EXPECT_TRUE(d.port.log()[0].message.text.contains(QStringLiteral("niczego nie zaimportowano")));
        EXPECT_EQ(trips(), before) << c.what;
        EXPECT_TRUE(QFile::exists(file)) << c.what;
    }

    // With December open again the same file goes in, and the counts say what happened.
    d.port.clear();
    // The same body as the first case, now with only November posted: LP 9 is added and LP 2
    // corrected to 99 km, so the table grows from 4 to 5.
    const impexp::WynikImportu wynik = importBytes(header + cases[0].body, 11);
    EXPECT_EQ(wynik.stan, Stan::Wykonany) << d.port.texts().join(u'|').toStdString();
    EXPECT_EQ(wynik.dodane, 1);
    EXPECT_EQ(wynik.poprawione, 1);
    dane->NTRASA.refresh();
    EXPECT_EQ(dane->NTRASA.recordCount(), 5);
}

TEST_F(ImportRules, AmountsKilometresAndDatesOutOfBoundsKeepTheWholeFileOut)
{
    const QByteArray before = trips();
    // The good line is in January 2020, which no case posts, since every import here passes 0.
    const QByteArray header = "GAUTO\tLP\tDATA\tSTAWKA\tLKM\t\r\n";
    const QByteArray good = "1\t7\t2020.01.02\t0,8358\t10\t\r\n";  // goes in when alone
    struct Case {
        QByteArray line;
        const char* column;
        const char* says;
    };
    // 1e999 does not fit a double, NaN is no number, and 100000 is already past the kilometre
    // bound (99999 goes in below). 30 February and month 13 are no calendar days, and an empty
    // DATA is refused too.
    const QList<Case> cases{
        {"1\t8\t2020.01.03\t0,8\t1e15\t", "LKM", "Wartość pola LKM poza dopuszczalnym zakresem"},
        {"1\t8\t2020.01.03\t0,8\t100000\t", "LKM", "Wartość pola LKM"},
        {"1\t8\t2020.01.03\t0,8\t-1\t", "LKM", "Wartość pola LKM"},
        {"1\t8\t2020.01.03\t0,8\tNaN\t", "LKM", "Wartość pola LKM"},
        {"1\t8\t2020.01.03\t0,8\t1e999\t", "LKM", "Wartość pola LKM"},
        {"1\t8\t2020.01.03\t1e308\t1\t", "STAWKA", "Wartość pola STAWKA"},
        {"1\t8\t2020.01.03\tinf\t1\t", "STAWKA", "Wartość pola STAWKA"},
        {"1\t8\t2020.02.30\t0,8\t1\t", "DATA", "„2020.02.30” nie jest datą dnia kalendarza"},
        {"1\t8\t2020.13.01\t0,8\t1\t", "DATA", "nie jest datą"},
        {"1\t8\t\t0,8\t1\t", "DATA", "nie jest datą"},
    };
    for (const Case& c : cases) {
        d.port.clear();
        const impexp::WynikImportu wynik = importBytes(header + good + c.line + "\r\n", 0);
        EXPECT_EQ(wynik.stan, Stan::Odrzucony) << c.line.constData();
        ASSERT_EQ(d.port.log().size(), 1) << c.line.constData();
        const QString text = d.port.log()[0].message.text;
        EXPECT_TRUE(text.startsWith(QStringLiteral("Wiersz 3 pliku, kolumna „%1”: ").arg(QLatin1String(c.column))))
            << text.toStdString();
        EXPECT_TRUE(text.contains(QString::fromUtf8(c.says))) << text.toStdString();
        EXPECT_EQ(trips(), before) << c.line.constData();
    }

    // A value the rules compute out of bounds: kilometres times a rate each within its own.
    d.port.clear();
    // 9999999 × 99999 = 999989900001, beyond what WARTOSC may hold although each input is within
    // its own bound; this message names no column.
    EXPECT_EQ(importBytes(header + good + "1\t8\t2020.01.03\t9999999\t99999\t\r\n", 0).stan, Stan::Odrzucony);
    ASSERT_EQ(d.port.log().size(), 1);
    EXPECT_TRUE(d.port.log()[0].message.text.startsWith(QStringLiteral("Wiersz 3 pliku: Wartość pola WARTOSC")))
        << d.port.log()[0].message.text.toStdString();
    EXPECT_EQ(trips(), before);

    // The bounds themselves go in.
    d.port.clear();
    // A rate of 0 and 99999 km are both accepted, so both the good line and this one are added.
    const impexp::WynikImportu edge = importBytes(header + good + "1\t8\t2020.01.03\t0\t99999\t\r\n", 0);
    EXPECT_EQ(edge.stan, Stan::Wykonany) << d.port.texts().join(u'|').toStdString();
    EXPECT_EQ(edge.dodane, 2);
}

TEST_F(ImportRules, MoneyIsWrittenInGeneralFormAndReadBackExactly)
{
    dane->TTRASA.first();
    dane->TTRASA.edit();
    dane->TTRASA.field(QStringLiteral("WARTOSC")).setDouble(11.5);
    dane->TTRASA.field(QStringLiteral("L1")).setDouble(1.23456);
    dane->TTRASA.field(QStringLiteral("L2")).setDouble(0);
    dane->TTRASA.field(QStringLiteral("L3")).setDouble(1234567.125);
    dane->TTRASA.post();
    QList<Mapowanie> rows;
    // Only these six columns go out, in this order, which gives the exact line checked below.
    for (const char* f : {"GAUTO", "LP", "WARTOSC", "L1", "L2", "L3"})
        rows << Mapowanie{QString(), QLatin1String(f), QLatin1String(f), false};
    const QString exported = d.path() + QStringLiteral("kwoty.txt");
    ASSERT_TRUE(impexp::eksportuj(dane->TTRASA, rows, exported, nullptr));
    const QList<QByteArray> lines = read(exported).split('\n');
    ASSERT_GE(lines.size(), 2);
    // Money is written with a decimal comma and no trailing zeros or thousands separators, and
    // zero is written as 0.
    EXPECT_EQ(lines[1], QByteArray("1\t1\t11,5\t1,23456\t0\t1234567,125\t\r"));

    // Changed since, then read back: exactly the exported numbers.
    dane->TTRASA.first();
    dane->TTRASA.edit();
    // L1 is changed after the export so the import has something to correct back.
    dane->TTRASA.field(QStringLiteral("L1")).setDouble(7);
    dane->TTRASA.post();
    QList<Mapowanie> importRows = impexp::wiersze(dane->TTRASA, false);
    ASSERT_TRUE(impexp::czytajNaglowek(dane->TTRASA, importRows, exported, nullptr));
    ASSERT_EQ(impexp::importuj(dane->TTRASA, importRows, exported, d.port).stan, Stan::Wykonany);
    dane->NTRASA.refresh();
    ASSERT_TRUE(dane->NTRASA.locate(QStringLiteral("LP"), qint64(1), false));
    EXPECT_EQ(dane->NTRASA.field(QStringLiteral("WARTOSC")).asDouble(), 11.5);
    EXPECT_EQ(dane->NTRASA.field(QStringLiteral("L1")).asDouble(), 1.23456);
    EXPECT_EQ(dane->NTRASA.field(QStringLiteral("L2")).asDouble(), 0.0);
    // A zero read from the file is stored as 0, not as an empty field.
    EXPECT_FALSE(dane->NTRASA.field(QStringLiteral("L2")).isNull());
    EXPECT_EQ(dane->NTRASA.field(QStringLiteral("L3")).asDouble(), 1234567.125);
}

TEST_F(ImportRules, LineEndsOfEveryKindAndUtf16AreRead)
{
    // The three files end lines with CR alone, with LF and CR LF mixed plus trailing empty lines,
    // and with leading empty lines and a line of only TABs. They are converted by doCp1250 before
    // writing.
    const QList<QByteArray> files{
        "GAUTO\tLP\tOPIS1\t\r1\t8\tŁódź\t\r1\t9\tRÓŻAN\t\r",
        "GAUTO\tLP\tOPIS1\t\r\n1\t8\tŁódź\t\n1\t9\tRÓŻAN\t\r\n\r\n\r\n",
        "\r\nGAUTO\tLP\tOPIS1\t\n\n1\t8\tŁódź\t\r\n\t\t\r\n1\t9\tRÓŻAN\t\n",
    };
    // The two rounds past the list write the second file as UTF-16 little-endian and then
    // big-endian, each behind its byte order mark.
    for (int i = 0; i < int(files.size()) + 2; ++i) {
        QByteArray bytes;
        if (i < files.size()) {
            bytes = doCp1250(QString::fromUtf8(files[i]));
        } else {
            QStringEncoder utf16(i == files.size() ? QStringEncoder::Utf16LE : QStringEncoder::Utf16BE);
            bytes = QByteArray(i == files.size() ? "\xFF\xFE" : "\xFE\xFF") +
                    QByteArray(utf16.encode(QString::fromUtf8(files[1])));
        }
        d.port.clear();
        const impexp::WynikImportu wynik = importBytes(bytes, 0);
        EXPECT_EQ(wynik.stan, Stan::Wykonany) << i << d.port.texts().join(u'|').toStdString();
        // Added plus corrected is always 2: the first round adds LP 8 and LP 9, later rounds find
        // them again, and the empty and TAB-only lines add nothing.
        EXPECT_EQ(wynik.dodane + wynik.poprawione, 2) << i;
        dane->NTRASA.refresh();
        ASSERT_TRUE(dane->NTRASA.locate(QStringLiteral("LP"), qint64(9), false)) << i;
        EXPECT_EQ(dane->NTRASA.field(QStringLiteral("OPIS1")).asString(), QStringLiteral("RÓŻAN")) << i;
        ASSERT_TRUE(dane->NTRASA.locate(QStringLiteral("LP"), qint64(8), false)) << i;
        EXPECT_EQ(dane->NTRASA.field(QStringLiteral("OPIS1")).asString(), QStringLiteral("Łódź")) << i;
    }
}

TEST_F(ImportRules, AFileThatCannotBeRenamedIsWarnedAboutAfterTheImport)
{
    // A directory under the new name: neither removed nor replaced.
    ASSERT_TRUE(QDir(d.path()).mkpath(QStringLiteral("zimport.txt/w środku")));
    // LP 8 is new and LP 1 already exists, hence one added and one corrected.
    const impexp::WynikImportu wynik = importBytes("GAUTO\tLP\tOPIS1\t\r\n1\t8\tnowa\t\r\n1\t1\tstara\t\r\n", 0);
    EXPECT_EQ(wynik.stan, Stan::Wykonany);
    EXPECT_FALSE(wynik.przemianowany);
    EXPECT_EQ(wynik.dodane, 1);
    EXPECT_EQ(wynik.poprawione, 1);
    // The import still counts as done; the only message is a warning that starts with the usual
    // summary and does not say the import stopped.
    ASSERT_EQ(d.port.log().size(), 1);
    EXPECT_EQ(d.port.log()[0].message.kind, MessageKind::Warning);
    const QString text = d.port.log()[0].message.text;
    EXPECT_TRUE(text.startsWith(QStringLiteral("Zaimportowano wierszy: 2 (dodano 1, poprawiono 1).\nNie można jednak "
                                               "zmienić nazwy pliku ")))
        << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("przerwany")));
    EXPECT_TRUE(QFile::exists(file));
    dane->NTRASA.refresh();
    EXPECT_EQ(dane->NTRASA.recordCount(), 5);
}

TEST_F(ImportRules, AnExportThatCannotBeWrittenWholeSaysSoAndLeavesTheOldFile)
{
    // A device that takes no byte. Written through a temporary and a rename, it would be
    // replaced by a plain file: that must never happen.
    const QFileInfo full(QStringLiteral("/dev/full"));
    // Skipped where /dev/full is absent or is a plain file, since the checks need the device.
    if (!full.exists() || full.isFile()) GTEST_SKIP() << "no /dev/full device here";
    QString blad;
    EXPECT_FALSE(impexp::eksportuj(dane->TTRASA, impexp::wiersze(dane->TTRASA, true), QStringLiteral("/dev/full"), &blad));
    EXPECT_EQ(blad, QStringLiteral("zapis przerwany: brak miejsca na dysku"));
    ASSERT_FALSE(QFileInfo(QStringLiteral("/dev/full")).isFile()) << "the export replaced the device /dev/full";

    // A regular file that the disk cannot take the new bytes for keeps its old ones. The file
    // size limit stands in for a full disk; the signal it sends is ignored so that the write fails.
    const QString target = d.path() + QStringLiteral("stary.txt");
    write(target, "stara zawartość\r\n");
    // Sixty more December trips make the export larger than the 1024-byte limit set below, as the
    // last check confirms.
    for (int i = 0; i < 60; ++i) YearWriter(d.path()).trip(g, 100 + i, QStringLiteral("12"), QStringLiteral("2019.12.20"));
    dane->TTRASA.refresh();
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    // Ignoring SIGXFSZ makes a write past the file size limit fail with an error instead of ending
    // the test process.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    small.rlim_cur = 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    blad.clear();
    const bool written = impexp::eksportuj(dane->TTRASA, impexp::wiersze(dane->TTRASA, true), target, &blad);
    // The limit and the signal handler are restored right after the call, before any check that
    // could stop the test, so later tests do not run under them.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(written);
    EXPECT_EQ(blad, QStringLiteral("zapis przerwany: plik przekroczyłby dopuszczalny rozmiar; plik pozostał bez zmian"));
    EXPECT_EQ(read(target), QByteArray("stara zawartość\r\n"));
    // Only stary.txt itself matches, so no file starting with its name was left behind by the
    // failed write.
    EXPECT_EQ(QDir(d.path()).entryList({QStringLiteral("stary.txt*")}, QDir::Files).size(), 1);  // no temporary left

    // With room, the same export goes through.
    EXPECT_TRUE(impexp::eksportuj(dane->TTRASA, impexp::wiersze(dane->TTRASA, true), target, &blad)) << blad.toStdString();
    EXPECT_GT(read(target).size(), 1024);
}

// A table file that fills up halfway through: SQLite rolls the whole import back by itself,
// and the import says nothing went in instead of ending the program.
TEST_F(ImportRules, AnImportOnAFullTableFileSaysNothingWentIn)
{
    const QByteArray before = trips();
    // The header comes from the stan.txt that trips() just wrote; LP 10 to 2999 gives 2990 long
    // lines to insert.
    QByteArray body = read(d.path() + QStringLiteral("stan.txt")).split('\n').first() + '\n';
    for (int lp = 10; lp < 3000; ++lp)
        body += "1\t" + QByteArray::number(lp) + "\t\t\t2019.12.20\tdługa trasa numer " + QByteArray::number(lp) +
                " przez całe województwo\t\r\n";
    sqlite3* db = dane->TTRASA.connection()->db();
    sqlite3_stmt* s = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "PRAGMA page_count", -1, &s, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(s), SQLITE_ROW);
    // The table file may grow by only two pages, which the inserts fill long before the end of the
    // body.
    const QByteArray pages = QByteArray::number(sqlite3_column_int(s, 0) + 2);
    sqlite3_finalize(s);
    ASSERT_EQ(sqlite3_exec(db, "PRAGMA max_page_count=" + pages, nullptr, nullptr, nullptr), SQLITE_OK);

    d.port.clear();
    const impexp::WynikImportu wynik = importBytes(body, 0);
    EXPECT_EQ(wynik.stan, Stan::Przerwany);
    // Nothing counts as added or corrected, because SQLite rolled back the rows stored before the
    // file filled.
    EXPECT_EQ(wynik.dodane + wynik.poprawione, 0);
    EXPECT_TRUE(d.port.texts().join(u'|').contains(QStringLiteral("niczego nie zaimportowano")))
        << d.port.texts().join(u'|').toStdString();
    // The page cap is lifted again before the snapshot, so nothing after the import runs under it.
    ASSERT_EQ(sqlite3_exec(db, "PRAGMA max_page_count=1073741823", nullptr, nullptr, nullptr), SQLITE_OK);
    EXPECT_EQ(trips(), before);
    EXPECT_TRUE(QFile::exists(file));
}
