// The summary as a text table and the registers as PDF documents, from the command line.

#include "cli_runner.h"
#include "core/app/utils.h"
#include "core/store/store_session.h"
#include "core/store/table.h"
#include "support/register_fixtures.h"

#include <QFile>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace dromak;
using dromak::testing::CliRun;
using dromak::testing::CliWorkDir;
using dromak::testing::runCli;
using dromak::testing::stored;
using dromak::testing::YearWriter;

namespace {

// The bytes a command wrote on standard output, as they came.
struct RawRun {
    // -1 stays here when the process does not finish within runRaw's timeout.
    int exitCode = -1;
    QByteArray out;
    QString err;
};

// Runs dromak-cli on the work directory for year 2019, with standard input on the null device so
// the command can never wait for input. Standard output is kept as raw bytes, so the tests can
// check its encoding and line endings.
RawRun runRaw(const CliWorkDir& w, const QString& command, const QStringList& args)
{
    QProcess p;
    p.setStandardInputFile(QProcess::nullDevice());
    p.start(QStringLiteral(DROMAK_TEST_BIN_DIR "/dromak-cli"),
            QStringList{command, QStringLiteral("--dir"), w.path(), QStringLiteral("--rok"), QStringLiteral("2019")} + args);
    RawRun r;
    // After 60 seconds without finishing, the partly filled RawRun is returned with exit code -1.
    if (!p.waitForFinished(60000)) return r;
    r.exitCode = p.exitCode();
    r.out = p.readAllStandardOutput();
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    // An unreadable or missing file gives "<missing>", so a comparison fails with visible text
    // instead of matching an empty file.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// The pages of a PDF as pdftotext lays them out.
QStringList pdfPages(const QString& pdf)
{
    QProcess p;
    // pdftotext writes the laid-out text to standard output ("-"), and a form feed separates the
    // pages.
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    if (!p.waitForFinished(60000)) return {};
    QStringList pages = QString::fromUtf8(p.readAllStandardOutput()).split(u'\f');
    // The text after the final form feed is empty, so it is dropped. "a\fb\f" splits into "a",
    // "b", "" and gives two pages.
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty()) pages.removeLast();
    return pages;
}

QList<int> pageNumbers(const QString& pdf)
{
    // A page without a "Strona:" number gives an empty capture, and toInt turns that into 0.
    static const QRegularExpression re(QStringLiteral("Strona:\\s+(\\d+)"));
    QList<int> numbers;
    for (const QString& page : pdfPages(pdf)) numbers << re.match(page).captured(1).toInt();
    return numbers;
}

QStringList printArgs(const QString& kind, const QString& pnr, const QString& month, const QString& pdf,
                      const QStringList& more = {})
{
    // The document kind comes first, then vehicle, month and the PDF path, followed by any extra
    // options.
    return QStringList{kind, QStringLiteral("--pojazd"), pnr, QStringLiteral("--miesiac"), month, QStringLiteral("--pdf"), pdf} +
           more;
}

class CliPrintouts : public ::testing::Test {
protected:
    void SetUp() override
    {
        // WA 1 gets nine March trips, one April trip and a March cost of 123.45. KR 2/B gets a
        // single March trip.
        YearWriter y(w.path());
        gauto = y.vehicle(QStringLiteral("WA 1"));
        // Nine trips in March fill two pages, one in April fits on one.
        for (int lp = 1; lp <= 9; ++lp) y.trip(gauto, lp, QStringLiteral("03"), QStringLiteral("2019.03.%1").arg(lp, 2, 10, QLatin1Char('0')));
        y.trip(gauto, 10, QStringLiteral("04"), QStringLiteral("2019.04.01"));
        y.cost(gauto, 1, QStringLiteral("03"), QStringLiteral("2019.03.05"), 123.45);
        second = y.vehicle(QStringLiteral("KR 2/B"), 900);
        y.trip(second, 1, QStringLiteral("03"), QStringLiteral("2019.03.02"));
    }
    void postYear() const
    {
        // Posts March for every vehicle without closing it. The printing tests need the summary
        // rows this creates.
        const CliRun r = w.run(QStringLiteral("ksieguj"), {QStringLiteral("--wszystkie"), QStringLiteral("--miesiac"),
                                                          QStringLiteral("03")});
        // An ASSERT in a helper returns only from the helper; the test that called it keeps
        // running.
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    }
    CliWorkDir w;
    // Output files go here, and the directory is removed with the fixture.
    QTemporaryDir out;
    qint64 gauto = 0;
    qint64 second = 0;
};

TEST_F(CliPrintouts, SummaryIsTheEnginesTextTableInWindows1250OrUtf8)
{
    postYear();
    const QStringList vehicle{QStringLiteral("--pojazd"), QStringLiteral("WA 1")};
    const RawRun cp = runRaw(w, QStringLiteral("zestawienie"), vehicle);
    ASSERT_EQ(cp.exitCode, 0) << cp.err.toStdString();
    const QList<QByteArray> lines = cp.out.split('\n');
    ASSERT_GE(lines.size(), 20);
    // Every line ends in CRLF. The last element of the split is what follows the final '\n', so it
    // is skipped.
    for (const QByteArray& l : lines.mid(0, lines.size() - 1)) EXPECT_TRUE(l.endsWith('\r')) << l.toStdString();
    // The system header's two lines are left empty on this destination.
    EXPECT_EQ(lines[0], QByteArray("\r"));
    EXPECT_EQ(lines[1], QByteArray("\r"));
    // Rule, group titles, titles, dashes: every frame line 133 characters, one byte each.
    for (int i = 2; i <= 5; ++i) EXPECT_EQ(lines[i].size(), 133 + 1) << lines[i].toStdString();
    EXPECT_TRUE(lines[2].startsWith(QByteArray(133, '=')));
    // These expected texts are written as single-byte escapes, so the checks pass only for the
    // single-byte encoding, not for UTF-8.
    EXPECT_TRUE(lines[3].contains(QByteArray("Ilo\x9c\xe6 przejechanych")));
    EXPECT_TRUE(lines[6].startsWith(QByteArray("|Stycze\xf1")));
    EXPECT_TRUE(cp.out.contains(QByteArray("|Marzec          |           90|")));
    EXPECT_TRUE(cp.out.endsWith(QByteArray("Tervalo - Koniec wydruku: Zestawienie z Ewidencji Pojazdu :WA 1 W\xb3"
                                           "a\x9c" "ciciel WA 1\r\n")))
        << cp.out.right(80).toStdString();

    const RawRun utf = runRaw(w, QStringLiteral("zestawienie"), vehicle + QStringList{QStringLiteral("--utf8")});
    ASSERT_EQ(utf.exitCode, 0);
    // The --utf8 output must be exactly the default output decoded with zCp1250 and encoded as
    // UTF-8.
    EXPECT_EQ(utf.out, zCp1250(cp.out).toUtf8());
    EXPECT_TRUE(QString::fromUtf8(utf.out).contains(QStringLiteral("|Styczeń         |")));

    const QString file = out.filePath(QStringLiteral("z.txt"));
    // With --plik the same bytes go to the file and standard output stays empty.
    const RawRun toFile = runRaw(w, QStringLiteral("zestawienie"), vehicle + QStringList{QStringLiteral("--plik"), file});
    EXPECT_EQ(toFile.exitCode, 0) << toFile.err.toStdString();
    EXPECT_TRUE(toFile.out.isEmpty());
    EXPECT_EQ(fileBytes(file), cp.out);
}

TEST_F(CliPrintouts, PageNumbersContinueFromMonthToMonthAndAreStored)
{
    postYear();
    const QString march = out.filePath(QStringLiteral("03.pdf"));
    const CliRun m3 = w.run(QStringLiteral("drukuj"), printArgs(QStringLiteral("ewidencja"), QStringLiteral("WA 1"),
                                                               QStringLiteral("3"), march));
    ASSERT_EQ(m3.exitCode, 0) << m3.err.toStdString();
    // The QList is wrapped in parentheses because its comma would otherwise split the macro's
    // arguments.
    EXPECT_EQ(pageNumbers(march), (QList<int>{1, 2}));
    EXPECT_TRUE(pdfPages(march).value(0).contains(QStringLiteral("Trasa 1")));
    // ILSTR keeps the last page number printed for the month. Here it is March's 2, and April
    // starts from it.
    EXPECT_EQ(stored(w, gauto, QStringLiteral("03"), QStringLiteral("ILSTR")), QStringLiteral("2"));

    const QString april = out.filePath(QStringLiteral("04.pdf"));
    const CliRun m4 = w.run(QStringLiteral("drukuj"), printArgs(QStringLiteral("ewidencja"), QStringLiteral("WA 1"),
                                                               QStringLiteral("04"), april));
    ASSERT_EQ(m4.exitCode, 0) << m4.err.toStdString();
    // April's single page continues from March's stored 2 and is numbered 3. ILSTR then becomes 3.
    EXPECT_EQ(pageNumbers(april), QList<int>{3});
    EXPECT_EQ(stored(w, gauto, QStringLiteral("04"), QStringLiteral("ILSTR")), QStringLiteral("3"));
    EXPECT_TRUE(m4.err.contains(QStringLiteral("numery 3–3"))) << m4.err.toStdString();

    // A first page given by the user, and the cost statement numbered on its own.
    const CliRun given = w.run(QStringLiteral("drukuj"), printArgs(QStringLiteral("ewidencja"), QStringLiteral("WA 1"),
                                                                  QStringLiteral("04"), april,
                                                                  {QStringLiteral("--od-strony"), QStringLiteral("10")}));
    ASSERT_EQ(given.exitCode, 0) << given.err.toStdString();
    // --od-strony overrides the continued numbering, and the stored number follows it.
    EXPECT_EQ(pageNumbers(april), QList<int>{10});
    EXPECT_EQ(stored(w, gauto, QStringLiteral("04"), QStringLiteral("ILSTR")), QStringLiteral("10"));
    const QString costs = out.filePath(QStringLiteral("k.pdf"));
    const CliRun k = w.run(QStringLiteral("drukuj"), printArgs(QStringLiteral("koszty"), QStringLiteral("WA 1"),
                                                              QStringLiteral("03"), costs));
    ASSERT_EQ(k.exitCode, 0) << k.err.toStdString();
    // The cost statement starts at 1 and is stored in ILSTR2, so March's ILSTR keeps its 2.
    EXPECT_EQ(pageNumbers(costs), QList<int>{1});
    EXPECT_TRUE(pdfPages(costs).value(0).contains(QStringLiteral("123,45")));
    EXPECT_EQ(stored(w, gauto, QStringLiteral("03"), QStringLiteral("ILSTR2")), QStringLiteral("1"));
    EXPECT_EQ(stored(w, gauto, QStringLiteral("03"), QStringLiteral("ILSTR")), QStringLiteral("2"));
}

TEST_F(CliPrintouts, EveryVehicleGetsItsOwnFileNamedAfterItsRegistrationNumber)
{
    postYear();
    // For --wszystkie the given PDF name becomes a base: each file gets "_" and the registration
    // number without spaces or '/', so "KR 2/B" gives "marzec_KR2B.pdf". The base name itself is
    // never written.
    const CliRun r = w.run(QStringLiteral("drukuj"),
                           {QStringLiteral("ewidencja"), QStringLiteral("--wszystkie"), QStringLiteral("--miesiac"),
                            QStringLiteral("03"), QStringLiteral("--pdf"), out.filePath(QStringLiteral("marzec.pdf"))});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(pageNumbers(out.filePath(QStringLiteral("marzec_WA1.pdf"))), (QList<int>{1, 2}));
    EXPECT_EQ(pageNumbers(out.filePath(QStringLiteral("marzec_KR2B.pdf"))), QList<int>{1});
    EXPECT_FALSE(QFileInfo::exists(out.filePath(QStringLiteral("marzec.pdf"))));
    // Each vehicle is numbered on its own: KR 2/B's one page is stored as 1.
    EXPECT_EQ(stored(w, second, QStringLiteral("03"), QStringLiteral("ILSTR")), QStringLiteral("1"));
    // Help needs no work directory, so runCli is called without one.
    const CliRun help = runCli({QStringLiteral("drukuj"), QStringLiteral("--help")});
    EXPECT_TRUE(help.out.contains(QStringLiteral("marzec_WA12345.pdf"))) << help.out.toStdString();
    EXPECT_TRUE(help.out.contains(QStringLiteral("drukuj ewidencja|koszty|strona-tytulowa --pojazd PNR|--wszystkie")));
}

TEST_F(CliPrintouts, TitlePageOfAVehicleStoresNoPageNumber)
{
    postYear();
    const QString pdf = out.filePath(QStringLiteral("tytul.pdf"));
    const CliRun r = w.run(QStringLiteral("drukuj"), printArgs(QStringLiteral("strona-tytulowa"), QStringLiteral("WA 1"),
                                                              QStringLiteral("03"), pdf));
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // A title page neither stores a page number nor warns that one was not stored.
    EXPECT_FALSE(r.err.contains(QStringLiteral("Numer ostatniej strony"))) << r.err.toStdString();
    const QStringList pages = pdfPages(pdf);
    ASSERT_EQ(pages.size(), 1);
    EXPECT_TRUE(pages[0].contains(QStringLiteral("EWIDENCJA PRZEBIEGU POJAZDU")));
    EXPECT_TRUE(pages[0].contains(QStringLiteral("WA 1")));
    EXPECT_EQ(stored(w, gauto, QStringLiteral("03"), QStringLiteral("ILSTR")), QString());
}

TEST_F(CliPrintouts, BadInputIsRefusedAndChangesNothing)
{
    postYear();
    const QString pdf = out.filePath(QStringLiteral("r.pdf"));
    const QString ew = QStringLiteral("ewidencja");
    const QString wa = QStringLiteral("WA 1");
    struct Case {
        const char* name;
        QString command;
        QStringList args;
        const char* says;
    };
    // The cases cover unknown vehicles, month 13, first page 0, output paths inside the missing
    // subdirectory "nie", and a vehicle whose summary rows are removed below. Each must exit 1
    // with no output and no change.
    const QList<Case> cases{
        {"unknown vehicle (post)", QStringLiteral("ksieguj"), {QStringLiteral("--pojazd"), QStringLiteral("XX 9"), QStringLiteral("--miesiac"), QStringLiteral("03")},
         "Nieznany pojazd: XX 9"},
        {"unknown vehicle (unpost)", QStringLiteral("odksieguj"), {QStringLiteral("--pojazd"), QStringLiteral("XX 9"), QStringLiteral("--miesiac"), QStringLiteral("03")},
         "Nieznany pojazd: XX 9"},
        {"unknown vehicle (summary)", QStringLiteral("zestawienie"), {QStringLiteral("--pojazd"), QStringLiteral("XX 9")}, "Nieznany pojazd: XX 9"},
        {"unknown vehicle (print)", QStringLiteral("drukuj"), printArgs(ew, QStringLiteral("XX 9"), QStringLiteral("03"), pdf), "Nieznany pojazd: XX 9"},
        {"month 13 (post)", QStringLiteral("ksieguj"), {QStringLiteral("--wszystkie"), QStringLiteral("--miesiac"), QStringLiteral("13"), QStringLiteral("--zamknij")},
         "Błędny miesiąc: 13"},
        {"month 13 (unpost)", QStringLiteral("odksieguj"), {QStringLiteral("--pojazd"), wa, QStringLiteral("--miesiac"), QStringLiteral("13")}, "Błędny miesiąc: 13"},
        {"month 13 (print)", QStringLiteral("drukuj"), printArgs(ew, wa, QStringLiteral("13"), pdf), "Błędny miesiąc: 13"},
        {"first page 0", QStringLiteral("drukuj"), printArgs(ew, wa, QStringLiteral("03"), pdf, {QStringLiteral("--od-strony"), QStringLiteral("0")}),
         "Błędny numer pierwszej strony: 0"},
        {"unwritable PDF", QStringLiteral("drukuj"), printArgs(ew, wa, QStringLiteral("03"), out.filePath(QStringLiteral("nie/r.pdf"))),
         "Nie można zapisać pliku"},
        {"unwritable summary", QStringLiteral("zestawienie"), {QStringLiteral("--pojazd"), wa, QStringLiteral("--plik"), out.filePath(QStringLiteral("nie/z.txt"))},
         "nie istnieje"},
        {"summary never posted", QStringLiteral("zestawienie"), {QStringLiteral("--pojazd"), QStringLiteral("KR 2/B")}, "nie był księgowany"},
    };
    // The second vehicle loses its summary rows, so that one case finds none.
    {
        StoreSession s;
        Table suma(s, QStringLiteral("SUMA"));
        suma.setFileName(w.yearTable(QStringLiteral("SUMA")));
        suma.open();
        while (suma.locate(QStringLiteral("GAUTO"), Value{second}, false)) suma.remove();
    }
    const auto before = w.snapshot();
    for (const Case& c : cases) {
        const CliRun r = w.run(c.command, c.args);
        EXPECT_EQ(r.exitCode, 1) << c.name << ": " << r.err.toStdString();
        EXPECT_TRUE(r.out.isEmpty()) << c.name;
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.says))) << c.name << ": " << r.err.toStdString();
    }
    // Besides leaving the year's files as they were, no refused command left a file in the output
    // directory.
    EXPECT_EQ(w.snapshot(), before);
    EXPECT_TRUE(QDir(out.path()).isEmpty());

    const CliRun unknownDocument = w.run(QStringLiteral("drukuj"), printArgs(QStringLiteral("umowa"), wa, QStringLiteral("03"), pdf));
    // An unknown document kind is an argument error, with exit 2 and the list of valid kinds.
    EXPECT_EQ(unknownDocument.exitCode, 2);
    EXPECT_TRUE(unknownDocument.err.contains(QStringLiteral("nieznany dokument umowa (do wyboru: ewidencja|koszty|strona-tytulowa)")));

    // Without a summary row the document is written all the same; only its last page is not kept.
    const CliRun unposted = w.run(QStringLiteral("drukuj"), printArgs(ew, QStringLiteral("KR 2/B"), QStringLiteral("03"), pdf));
    EXPECT_EQ(unposted.exitCode, 0) << unposted.err.toStdString();
    EXPECT_TRUE(unposted.err.contains(QStringLiteral("UWAGA: Numer ostatniej strony pojazdu KR 2/B nie został zapisany")))
        << unposted.err.toStdString();
    EXPECT_EQ(pageNumbers(pdf), QList<int>{1});
}

} // namespace
