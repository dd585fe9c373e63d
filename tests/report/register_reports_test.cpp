/*
 * Prints registers end to end from a data directory filled by RegisterData: DrukujRejestrDoPdf
 * reads the store, writes a PDF and stores the last page number in the month's summary row, and
 * the tests read the PDF's text back through pdftotext. print wraps that call, while row and
 * pageNumber pick lines and page numbers out of a page's text. The trip register's numbering
 * continues from the previous month's ILSTR and the cost statement's from ILSTR2, and year totals
 * add the previous month's carried PKMN, PWN or KEN.
 */
#include "core/app/data_module.h"
#include "core/store/table.h"
#include "report/pdf_tools.h"
#include "report/register_fixture.h"
#include "report/register_printout.h"
#include "report/register_reports.h"
#include "support/qt_printers.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace dromak;
using namespace dromak::report;
using dromak::testing::linesWith;
using dromak::testing::pdfPages;
using dromak::testing::RegisterData;

namespace {

// Print date passed to every printout; it shows as 2019-03-05 after "Data wydruku:".
const QDate kToday(2019, 3, 5);

// Keeps a copy of the file where DROMAK_REPORT_OUT points, to look at it by hand.
void keep(const QString& pdf, const QString& name)
{
    const QString out = qEnvironmentVariable("DROMAK_REPORT_OUT");
    if (out.isEmpty()) return;
    QDir().mkpath(out);
    // QFile::copy does not overwrite, so any older copy is removed first.
    QFile::remove(out + u'/' + name);
    QFile::copy(pdf, out + u'/' + name);
}

struct Printed {
    WynikWydruku result;
    QStringList pages;
};

Printed print(RegisterData& d, RodzajRejestru kind, const QString& month,
              std::optional<int> first = std::nullopt, const QString& keepAs = {})
{
    TDANE& dane = d.dir.dane();
    QTemporaryDir tmp;
    // The temporary directory goes away when print returns, so the pages are read into memory
    // before that.
    const QString pdf = tmp.filePath(QStringLiteral("r.pdf"));
    Printed p;
    p.result = DrukujRejestrDoPdf(dane.context().state, d.dir.port, kind, d.gauto, month, pdf,
                                  QStringLiteral("Dromak 2019"), kToday, first);
    // Pages are read only after a successful print; otherwise pages stays empty and result.blad
    // holds the message.
    if (p.result.ok) p.pages = pdfPages(pdf);
    if (!keepAs.isEmpty() && p.result.ok) keep(pdf, keepAs);
    return p;
}

// The line of the page holding the caption, spaces squeezed; empty when there is none.
QString row(const QString& page, const QString& caption)
{
    // value(0) gives an empty string when no line holds the caption; with several lines only the
    // first counts.
    return linesWith(page, caption).value(0);
}

// The number printed after "Strona:", 0 when there is none.
int pageNumber(const QString& page)
{
    static const QRegularExpression re(QStringLiteral("Strona:\\s+(\\d+)"));
    // Without a match the capture is empty and toInt gives 0.
    return re.match(page).captured(1).toInt();
}

} // namespace

TEST(TripRegister, ContinuesNumberingAndYearTotalsFromTheMonthBefore)
{
    RegisterData d;
    d.summary(2, {{QStringLiteral("PKMN"), 1234.5},
                  {QStringLiteral("PWN"), 1000.0},
                  {QStringLiteral("KEN"), 77.0},
                  {QStringLiteral("ILSTR"), 7},
                  {QStringLiteral("ILSTR2"), 3}});
    // Nine trips: eight fill the first landscape page, the ninth and the month total go on the second.
    d.trips(QStringLiteral("03"), 1, 8, 10);
    d.trip(9, QStringLiteral("03"), QStringLiteral("Warszawa - Radom"), QStringLiteral("Radom - Warszawa"),
           QStringLiteral("Spotkanie z klientem"), QStringLiteral("bez uwag"), 100);
    // April's two trips of the default 100 km must not reach March's pages or totals.
    d.trips(QStringLiteral("04"), 10, 2); // another month's trips stay out
    const Printed p =
        print(d, RodzajRejestru::Ewidencja, QStringLiteral("03"), std::nullopt, QStringLiteral("trasy.pdf"));
    ASSERT_TRUE(p.result.ok) << p.result.blad.toStdString();
    ASSERT_EQ(p.pages.size(), 2);
    EXPECT_EQ(p.result.pierwszaStrona, 8);
    EXPECT_EQ(p.result.ostatniaStrona, 9);
    EXPECT_TRUE(p.result.zapisano);

    const QString& first = p.pages[0];
    EXPECT_EQ(pageNumber(first), 8);
    EXPECT_TRUE(
        row(first, QStringLiteral("Data wydruku:")).endsWith(QStringLiteral("Data wydruku:  2019-03-05")));
    EXPECT_FALSE(row(first, QStringLiteral("Dromak 2019")).isEmpty());
    EXPECT_FALSE(row(first, QStringLiteral("Miesiąc 03 2019")).isEmpty());
    EXPECT_FALSE(row(first, QStringLiteral("EWIDENCJA PRZEBIEGU POJAZDU")).isEmpty());
    EXPECT_TRUE(
        row(first, QStringLiteral("Samochód :")).contains(QStringLiteral("WX 12345  Właściciel WX 12345")));
    for (const char* heading :
         {"Numer", "kolejny", "wpisu", "Data", "wyjazdu", "Opis trasy wyjazdu", "(skąd-dokąd)", "Cel wyjazdu",
          "Liczba faktycznie", "przejechanych", "kilometrów", "Stawka za 1 km", "przebiegu", "Wartość",
          "(kol.5 x kol.6)", "Podpis", "pracodawcy", "Uwagi"})
        EXPECT_FALSE(row(first, QString::fromUtf8(heading)).isEmpty()) << heading;
    // The trip register's nine column numbers print on one line.
    EXPECT_EQ(row(first, QStringLiteral("1  2  3")), QStringLiteral("1  2  3  4  5  6  7  8  9"));
    // The number and the date sit lower in the row than the texts beside them.
    EXPECT_EQ(row(first, QStringLiteral("Trasa 1 ")), QStringLiteral("Trasa 1  Cel 1  10  0,8358  8,36"));
    EXPECT_EQ(row(first, QStringLiteral("2019.03.01")), QStringLiteral("1  2019.03.01"));
    // The ninth trip did not fit on page 8.
    EXPECT_TRUE(row(first, QStringLiteral("Trasa 9")).isEmpty());
    // 80 km and 66,88 zł on the page; the year adds February's 1 234,50 km and 1 000,00 zł.
    EXPECT_EQ(row(first, QStringLiteral("Razem strona")), QStringLiteral("Razem strona  80,00  66,88"));
    // Year totals use a dot and space grouping: 1 234,50 + 80 = 1 314.50 km and 1 000 + 66,88 = 1
    // 066.88.
    EXPECT_EQ(row(first, QStringLiteral("Razem od początku roku")),
              QStringLiteral("Razem od początku roku  1 314.50  1 066.88"));
    // The month total waits for the last page.
    EXPECT_TRUE(row(first, QStringLiteral("Razem miesiąc")).isEmpty());

    const QString& second = p.pages[1];
    EXPECT_EQ(pageNumber(second), 9);
    EXPECT_EQ(row(second, QStringLiteral("Warszawa")),
              QStringLiteral("Warszawa - Radom  Spotkanie z klientem  100  0,8358  83,58  bez uwag"));
    EXPECT_EQ(row(second, QStringLiteral("2019.03.15")), QStringLiteral("9  2019.03.15"));
    // The trip's OPIS2 prints on a line of its own below the first.
    EXPECT_EQ(row(second, QStringLiteral("Radom - Warszawa")), QStringLiteral("Radom - Warszawa"));
    EXPECT_EQ(row(second, QStringLiteral("Razem strona")), QStringLiteral("Razem strona  100,00  83,58"));
    // Both pages together: 80 + 100 = 180 km and 66,88 + 83,58 = 150,46.
    EXPECT_EQ(row(second, QStringLiteral("Razem miesiąc")), QStringLiteral("Razem miesiąc  180,00  150,46"));
    // 1 234,50 + 180 = 1 414.50 km and 1 000 + 150,46 = 1 150.46.
    EXPECT_EQ(row(second, QStringLiteral("Razem od początku roku")),
              QStringLiteral("Razem od początku roku  1 414.50  1 150.46"));

    // The last page number goes into March's ILSTR; the cost statement's ILSTR2 stays as it was.
    EXPECT_EQ(d.summaryField(3, QStringLiteral("ILSTR")), QStringLiteral("9"));
    // March's row exists from the constructor, so the untouched ILSTR2 reads as an empty string
    // rather than "<brak>".
    EXPECT_EQ(d.summaryField(3, QStringLiteral("ILSTR2")), QString());
    EXPECT_EQ(d.summaryField(2, QStringLiteral("ILSTR")), QStringLiteral("7"));
    EXPECT_TRUE(d.dir.port.log().isEmpty());
}

TEST(TripRegister, JanuaryAndAChosenFirstPage)
{
    RegisterData d;
    // One January trip of 100 km: 100 × 0.8358 = 83.58.
    d.trip(1, QStringLiteral("01"), QStringLiteral("A - B"), {}, QStringLiteral("C"), {}, 100);
    // January carries nothing and starts at page 1.
    Printed p = print(d, RodzajRejestru::Ewidencja, QStringLiteral("01"));
    ASSERT_TRUE(p.result.ok);
    ASSERT_EQ(p.pages.size(), 1);
    EXPECT_EQ(pageNumber(p.pages[0]), 1);
    EXPECT_EQ(row(p.pages[0], QStringLiteral("Razem strona")), QStringLiteral("Razem strona  100,00  83,58"));
    EXPECT_EQ(row(p.pages[0], QStringLiteral("Razem od początku roku")),
              QStringLiteral("Razem od początku roku  100.00  83.58"));
    // January's only page, 1, is stored as its ILSTR.
    EXPECT_EQ(d.summaryField(1, QStringLiteral("ILSTR")), QStringLiteral("1"));

    // The user starts the numbering at 20.
    d.summary(1, {{QStringLiteral("ILSTR"), 5}});
    // Twelve trips of 1 km: eight on page 20, four and the month total on page 21.
    d.trips(QStringLiteral("02"), 2, 12, 1);
    p = print(d, RodzajRejestru::Ewidencja, QStringLiteral("02"), 20);
    ASSERT_TRUE(p.result.ok);
    ASSERT_EQ(p.pages.size(), 2);
    EXPECT_EQ(pageNumber(p.pages[0]), 20);
    EXPECT_EQ(pageNumber(p.pages[1]), 21);
    EXPECT_EQ(d.summaryField(2, QStringLiteral("ILSTR")), QStringLiteral("21"));
}

TEST(CostStatement, UsesItsOwnPageNumbersAndCarriedCosts)
{
    RegisterData d;
    d.summary(2, {{QStringLiteral("PKMN"), 1234.5},
                  {QStringLiteral("KEN"), 1500.0},
                  {QStringLiteral("ILSTR"), 7},
                  {QStringLiteral("ILSTR2"), 3}});
    // March's own ILSTR 9 must come through the cost printout unchanged.
    d.summary(3, {{QStringLiteral("ILSTR"), 9}});
    d.cost(1, QStringLiteral("03"), QStringLiteral("FV 12/03/2019"), QStringLiteral("Paliwo"), 250.5);
    d.cost(2, QStringLiteral("03"), QStringLiteral("Par. 77"), QStringLiteral("Myjnia"), 30);
    const Printed p =
        print(d, RodzajRejestru::Koszty, QStringLiteral("03"), std::nullopt, QStringLiteral("koszty.pdf"));
    ASSERT_TRUE(p.result.ok) << p.result.blad.toStdString();
    ASSERT_EQ(p.pages.size(), 1);
    const QString& page = p.pages[0];
    // February's ILSTR2 3 starts the statement at 4, regardless of ILSTR 7.
    EXPECT_EQ(pageNumber(page), 4);
    EXPECT_FALSE(
        row(page, QStringLiteral("ZESTAWIENIE KOSZTÓW EKSPLOATACJI POJAZDU SAMOCHODOWEGO")).isEmpty());
    EXPECT_FALSE(row(page, QStringLiteral("PONIESIONE KOSZTY EKSPLOATACJI POJAZDU SAMOCHODOWEGO")).isEmpty());
    EXPECT_FALSE(row(page, QStringLiteral("Dokument zakupu")).isEmpty());
    EXPECT_FALSE(row(page, QStringLiteral("poniesionego wydatku")).isEmpty());
    // The cost statement has five numbered columns.
    EXPECT_EQ(row(page, QStringLiteral("1  2  3")), QStringLiteral("1  2  3  4  5"));
    EXPECT_EQ(row(page, QStringLiteral("Paliwo")),
              QStringLiteral("1  FV 12/03/2019  2019.03.10  Paliwo  250,50"));
    EXPECT_EQ(row(page, QStringLiteral("Razem strona")), QStringLiteral("Razem strona  280,50"));
    // 250,50 + 30 = 280,50, all on one page, so page and month totals agree.
    EXPECT_EQ(row(page, QStringLiteral("Razem miesiąc")), QStringLiteral("Razem miesiąc  280,50"));
    // The carried KEN of 1 500 plus 280,50 gives 1 780.50.
    EXPECT_EQ(row(page, QStringLiteral("Razem od początku roku")),
              QStringLiteral("Razem od początku roku  1 780.50"));
    EXPECT_EQ(d.summaryField(3, QStringLiteral("ILSTR2")), QStringLiteral("4"));
    EXPECT_EQ(d.summaryField(3, QStringLiteral("ILSTR")), QStringLiteral("9"));
}

TEST(RegisterPrintout, MonthWithoutEntriesOrSummaryRows)
{
    // With no summary rows nothing is carried, numbering starts at 1 and no row exists to take a
    // page number.
    RegisterData d(QList<int>{}); // no summary rows at all
    for (RodzajRejestru kind : {RodzajRejestru::Ewidencja, RodzajRejestru::Koszty}) {
        const Printed p = print(d, kind, QStringLiteral("05"), std::nullopt,
                                kind == RodzajRejestru::Ewidencja ? QStringLiteral("pusta.pdf") : QString());
        ASSERT_TRUE(p.result.ok);
        ASSERT_EQ(p.pages.size(), 1);
        EXPECT_EQ(pageNumber(p.pages[0]), 1);
        const QString zero =
            kind == RodzajRejestru::Ewidencja ? QStringLiteral("  0,00  0,00") : QStringLiteral("  0,00");
        const QString zeroYear =
            kind == RodzajRejestru::Ewidencja ? QStringLiteral("  0.00  0.00") : QStringLiteral("  0.00");
        EXPECT_EQ(row(p.pages[0], QStringLiteral("Razem miesiąc")), QStringLiteral("Razem miesiąc") + zero);
        EXPECT_EQ(row(p.pages[0], QStringLiteral("Razem strona")), QStringLiteral("Razem strona") + zero);
        EXPECT_EQ(row(p.pages[0], QStringLiteral("Razem od początku roku")),
                  QStringLiteral("Razem od początku roku") + zeroYear);
        // zapisano stays false because no page number could be stored.
        EXPECT_FALSE(p.result.zapisano);
    }
    EXPECT_EQ(d.summaryField(5, QStringLiteral("ILSTR")), QStringLiteral("<brak>"));
    EXPECT_TRUE(d.dir.port.log().isEmpty());
}

TEST(RegisterPrintout, RefusesWhatCannotBePrinted)
{
    RegisterData d;
    TDANE& dane = d.dir.dane();
    QTemporaryDir tmp;
    const QString pdf = tmp.filePath(QStringLiteral("r.pdf"));
    auto run = [&](qint64 gauto, const QString& month, const QString& path) {
        return DrukujRejestrDoPdf(dane.context().state, d.dir.port, RodzajRejestru::Ewidencja, gauto, month,
                                  path, QStringLiteral("Dromak"), kToday);
    };
    // A vehicle number 100 past the only one is absent and is named in the message.
    WynikWydruku w = run(d.gauto + 100, QStringLiteral("03"), pdf);
    EXPECT_FALSE(w.ok);
    EXPECT_EQ(w.blad, QStringLiteral("Brak pojazdu o numerze %1.").arg(d.gauto + 100));
    // Months must be two digits from 01 to 12; a single "3" is refused too.
    for (const char* month : {"13", "00", "3", "ab"}) {
        w = run(d.gauto, QString::fromLatin1(month), pdf);
        EXPECT_FALSE(w.ok) << month;
        EXPECT_EQ(w.blad, QStringLiteral("Miesiąc wydruku musi być liczbą od 01 do 12.")) << month;
    }
    // None of the refused calls created the file.
    EXPECT_FALSE(QFile::exists(pdf));
    // A file that cannot be written stores no page number.
    d.trips(QStringLiteral("03"), 1, 1);
    // The directory brak is never made inside tmp, so the file cannot be written.
    w = run(d.gauto, QStringLiteral("03"), tmp.filePath(QStringLiteral("brak/r.pdf")));
    EXPECT_FALSE(w.ok);
    EXPECT_TRUE(w.blad.startsWith(QStringLiteral("Nie można zapisać pliku ")));
    // March's ILSTR stays empty after the failed write.
    EXPECT_EQ(d.summaryField(3, QStringLiteral("ILSTR")), QString());
}
