// Export and import of the trip register from the command line.

#include "cli_runner.h"
#include "core/app/utils.h"
#include "core/store/store_session.h"
#include "core/store/table.h"
#include "support/register_fixtures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace dromak;
using dromak::testing::CliRun;
using dromak::testing::CliWorkDir;

namespace {

QByteArray read(const QString& path)
{
    QFile f(path);
    // A file that cannot be opened reads as empty, so a missing file compares equal to an empty
    // one.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void write(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// The lines of an exchange file without the automatic number (third column), which a
// re-inserted entry gets anew.
QList<QByteArray> withoutAuto(const QByteArray& file)
{
    // For example, "1\t1\t1\t03" becomes "1\t1\t03". Lines with fewer than three fields, such as
    // the empty one after the last line end, stay as they are.
    QList<QByteArray> lines = file.split('\n');
    for (QByteArray& l : lines) {
        QList<QByteArray> values = l.split('\t');
        if (values.size() > 2) values.removeAt(2);
        l = values.join('\t');
    }
    return lines;
}

class CliExchange : public ::testing::Test {
protected:
    // Two vehicles, WA 1 and WA 2, and three trips for WA 1: two in March and one in April. WA 2
    // has no trips.
    void SetUp() override
    {
        ASSERT_EQ(w.run(QStringLiteral("pojazd-dodaj"),
                        {QStringLiteral("--pnr"), QStringLiteral("WA 1"), QStringLiteral("--poj"), QStringLiteral("1600")})
                      .exitCode,
                  0);
        ASSERT_EQ(w.run(QStringLiteral("pojazd-dodaj"),
                        {QStringLiteral("--pnr"), QStringLiteral("WA 2"), QStringLiteral("--poj"), QStringLiteral("800")})
                      .exitCode,
                  0);
        addTrip(QStringLiteral("2019.03.01"), QStringLiteral("Łódź - Płock"), QStringLiteral("12,5"));
        addTrip(QStringLiteral("2019.03.02"), QStringLiteral("Płock - Radom"), QStringLiteral("40"));
        addTrip(QStringLiteral("2019.04.02"), QStringLiteral("Radom - Łódź"), QStringLiteral("7"));
    }
    void addTrip(const QString& date, const QString& route, const QString& km)
    {
        const CliRun r = w.run(QStringLiteral("trasa-dodaj"),
                               {QStringLiteral("--pojazd"), QStringLiteral("WA 1"), QStringLiteral("--data"), date,
                                QStringLiteral("--opis"), route, QStringLiteral("--km"), km});
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    }
    CliRun exportTo(const QString& file, const QStringList& more = {})
    {
        return w.run(QStringLiteral("eksport"),
                     QStringList{QStringLiteral("--pojazd"), QStringLiteral("WA 1"), QStringLiteral("--plik"), file} + more);
    }
    CliRun importFrom(const QString& file, const QString& pnr = QStringLiteral("WA 1"))
    {
        // Imports default to WA 1, the vehicle the exports are made for.
        return w.run(QStringLiteral("import"), {QStringLiteral("--pojazd"), pnr, QStringLiteral("--plik"), file});
    }
    // The name is appended straight to w.path(), which the tests use as a prefix.
    QString file(const QString& name) const { return w.path() + name; }

    CliWorkDir w;
};

TEST_F(CliExchange, ExportWritesEveryFieldInTheExchangeFormat)
{
    const CliRun all = exportTo(file(QStringLiteral("all.txt")));
    ASSERT_EQ(all.exitCode, 0) << all.err.toStdString();
    const QList<QByteArray> lines = read(file(QStringLiteral("all.txt"))).split('\n');
    ASSERT_EQ(lines.size(), 5);  // header, three trips, nothing after the last CR LF
    // Each line ends with a tab and then CR LF. In the first trip, WARTOSC is 12,5 × 0,8358 =
    // 10,4475, rounded to 10,45. The route is written in CP1250.
    EXPECT_EQ(lines[0], QByteArray("GAUTO\tLP\tAUTO\tMC\tDATA\tOPIS1\tOPIS2\tCEL1\tCEL2\tSTAWKA\tWARTOSC\tUWAGI1\tUWAGI2\t"
                                   "L1\tL2\tL3\tA1\tA2\tA3\tB1\tLKM\t\r"));
    EXPECT_EQ(lines[1], QByteArray("1\t1\t1\t03\t2019.03.01\t") + doCp1250(QStringLiteral("Łódź - Płock")) +
                            "\t\t\t\t0,8358\t10,45\t\t\t\t\t\t\t\t\t\t12,5\t\r");
    EXPECT_TRUE(lines[4].isEmpty());

    // --miesiac 4 keeps only the April trip: a header and one line, with LP and AUTO both 3.
    const CliRun april = exportTo(file(QStringLiteral("april.txt")), {QStringLiteral("--miesiac"), QStringLiteral("4")});
    ASSERT_EQ(april.exitCode, 0) << april.err.toStdString();
    const QList<QByteArray> aprilLines = read(file(QStringLiteral("april.txt"))).split('\n');
    ASSERT_EQ(aprilLines.size(), 3);
    EXPECT_TRUE(aprilLines[1].startsWith("1\t3\t3\t04\t2019.04.02\t"));

    // A vehicle without trips gets the header alone.
    const CliRun empty = w.run(QStringLiteral("eksport"), {QStringLiteral("--pojazd"), QStringLiteral("WA 2"),
                                                         QStringLiteral("--plik"), file(QStringLiteral("empty.txt"))});
    ASSERT_EQ(empty.exitCode, 0);
    // A single newline means the header line alone.
    EXPECT_EQ(read(file(QStringLiteral("empty.txt"))).count('\n'), 1);
}

TEST_F(CliExchange, ImportOfAnExportRestoresChangedAndDeletedEntries)
{
    const QString exported = file(QStringLiteral("eksport.txt"));
    ASSERT_EQ(exportTo(exported).exitCode, 0);
    const QByteArray first = read(exported);
    {
        StoreSession s;
        Table t(s, QStringLiteral("TRASA"));
        t.setFileName(w.yearTable(QStringLiteral("TRASA")));
        t.open();
        // The key is GAUTO 1 with LP 2. The second March trip is removed, and the first one gets a
        // new description and a value of 1.
        ASSERT_TRUE(t.findKey({Value{qint64(1)}, Value{qint64(2)}}));
        t.remove();
        ASSERT_TRUE(t.findKey({Value{qint64(1)}, Value{qint64(1)}}));
        t.edit();
        t.field(QStringLiteral("OPIS1")).setAsString(QStringLiteral("zmieniony"));
        t.field(QStringLiteral("WARTOSC")).setDouble(1);
        t.post();
    }
    const CliRun imported = importFrom(exported);
    ASSERT_EQ(imported.exitCode, 0) << imported.err.toStdString();
    // All three lines are counted: the removed entry is added again, and both existing entries,
    // changed or not, are counted as corrected.
    EXPECT_TRUE(imported.err.contains(QStringLiteral("Zaimportowano wierszy: 3 (dodano 1, poprawiono 2). Plik "
                                                     "przemianowano na ")))
        << imported.err.toStdString();
    // The imported file is renamed as the window renames it.
    EXPECT_FALSE(QFileInfo::exists(exported));
    // The import renames eksport.txt to zeksport.txt without changing its contents.
    EXPECT_EQ(read(file(QStringLiteral("zeksport.txt"))), first);

    ASSERT_EQ(exportTo(file(QStringLiteral("again.txt"))).exitCode, 0);
    // The lines match except for AUTO, which the re-added entry got anew.
    EXPECT_EQ(withoutAuto(read(file(QStringLiteral("again.txt")))), withoutAuto(first));
}

TEST_F(CliExchange, RefusedImportsChangeNothing)
{
    const QString exported = file(QStringLiteral("eksport.txt"));
    ASSERT_EQ(exportTo(exported).exitCode, 0);
    // The real export's header line already ends in CR, so adding '\n' completes its CR LF.
    const QByteArray header = read(exported).split('\n').first() + '\n';
    // The header has no LP column, so the key is incomplete.
    write(file(QStringLiteral("nokey.txt")), "GAUTO\tMC\tDATA\t\r\n1\t03\t2019.03.09\t\r\n");
    write(file(QStringLiteral("other.txt")), header + "2\t9\t\t03\t2019.03.09\t\r\n");
    write(file(QStringLiteral("nogauto.txt")), header + "\t9\t\t03\t2019.03.09\t\r\n");
    const QByteArray headerAndGoodLine = "GAUTO\tLP\tDATA\tLKM\t\r\n1\t9\t2019.05.09\t10\t\r\n";
    write(file(QStringLiteral("huge.txt")), headerAndGoodLine + "1\t10\t2019.05.10\t1e308\t\r\n");
    write(file(QStringLiteral("nan.txt")), headerAndGoodLine + "1\t10\t2019.05.10\tNaN\t\r\n");
    write(file(QStringLiteral("date.txt")), headerAndGoodLine + "1\t10\t2019.02.29\t1\t\r\n");
    // The bad files are written before the snapshot, so only the imports are judged. missing.txt
    // is never written.
    const auto before = w.snapshot();
    struct Case {
        QString file;
        QString pnr;
        const char* says;
    };
    const QList<Case> cases{
        // The file's entries belong to WA 1; imported for WA 2 they would vanish from both.
        {exported, QStringLiteral("WA 2"), "pojazd WA 2 ma numer 2"},
        {file(QStringLiteral("other.txt")), QStringLiteral("WA 1"), "Wiersz 2 pliku należy do pojazdu"},
        {file(QStringLiteral("nogauto.txt")), QStringLiteral("WA 1"), "numerze automatycznym „”"},
        {file(QStringLiteral("nokey.txt")), QStringLiteral("WA 1"), "brak kolumn klucza: LP"},
        {file(QStringLiteral("missing.txt")), QStringLiteral("WA 1"), "Brak pliku"},
        {exported, QStringLiteral("WA 9"), "Nieznany pojazd: WA 9"},
        {file(QStringLiteral("huge.txt")), QStringLiteral("WA 1"),
         "Wiersz 3 pliku, kolumna „LKM”: Wartość pola LKM poza dopuszczalnym zakresem: od 0 do 99 999 km."},
        {file(QStringLiteral("nan.txt")), QStringLiteral("WA 1"), "Wiersz 3 pliku, kolumna „LKM”: Wartość pola LKM"},
        {file(QStringLiteral("date.txt")), QStringLiteral("WA 1"), "Wiersz 3 pliku, kolumna „DATA”: „2019.02.29” nie jest datą"},
    };
    for (const Case& c : cases) {
        const CliRun r = importFrom(c.file, c.pnr);
        EXPECT_EQ(r.exitCode, 1) << c.says;
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.says))) << r.err.toStdString();
    }
    EXPECT_EQ(w.snapshot(), before);
}

TEST_F(CliExchange, ImportReadsEveryLineEndAndTellsAFileThatKeptItsName)
{
    // CR alone ends each line; the empty line at the end is no line.
    write(file(QStringLiteral("cr.txt")), "GAUTO\tLP\tDATA\tLKM\t\r1\t9\t2019.05.09\t10\t\r1\t1\t2019.03.01\t3\t\r\r");
    const CliRun cr = importFrom(file(QStringLiteral("cr.txt")));
    EXPECT_EQ(cr.exitCode, 0) << cr.err.toStdString();
    EXPECT_TRUE(cr.err.contains(QStringLiteral("Zaimportowano wierszy: 2 (dodano 1, poprawiono 1)."))) << cr.err.toStdString();
    EXPECT_EQ(dromak::testing::recordCount(w.yearTable(QStringLiteral("TRASA"))), 4);

    // The import is done even when the file cannot take its new name: a warning, not a failure.
    ASSERT_TRUE(QDir(w.path()).mkpath(QStringLiteral("zlf.txt/zajete")));
    write(file(QStringLiteral("lf.txt")), "GAUTO\tLP\tDATA\tLKM\t\n1\t10\t2019.05.10\t10\t\n\n");
    const CliRun lf = importFrom(file(QStringLiteral("lf.txt")));
    EXPECT_EQ(lf.exitCode, 0) << lf.err.toStdString();
    EXPECT_TRUE(lf.err.contains(QStringLiteral("Zaimportowano wierszy: 1 (dodano 1, poprawiono 0).\n  Nie można jednak "
                                               "zmienić nazwy pliku")))
        << lf.err.toStdString();
    EXPECT_FALSE(lf.err.contains(QStringLiteral("przerwany"))) << lf.err.toStdString();
    EXPECT_TRUE(QFileInfo::exists(file(QStringLiteral("lf.txt"))));
    // The import still added LP 10, making 5 trips, with exit code 0, and lf.txt keeps its name.
    EXPECT_EQ(dromak::testing::recordCount(w.yearTable(QStringLiteral("TRASA"))), 5);
}

TEST_F(CliExchange, ExportThatCannotBeWrittenWholeFails)
{
    const QFileInfo device(QStringLiteral("/dev/full"));
    // Writes to this device fail for lack of space. The test is skipped where the device is
    // missing or is a plain file.
    if (!device.exists() || device.isFile()) GTEST_SKIP() << "no /dev/full device here";
    const CliRun full = exportTo(QStringLiteral("/dev/full"));
    // The export must fail without replacing the device with a regular file, and must not report
    // anything as saved.
    ASSERT_FALSE(QFileInfo(QStringLiteral("/dev/full")).isFile()) << "the export replaced the device /dev/full";
    EXPECT_EQ(full.exitCode, 1);
    EXPECT_TRUE(full.err.contains(QStringLiteral("Nie można zapisać pliku /dev/full: zapis przerwany"))) << full.err.toStdString();
    EXPECT_FALSE(full.err.contains(QStringLiteral("Zapisano"))) << full.err.toStdString();
}

TEST_F(CliExchange, ImportStopsAtALineTheTableRefusesKeepingTheLinesBefore)
{
    const QByteArray header = "GAUTO\tLP\tDATA\tLKM\t\r\n";
    write(file(QStringLiteral("bad.txt")), header + "1\t10\t2019.05.01\t10\t\r\n1\t11\t2019.05.02\tdużo\t\r\n");
    const CliRun r = importFrom(file(QStringLiteral("bad.txt")));
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("Import przerwany w wierszu 3, kolumna „LKM”"))) << r.err.toStdString();
    EXPECT_TRUE(QFileInfo::exists(file(QStringLiteral("bad.txt"))));
    // Here the table refuses the line while the values are being set, so the LP 10 line before it
    // stays (3 trips + 1). The file keeps its name.
    EXPECT_EQ(dromak::testing::recordCount(w.yearTable(QStringLiteral("TRASA"))), 4);

    // The rules of a trip run as the values are set: month and rate from the date, the value.
    ASSERT_EQ(exportTo(file(QStringLiteral("may.txt")), {QStringLiteral("--miesiac"), QStringLiteral("05")}).exitCode, 0);
    const QList<QByteArray> may = read(file(QStringLiteral("may.txt"))).split('\n');
    ASSERT_EQ(may.size(), 3);
    EXPECT_TRUE(may[1].startsWith("1\t10\t")) << may[1].constData();
    EXPECT_TRUE(may[1].contains("\t05\t2019.05.01\t")) << may[1].constData();
    // MC 05 and the rate come from the date, and the value is 10 × 0,8358 = 8,358, rounded to
    // 8,36.
    EXPECT_TRUE(may[1].contains("\t0,8358\t8,36\t")) << may[1].constData();
}

} // namespace

TEST_F(CliExchange, ImportLeavesPostedMonthsAlone)
{
    const QString exported = file(QStringLiteral("eksport.txt"));
    ASSERT_EQ(exportTo(exported).exitCode, 0);
    const QList<QByteArray> lines = read(exported).split('\n');
    // The header and the three trips; lines[3] is the April trip.
    ASSERT_GE(lines.size(), 4);
    // Months 01 to 03 are posted and closed for WA 1, so March, where the first exported trip
    // falls, can no longer take changes.
    for (const char* month : {"01", "02", "03"}) {
        const CliRun posted = w.run(QStringLiteral("ksieguj"), {QStringLiteral("--pojazd"), QStringLiteral("WA 1"), QStringLiteral("--miesiac"),
                                                               QString::fromLatin1(month), QStringLiteral("--zamknij")});
        ASSERT_EQ(posted.exitCode, 0) << posted.err.toStdString();
    }
    const auto before = w.snapshot();

    const CliRun march = importFrom(exported);
    EXPECT_EQ(march.exitCode, 1);
    EXPECT_TRUE(march.err.contains(QStringLiteral("Wiersz 2 pliku dotyczy miesiąca 03, który jest zaksięgowany")))
        << march.err.toStdString();
    // The refusal comes before any change: the working directory stays exactly as it was.
    EXPECT_EQ(w.snapshot(), before);

    // An April entry moved into March by its date is refused as well; April alone goes in.
    QByteArray moved = lines[3];
    moved.replace("2019.04.02", "2019.03.30");
    // With MC emptied, the month has to come from the new March date, so the line is refused.
    moved.replace("\t04\t", "\t\t");
    write(file(QStringLiteral("moved.txt")), lines[0] + '\n' + moved + '\n');
    EXPECT_EQ(importFrom(file(QStringLiteral("moved.txt"))).exitCode, 1);
    // The unchanged April line falls in an unposted month and is accepted.
    write(file(QStringLiteral("april.txt")), lines[0] + '\n' + lines[3] + '\n');
    const CliRun april = importFrom(file(QStringLiteral("april.txt")));
    EXPECT_EQ(april.exitCode, 0) << april.err.toStdString();
}
