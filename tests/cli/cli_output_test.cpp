// Files the tool writes for the user: never over the program's data, whole or not at all, and
// every failure said and seen in the exit code.

#include "cli_runner.h"
#include "support/register_fixtures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/sysmacros.h>

using namespace dromak;
using dromak::testing::CliRun;
using dromak::testing::CliWorkDir;
using dromak::testing::runSql;
using dromak::testing::stored;
using dromak::testing::YearWriter;

namespace {

// Returns "<missing>" when the file cannot be opened, so a vanished file shows up as a mismatch
// instead of comparing like empty content.
QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// A failed ASSERT only returns from putFile. The QFile is closed when f goes out of scope.
void putFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// SetUp writes one vehicle and nine March trips straight into the tables, then books month 03 with
// ksieguj. This gives the summary and the printed register enough content to produce real files.
class CliOutput : public ::testing::Test {
protected:
    void SetUp() override
    {
        YearWriter y(w.path());
        gauto = y.vehicle(QStringLiteral("WA 1"));
        // Day numbers are zero-padded to two digits: lp 3 gives "2019.03.03".
        for (int lp = 1; lp <= 9; ++lp)
            y.trip(gauto, lp, QStringLiteral("03"),
                   QStringLiteral("2019.03.%1").arg(lp, 2, 10, QLatin1Char('0')));
        const CliRun r =
            w.run(QStringLiteral("ksieguj"),
                  {QStringLiteral("--wszystkie"), QStringLiteral("--miesiac"), QStringLiteral("03")});
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    }
    // The argument list starts with the subcommand "ewidencja", because the tests pass "drukuj" as
    // the command itself. It prints WA 1's March register into the given PDF.
    QStringList print(const QString& pdf) const
    {
        return {QStringLiteral("ewidencja"),
                QStringLiteral("--pojazd"),
                QStringLiteral("WA 1"),
                QStringLiteral("--miesiac"),
                QStringLiteral("03"),
                QStringLiteral("--pdf"),
                pdf};
    }
    // Shared by eksport and zestawienie: the vehicle, the output file, and any extra options such
    // as --utf8.
    QStringList summary(const QString& file, const QStringList& more = {}) const
    {
        return QStringList{QStringLiteral("--pojazd"), QStringLiteral("WA 1"), QStringLiteral("--plik"),
                           file} +
               more;
    }
    // A twin of /dev/full inside the test's folder where one may be made, /dev/full itself
    // otherwise: a regression must not replace the machine's device.
    QString fullDevice() const
    {
        const QString twin = out.filePath(QStringLiteral("full"));
        // The device numbers 1,7 make a character device that behaves like /dev/full. mknod fails
        // without the privilege to make devices, and then the machine's own /dev/full is used.
        if (::mknod(QFile::encodeName(twin).constData(), S_IFCHR | 0666, makedev(1, 7)) == 0) return twin;
        return QStringLiteral("/dev/full");
    }

    CliWorkDir w;
    // Documents are written here, outside the work directory, and the tests still expect
    // w.snapshot() to stay unchanged.
    QTemporaryDir out;
    // The vehicle key returned by YearWriter, used by stored() to read that vehicle's saved page
    // count (ILSTR).
    qint64 gauto = 0;
};

TEST_F(CliOutput, NeverReplacesTheProgramsTablesHoweverTheFileIsNamed)
{
    const QString link = out.filePath(QStringLiteral("koszty.txt"));
    // A symbolic link outside the work directory that points at the KOSZTY table. Writing through
    // it must be refused as a path in the year directory, and the link must survive as a link.
    ASSERT_TRUE(QFile::link(w.yearTable(QStringLiteral("KOSZTY")), link));
    const QString export_ = QStringLiteral("eksport");
    const QString summary_ = QStringLiteral("zestawienie");
    const QString drukuj = QStringLiteral("drukuj");
    struct Case {
        QString command;
        QStringList args;
        const char* says;
    };
    // The targets cover year tables, the company tables in the root (including FIRMA.STR and an
    // SQLite journal name), a path whose ".." leads back into the year, a new file inside the year
    // directory, and the archive directory.
    const QList<Case> cases{
        {export_, summary(w.yearTable(QStringLiteral("TRASA"))), "leży w katalogu roku"},
        {export_, summary(w.path() + QStringLiteral("WEX.DB")), "należy do tabel programu"},
        {drukuj, print(w.path() + QStringLiteral("FIRMA.DB")), "należy do tabel programu"},
        {drukuj, print(w.path() + QStringLiteral("2019/AUTO/../AUTO/SUMA.DB")), "leży w katalogu roku"},
        {drukuj, print(w.path() + QStringLiteral("2019/marzec.pdf")), "leży w katalogu roku"},
        {drukuj, print(w.path() + QStringLiteral("FIRMA.DB-journal")), "należy do tabel programu"},
        {drukuj,
         {QStringLiteral("ewidencja"), QStringLiteral("--wszystkie"), QStringLiteral("--miesiac"),
          QStringLiteral("03"), QStringLiteral("--pdf"), w.path() + QStringLiteral("ARCHIWUM/marzec.pdf")},
         "leży w katalogu archiwum"},
        {summary_, summary(w.yearTable(QStringLiteral("SUMA"))), "leży w katalogu roku"},
        {summary_, summary(link), "leży w katalogu roku"},
        {summary_, summary(w.path() + QStringLiteral("FIRMA.STR")), "należy do tabel programu"},
    };
    // The archive directory is made before the snapshot, so the archive case has a real directory
    // and the comparison includes it.
    QDir(w.path()).mkpath(QStringLiteral("ARCHIWUM"));
    const auto before = w.snapshot();
    for (const Case& c : cases) {
        const CliRun r = w.run(c.command, c.args);
        const std::string name = (c.command + u' ' + c.args.join(u' ')).toStdString();
        EXPECT_EQ(r.exitCode, 1) << name << ": " << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.says))) << name << ": " << r.err.toStdString();
        // A refused command must neither report a saved file nor print anything to standard
        // output.
        EXPECT_FALSE(r.err.contains(QStringLiteral("Zapisano"))) << name;
        EXPECT_TRUE(r.out.isEmpty()) << name;
    }
    EXPECT_EQ(w.snapshot(), before);
    EXPECT_TRUE(QFileInfo(link).isSymLink());
}

TEST_F(CliOutput, AFullDiskIsAnErrorAndTheDeviceStaysADevice)
{
    const QString full = fullDevice();
    const auto before = w.snapshot();
    for (const auto& [command, args] : {std::pair{QStringLiteral("zestawienie"), summary(full)},
                                        std::pair{QStringLiteral("drukuj"), print(full)}}) {
        const CliRun r = w.run(command, args);
        EXPECT_EQ(r.exitCode, 1) << command.toStdString() << ": " << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(QStringLiteral("brak miejsca na dysku"))) << r.err.toStdString();
        EXPECT_FALSE(r.err.contains(QStringLiteral("Zapisano"))) << r.err.toStdString();
        // After each attempt the path must still be a character device: the tool did not replace
        // it with a regular file.
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(full).constData(), &st), 0);
        EXPECT_TRUE(S_ISCHR(st.st_mode)) << command.toStdString();
    }
    // Standard output on a full device says so too.
    QProcess p;
    p.setStandardInputFile(QProcess::nullDevice());
    // Without --plik, zestawienie writes to standard output, which here is the full device. The
    // failed write must still produce the error and exit code 1.
    p.setStandardOutputFile(full);
    p.start(QStringLiteral(DROMAK_TEST_BIN_DIR "/dromak-cli"),
            QStringList{QStringLiteral("zestawienie"), QStringLiteral("--dir"), w.path(),
                        QStringLiteral("--rok"), QStringLiteral("2019"), QStringLiteral("--pojazd"),
                        QStringLiteral("WA 1")});
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 1);
    EXPECT_TRUE(QString::fromUtf8(p.readAllStandardError())
                    .contains(QStringLiteral(
                        "Nie można zapisać zestawienia na standardowe wyjście: brak miejsca na dysku")));
    // No page number is stored for a document that was not written.
    EXPECT_EQ(w.snapshot(), before);
    // The stored page count stays empty, because the document was never written.
    EXPECT_EQ(stored(w, gauto, QStringLiteral("03"), QStringLiteral("ILSTR")), QString());
}

TEST_F(CliOutput, ADiskFullAtTheLastBytesLeavesTheOldFileAsItWas)
{
    // The sizes the two documents have when they fit.
    const QString pdf = out.filePath(QStringLiteral("marzec.pdf"));
    const QString text = out.filePath(QStringLiteral("zestawienie.txt"));
    // Each document is first produced in full to learn its size. The checks for more than 1000
    // bytes keep the limits below meaningful.
    ASSERT_EQ(w.run(QStringLiteral("drukuj"), print(pdf)).exitCode, 0);
    ASSERT_EQ(w.run(QStringLiteral("zestawienie"), summary(text, {QStringLiteral("--utf8")})).exitCode, 0);
    const qint64 pdfSize = QFileInfo(pdf).size();
    const qint64 textSize = QFileInfo(text).size();
    ASSERT_GT(pdfSize, 1000);
    ASSERT_GT(textSize, 1000);
    // Small known contents replace the real files, so it can be seen that a failed run leaves them
    // exactly as they were.
    putFile(pdf, "poprzedni PDF");
    putFile(text, "poprzednie zestawienie");
    const auto before = w.snapshot();

    // Short of its last bytes (a margin for the time stamp): everything but the end gets written.
    const CliRun printed = w.runLimited(pdfSize - 100, QStringLiteral("drukuj"), print(pdf));
    EXPECT_EQ(printed.exitCode, 1) << printed.err.toStdString();
    EXPECT_TRUE(printed.err.contains(QStringLiteral("Nie można zapisać pliku"))) << printed.err.toStdString();
    EXPECT_EQ(fileBytes(pdf), QByteArray("poprzedni PDF"));
    // The Windows-1250 text the engine writes first fits; its UTF-8 copy does not.
    const CliRun listed =
        w.runLimited(textSize - 1, QStringLiteral("zestawienie"), summary(text, {QStringLiteral("--utf8")}));
    // The UTF-8 copy exceeds a limit one byte below its own full size, so the command must fail
    // and keep the old file.
    EXPECT_EQ(listed.exitCode, 1) << listed.err.toStdString();
    EXPECT_TRUE(listed.err.contains(QStringLiteral("plik przekroczyłby dopuszczalny rozmiar")))
        << listed.err.toStdString();
    EXPECT_EQ(fileBytes(text), QByteArray("poprzednie zestawienie"));

    EXPECT_EQ(w.snapshot(), before);
    // Only the two documents remain, hidden files included, so the failed writes left no partial
    // or temporary files beside them.
    EXPECT_EQ(QDir(out.path()).entryList(QDir::Files | QDir::Hidden),
              (QStringList{QStringLiteral("marzec.pdf"), QStringLiteral("zestawienie.txt")}));
}

TEST_F(CliOutput, APageNumberThatCannotBeStoredIsAnError)
{
    // Root may write any file; a trigger refuses the summary's changes as a read-only file would.
    runSql(w.yearTable(QStringLiteral("SUMA")),
           QStringLiteral("CREATE TRIGGER zablokuj BEFORE UPDATE ON SUMA BEGIN SELECT RAISE(ABORT, 'tylko do "
                          "odczytu'); END;"));
    // The PDF is written first. Only storing its page count (2) in SUMA hits the trigger, and that
    // must still end with exit 1.
    const QString pdf = out.filePath(QStringLiteral("marzec.pdf"));
    const CliRun r = w.run(QStringLiteral("drukuj"), print(pdf));
    EXPECT_EQ(r.exitCode, 1) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(
        QStringLiteral("Numer ostatniej strony (2) nie został zapisany w zestawieniu miesiąca 03")))
        << r.err.toStdString();
    // The message must blame the refused update, not report a missing row.
    EXPECT_FALSE(r.err.contains(QStringLiteral("brak wiersza"))) << r.err.toStdString();
    EXPECT_TRUE(QFileInfo(pdf).size() > 0);
    // The page count was not stored, though the PDF itself exists.
    EXPECT_EQ(stored(w, gauto, QStringLiteral("03"), QStringLiteral("ILSTR")), QString());
}

TEST_F(CliOutput, AnUnexpectedErrorEndsTheCommandWithAMessageNotTheTool)
{
    // A second vehicle whose trips lie on pages of the table that are then damaged: the file
    // opens, the first vehicle reads, the second one's trips cannot be read.
    YearWriter y(w.path());
    // The second vehicle's 400 trips, each with a 200-character description from printf('%.200c',
    // 'a'), fill many pages of TRASA.
    const qint64 second = y.vehicle(QStringLiteral("KR 2"));
    runSql(w.yearTable(QStringLiteral("TRASA")),
           QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 400) "
                          "INSERT INTO TRASA(GAUTO, LP, MC, DATA, OPIS1, LKM, STAWKA, WARTOSC) "
                          "SELECT %1, x, '03', '2019.03.01', printf('%.200c', 'a'), 1, 1, 1 FROM c;")
               .arg(second));
    {
        QFile f(w.yearTable(QStringLiteral("TRASA")));
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        const qint64 page = 4096;
        // The offset is rounded down to a multiple of 4096: a 409600-byte file gives 100 pages and
        // offset 50 * 4096 = 204800. That page is overwritten with 0xff bytes. The block closes
        // the file before any command runs.
        f.seek(f.size() / page / 2 * page);
        f.write(QByteArray(page, '\xff'));
    }
    const auto before = w.snapshot();
    const QString kr = QStringLiteral("KR 2");
    // An export, an addition and a booking for KR 2, each of which has to read KR 2's trips.
    const QList<std::pair<QString, QStringList>> runs{
        {QStringLiteral("eksport"),
         {QStringLiteral("--pojazd"), kr, QStringLiteral("--plik"), out.filePath(QStringLiteral("e.txt"))}},
        {QStringLiteral("trasa-dodaj"),
         {QStringLiteral("--pojazd"), kr, QStringLiteral("--data"), QStringLiteral("2019.03.02")}},
        {QStringLiteral("ksieguj"),
         {QStringLiteral("--pojazd"), kr, QStringLiteral("--miesiac"), QStringLiteral("03")}},
    };
    for (const auto& [command, args] : runs) {
        const CliRun r = w.run(command, args); // a crash fails inside
        EXPECT_EQ(r.exitCode, 1) << command.toStdString() << ": " << r.err.toStdString();
        // Told where the vehicle is chosen, or else by the guard around every command.
        EXPECT_TRUE(r.err.contains(QStringLiteral("Polecenie nie zostało wykonane")) ||
                    r.err.contains(
                        QStringLiteral("dromak-cli %1: polecenie przerwane przez nieoczekiwany błąd").arg(command)))
            << r.err.toStdString();
        // Whichever message is shown, it has to name the TRASA table.
        EXPECT_TRUE(r.err.contains(QStringLiteral("TRASA"))) << r.err.toStdString();
    }
    EXPECT_EQ(w.snapshot(), before);
    // The failed export leaves no file behind.
    EXPECT_FALSE(QFileInfo::exists(out.filePath(QStringLiteral("e.txt"))));
    // The vehicle whose trips can be read goes on as before.
    const CliRun ok =
        w.run(QStringLiteral("trasa-dodaj"), {QStringLiteral("--pojazd"), QStringLiteral("WA 1"),
                                              QStringLiteral("--data"), QStringLiteral("2019.04.02")});
    // WA 1's trips can still be read, so adding one of its trips in April still succeeds.
    EXPECT_EQ(ok.exitCode, 0) << ok.err.toStdString();
}

// Arguments such as -platform, -reverse, -style and -qwindowgeometry are names Qt's application
// object recognises as its own options. Here they must reach the command unchanged, as trip
// descriptions and destinations.
TEST(CliQtOptions, TextsThatLookLikeQtOptionsStayTexts)
{
    CliWorkDir w;
    ASSERT_EQ(w.run(QStringLiteral("pojazd-dodaj"), {QStringLiteral("--pnr"), QStringLiteral("WA 1"),
                                                     QStringLiteral("--poj"), QStringLiteral("1200")})
                  .exitCode,
              0);
    struct Case {
        QStringList args;
        const char* opis;
        const char* km;
    } const cases[] = {
        {{QStringLiteral("--opis"), QStringLiteral("-platform"), QStringLiteral("--km"), QStringLiteral("1")},
         "-platform",
         "1"},
        {{QStringLiteral("--opis"), QStringLiteral("-reverse"), QStringLiteral("--km"), QStringLiteral("2")},
         "-reverse",
         "2"},
        {{QStringLiteral("--km"), QStringLiteral("3"), QStringLiteral("--opis"),
          QStringLiteral("-qwindowgeometry"), QStringLiteral("--cel"), QStringLiteral("-style")},
         "-qwindowgeometry",
         "3"},
    };
    for (const Case& c : cases) {
        const CliRun r = w.run(QStringLiteral("trasa-dodaj"),
                               QStringList{QStringLiteral("--pojazd"), QStringLiteral("WA 1"),
                                           QStringLiteral("--data"), QStringLiteral("2019.03.02")} +
                                   c.args);
        ASSERT_EQ(r.exitCode, 0) << c.opis << ": " << r.err.toStdString();
        // The output is a header row and one row for the new trip. Columns are found by header
        // name, not by position.
        const QList<QStringList> lines = dromak::testing::tsv(r.out);
        ASSERT_EQ(lines.size(), 2) << r.out.toStdString();
        EXPECT_EQ(lines[1].value(lines[0].indexOf(QStringLiteral("OPIS1"))), QString::fromUtf8(c.opis));
        EXPECT_EQ(lines[1].value(lines[0].indexOf(QStringLiteral("LKM"))), QString::fromUtf8(c.km));
    }
    // Exactly three trips are stored, one per case, so no argument was swallowed or rejected.
    EXPECT_EQ(dromak::testing::recordCount(w.yearTable(QStringLiteral("TRASA"))), 3);
}

} // namespace
