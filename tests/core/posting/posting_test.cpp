/*
 * Runs posting (ksiegowanie::KBClick and OMClick) over a year written by YearWriter for one
 * vehicle, WA 1, and checks the twelve monthly rows stored in TSUMA. Each test writes its entries
 * first. Then open() builds TDANE, select() picks a month and applies the month filter, and
 * value() and text() reread a row from the file. Besides the sums, the tests cover monthly
 * freezing, unposting, the error report for entries without a valid month, amounts out of range, a
 * year table that did not open, and a summary that cannot be written.
 */
#include "core/app/app_context.h"
#include "core/app/data_module.h"
#include "core/app/month_state.h"
#include "core/posting/posting.h"
#include "core/posting/summary.h"
#include "core/print/text_print.h"
#include "core/store/table.h"
#include "support/data_dir.h"
#include "support/register_fixtures.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace dromak;
using dromak::testing::DataDir;
using dromak::testing::YearWriter;

namespace {

// The posting example: trip values 400, 200, 300, 50 and costs 300, 500, 0, 20 in January to
// April; the trips' value is kilometres times a rate of 1.
class Posting : public ::testing::Test {
protected:
    // Month trip values come to 400, 150 + 50 = 200, 300 and 50. w_ is a second writer, kept for
    // tests that add entries after the data module is open.
    void SetUp() override
    {
        YearWriter w(d.path());
        gauto = w.vehicle(QStringLiteral("WA 1"));
        w.trip(gauto, 1, QStringLiteral("01"), QStringLiteral("2019.01.10"), 400, 1);
        w.trip(gauto, 2, QStringLiteral("02"), QStringLiteral("2019.02.10"), 150, 1);
        w.trip(gauto, 3, QStringLiteral("02"), QStringLiteral("2019.02.11"), 50, 1);
        w.trip(gauto, 4, QStringLiteral("03"), QStringLiteral("2019.03.10"), 300, 1);
        w.trip(gauto, 5, QStringLiteral("04"), QStringLiteral("2019.04.10"), 50, 1);
        w.cost(gauto, 1, QStringLiteral("01"), QStringLiteral("2019.01.12"), 300);
        w.cost(gauto, 2, QStringLiteral("02"), QStringLiteral("2019.02.12"), 500);
        w.cost(gauto, 3, QStringLiteral("04"), QStringLiteral("2019.04.12"), 20);
        w_ = std::make_unique<YearWriter>(d.path());
    }
    // The data module opens only when a test calls this, after any entries it writes first. dane
    // stays null until then, so select(), value() and text() need open() first.
    TDANE& open()
    {
        dane = &d.dane();
        return *dane;
    }
    void select(int month)
    {
        // Months are two-digit strings, so 4 becomes "04". zastosujFiltr then applies that choice
        // to the data module.
        dane->context().state.WybranyMiesiac = QStringLiteral("%1").arg(month, 2, 10, QLatin1Char('0'));
        miesiace::zastosujFiltr(*dane);
    }
    // The vehicle's summary row of a month, read from the file.
    double value(int month, const char* field)
    {
        Table& s = dane->TSUMA;
        // refresh rereads the table, so the values the posting wrote are seen. A missing month
        // records a non-fatal failure.
        s.refresh();
        EXPECT_TRUE(s.locate(QStringLiteral("MC"), Value(QStringLiteral("%1").arg(month, 2, 10, QLatin1Char('0'))), false));
        return s.field(QString::fromLatin1(field)).asDouble();
    }
    QString text(int month, const char* field)
    {
        Table& s = dane->TSUMA;
        s.refresh();
        EXPECT_TRUE(s.locate(QStringLiteral("MC"), Value(QStringLiteral("%1").arg(month, 2, 10, QLatin1Char('0'))), false));
        return s.field(QString::fromLatin1(field)).asString();
    }
    SessionState& state() { return dane->context().state; }

    DataDir d;
    std::unique_ptr<YearWriter> w_;
    qint64 gauto = 0;
    TDANE* dane = nullptr;
};

// One expected summary row: month values, cumulative values and the deducted amounts.
struct Expected {
    int month;
    double PW, KE, PWN, KEN, UPN, UP;
};

} // namespace

TEST_F(Posting, CurrentPostingFillsTwelveRowsWithTheDeductibleCostRule)
{
    open();
    ASSERT_TRUE(ksiegowanie::KBClick(*dane, ksiegowanie::Rodzaj::Biezace));

    EXPECT_EQ(dane->TSUMA.recordCount(), 12);
    // In these rows UPN equals the smaller of PWN and KEN, and UP is its change from the previous
    // month. February: min(600, 800) = 600, UP 600 - 300 = 300. March: min(900, 800) = 800, UP
    // 200. Months after April repeat April's cumulative sums with zero month values.
    const Expected rows[] = {
        {1, 400, 300, 400, 300, 300, 300}, {2, 200, 500, 600, 800, 600, 300},
        {3, 300, 0, 900, 800, 800, 200},   {4, 50, 20, 950, 820, 820, 20},
        {5, 0, 0, 950, 820, 820, 0},       {12, 0, 0, 950, 820, 820, 0},
    };
    for (const auto& e : rows) {
        SCOPED_TRACE(e.month);
        EXPECT_EQ(value(e.month, "PW"), e.PW);
        EXPECT_EQ(value(e.month, "KE"), e.KE);
        EXPECT_EQ(value(e.month, "PWN"), e.PWN);
        EXPECT_EQ(value(e.month, "KEN"), e.KEN);
        EXPECT_EQ(value(e.month, "UPN"), e.UPN);
        EXPECT_EQ(value(e.month, "UP"), e.UP);
    }
    // At a rate of 1, kilometres equal trip values: February is 150 + 50 = 200, and the year by
    // April is 950.
    EXPECT_EQ(value(2, "PKM"), 200);
    EXPECT_EQ(value(4, "PKMN"), 950);
    EXPECT_EQ(text(10, "MCTEXT"), QStringLiteral("Październik"));
    EXPECT_EQ(text(3, "OZN"), QString());
    // A current posting freezes no month, so the last posted month stays 0.
    EXPECT_EQ(state().OstatniZaksiegowany, 0);

    QStringList titles;
    for (const auto& run : d.progress.runs()) titles << run.title;
    EXPECT_EQ(titles, (QStringList{QStringLiteral("Księgowanie trasy"), QStringLiteral("Księgowanie kosztów"),
                                   QStringLiteral("Zapis danych do bazy")}));
    // The trip stage takes one step per trip: five trips give a maximum of 5 and 5 steps.
    EXPECT_EQ(d.progress.runs().at(0).maximum, 5);
    EXPECT_EQ(d.progress.runs().at(0).steps, 5);
    EXPECT_TRUE(d.progress.runs().last().stopped);
    EXPECT_TRUE(dane->context().DRUK().podglad().isEmpty());  // no report without wrong entries
}

TEST_F(Posting, MoneyIsSummedExactly)
{
    // 0.1 + 0.2 in binary floating point is not 0.3; the posted sums must be.
    w_->cost(gauto, 10, QStringLiteral("05"), QStringLiteral("2019.05.01"), 0.1);
    w_->cost(gauto, 11, QStringLiteral("05"), QStringLiteral("2019.05.02"), 0.2);
    // Ten trips of 0.1 each must sum to exactly 1.0 in June.
    for (int i = 0; i < 10; ++i)
        w_->trip(gauto, 20 + i, QStringLiteral("06"), QStringLiteral("2019.06.01"), 0.1, 1);
    open();
    ASSERT_TRUE(ksiegowanie::KBClick(*dane, ksiegowanie::Rodzaj::Biezace));
    // 0.1 + 0.2 is stored as 0.3, and May's cumulative costs as 820 + 0.3 = 820.3, with no binary
    // residue.
    EXPECT_EQ(value(5, "KE"), 0.3);
    EXPECT_EQ(value(5, "KEN"), 820.3);
    EXPECT_EQ(value(6, "PW"), 1.0);
}

TEST_F(Posting, MonthlyPostingFreezesTheMonthAndLaterRunsContinueFromIt)
{
    open();
    select(1);
    // January has to be posted first; February, then the first unposted month, follows.
    ASSERT_TRUE(ksiegowanie::KBClick(*dane, ksiegowanie::Rodzaj::Miesieczne));
    select(2);
    ASSERT_TRUE(ksiegowanie::KBClick(*dane, ksiegowanie::Rodzaj::Miesieczne));
    EXPECT_EQ(state().OstatniZaksiegowany, 2);
    EXPECT_EQ(text(1, "OZN"), QStringLiteral("*"));

    // A posting of a month that is not the first unposted one does nothing.
    select(4);
    // April is refused because March is the first unposted month, and it gets no OZN mark.
    EXPECT_FALSE(ksiegowanie::KBClick(*dane, ksiegowanie::Rodzaj::Miesieczne));
    EXPECT_EQ(text(4, "OZN"), QString());

    // An entry that later lands in January changes neither January nor what follows it.
    w_->trip(gauto, 9, QStringLiteral("01"), QStringLiteral("2019.01.20"), 1000, 1);
    select(3);
    ASSERT_TRUE(ksiegowanie::KBClick(*dane, ksiegowanie::Rodzaj::Miesieczne));
    // January keeps 400, and March keeps cumulative 900 and UP 200, so the later run started from
    // February's stored sums rather than from January's entries.
    EXPECT_EQ(value(1, "PW"), 400);
    EXPECT_EQ(value(3, "PWN"), 900);
    EXPECT_EQ(value(3, "UP"), 200);
    EXPECT_EQ(text(3, "OZN"), QStringLiteral("*"));
    EXPECT_EQ(state().OstatniZaksiegowany, 3);
    EXPECT_EQ(state().KolorMiesiaca[3], MonthColour::MoneyGreen);
    // With March selected and posted, monthly posting of it is no longer offered, while unposting
    // is.
    EXPECT_FALSE(miesiace::ksiegowanieMiesieczne(state()));
    EXPECT_TRUE(miesiace::odksiegowanie(state()));

    // The month state read back from the rows agrees.
    dane->ObliczMiesiace();
    EXPECT_EQ(state().OstatniZaksiegowany, 3);
}

TEST_F(Posting, UnpostingLetsTheNextRunRecomputeTheMonthFromThePreviousStoredSums)
{
    open();
    for (int m = 1; m <= 3; ++m) {
        select(m);
        ASSERT_TRUE(ksiegowanie::KBClick(*dane, ksiegowanie::Rodzaj::Miesieczne));
    }
    // New trips land in March (100) and in February (1000), which stays posted.
    w_->trip(gauto, 9, QStringLiteral("03"), QStringLiteral("2019.03.20"), 100, 1);
    w_->trip(gauto, 10, QStringLiteral("02"), QStringLiteral("2019.02.20"), 1000, 1);  // posted month

    select(2);
    // Only the last posted month, March, can be unposted.
    EXPECT_FALSE(ksiegowanie::OMClick(*dane));  // only the last posted month
    select(3);
    ASSERT_TRUE(ksiegowanie::OMClick(*dane));
    EXPECT_EQ(text(3, "OZN"), QString());
    EXPECT_EQ(value(3, "PW"), 300);  // sums stay until the next run
    EXPECT_EQ(state().OstatniZaksiegowany, 2);
    // The unposted month gets back the colour of an unposted month.
    EXPECT_EQ(state().KolorMiesiaca[3], MonthColour::BtnShadow);

    // The current run rebuilds March from February's stored sums. February stays at PWN 600
    // despite its new 1000 trip. March's PW becomes 300 + 100 = 400 and PWN 600 + 400 = 1000,
    // while UPN stays min(1000, 800) = 800 with UP 200.
    ASSERT_TRUE(ksiegowanie::KBClick(*dane, ksiegowanie::Rodzaj::Biezace));
    EXPECT_EQ(value(2, "PWN"), 600);
    EXPECT_EQ(value(3, "PW"), 400);
    EXPECT_EQ(value(3, "PWN"), 1000);
    EXPECT_EQ(value(3, "UPN"), 800);
    EXPECT_EQ(value(3, "UP"), 200);
}

TEST_F(Posting, EntriesOutsideTheTwelveMonthsAreReportedAndLeftOut)
{
    w_->trip(gauto, 7, QStringLiteral("3"), QStringLiteral("2019.03.15"), 10, 1);   // counted in March
    // Trip 8 has no month, trip 9 month 13 and cost 6 month "x". All three are left out of the
    // sums and listed in the report.
    w_->trip(gauto, 8, QString(), QStringLiteral("2019.03.16"), 10, 1);
    w_->trip(gauto, 9, QStringLiteral("13"), QStringLiteral("2019.03.17"), 10, 1);
    w_->cost(gauto, 6, QStringLiteral("x"), QStringLiteral("2019.03.18"), 10);
    open();
    // SkrotFirmy goes into the report's first line.
    dane->context().state.SkrotFirmy = QStringLiteral("FIRMA");
    dane->context().state.Dzisiaj = QStringLiteral("2019.03.05");
    ASSERT_TRUE(ksiegowanie::KBClick(*dane, ksiegowanie::Rodzaj::Biezace));

    EXPECT_EQ(dane->TSUMA.recordCount(), 12);
    // March gains only entry 7: 300 + 10 = 310. December's KEN stays 820, so cost 6 was not
    // counted.
    EXPECT_EQ(value(3, "PW"), 310);
    EXPECT_EQ(value(12, "KEN"), 820);
    const QStringList lines = dane->context().DRUK().podglad().split(u'\n', Qt::SkipEmptyParts);
    // Two header lines, then one line per rejected entry, trips before costs.
    ASSERT_EQ(lines.size(), 5);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("&GFIRMA")));
    EXPECT_EQ(lines[1], QStringLiteral("&GWydruk : Raport błędów Księgowania"));
    EXPECT_EQ(lines[2], QStringLiteral("Błąd miesiąca ksiegowania dla TRASY. Numer wpisu :8"));
    EXPECT_EQ(lines[3], QStringLiteral("Błąd miesiąca ksiegowania dla TRASY. Numer wpisu :9"));
    EXPECT_EQ(lines[4], QStringLiteral("Błąd miesiąca ksiegowania dla KOSZTÓW. Numer wpisu :6"));
    EXPECT_TRUE(d.progress.runs().last().stopped);
}

TEST_F(Posting, CostsAboveTheTripValueDeductTheTripValue)
{
    // A data directory of its own with vehicle KR 2, apart from the fixture's example year.
    DataDir other;
    YearWriter w(other.path());
    const qint64 g = w.vehicle(QStringLiteral("KR 2"));
    w.trip(g, 1, QStringLiteral("01"), QStringLiteral("2019.01.10"), 100, 1);
    w.trip(g, 2, QStringLiteral("02"), QStringLiteral("2019.02.10"), 70.25, 1);
    w.cost(g, 1, QStringLiteral("01"), QStringLiteral("2019.01.12"), 500);
    w.cost(g, 2, QStringLiteral("02"), QStringLiteral("2019.02.12"), 500);
    TDANE& dn = other.dane();
    ASSERT_TRUE(ksiegowanie::KBClick(dn, ksiegowanie::Rodzaj::Biezace));
    dn.TSUMA.refresh();
    ASSERT_TRUE(dn.TSUMA.locate(QStringLiteral("MC"), Value(QStringLiteral("02")), false));
    // By February costs reach 1000 against trip values of 170.25. UPN is therefore held at 170.25,
    // and UP is 170.25 - 100 = 70.25.
    EXPECT_EQ(dn.TSUMA.field(QStringLiteral("UP")).asDouble(), 70.25);
    EXPECT_EQ(dn.TSUMA.field(QStringLiteral("UPN")).asDouble(), 170.25);
}

TEST_F(Posting, WithoutAVehicleNothingIsComputed)
{
    // A data directory with no vehicle. Clearing the port drops the messages from opening, so only
    // the posting's message is counted.
    DataDir empty;
    TDANE& dn = empty.dane();
    empty.port.clear();
    EXPECT_FALSE(ksiegowanie::KBClick(dn, ksiegowanie::Rodzaj::Biezace));
    ASSERT_EQ(empty.port.texts().size(), 1);
    EXPECT_TRUE(empty.port.texts().first().startsWith(QStringLiteral("Błędny numer automatyczny pojazdu.")));
    // No summary rows are written when the run stops on the vehicle.
    EXPECT_EQ(dn.TSUMA.recordCount(), 0);
}

TEST_F(Posting, SummaryTitleJoinsNumberAndOwnerWithOneSpace)
{
    open();
    // Edits the fixture's vehicle WA 1. The title joins PNR and NAZ1 with one space, and with PNR
    // cleared, the space after the colon remains.
    Table& a = dane->TAUTO;
    a.edit();
    a.field(QStringLiteral("NAZ1")).setAsString(QStringLiteral("Jan Kowalski"));
    a.post();
    EXPECT_EQ(zestawienie::tytul(*dane), QStringLiteral("Zestawienie z Ewidencji Pojazdu :WA 1 Jan Kowalski"));
    a.edit();
    a.field(QStringLiteral("PNR")).clear();
    a.post();
    EXPECT_EQ(zestawienie::tytul(*dane), QStringLiteral("Zestawienie z Ewidencji Pojazdu : Jan Kowalski"));
}

TEST_F(Posting, AYearTableThatDidNotOpenStopsTheRunWithAMessage)
{
    // Overwrites the year's SUMA file with bytes that are not a database, so the table fails to
    // open.
    QFile f(d.yearTable(QStringLiteral("SUMA")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write("to nie jest baza");
    f.close();
    open();
    d.port.clear();
    dane->context().state.WybranyMiesiac = QStringLiteral("01");
    // The run stops with a single message, leaving January unposted and its colour unchanged.
    EXPECT_FALSE(ksiegowanie::KBClick(*dane, ksiegowanie::Rodzaj::Miesieczne));
    EXPECT_EQ(d.port.texts(), QStringList{QStringLiteral("Księgowanie niemożliwe: tabela SUMA roku nie jest otwarta.")});
    EXPECT_EQ(state().OstatniZaksiegowany, 0);
    EXPECT_EQ(state().KolorMiesiaca[1], MonthColour::BtnShadow);
}

// Amounts beyond what the exact sums hold (in an old file, or written by hand) stop the run with
// one message naming the vehicle and the month; no sum is stored wrapped round.
TEST_F(Posting, SumsBeyondTheRangeOfAmountsStopTheRunAndStoreNothing)
{
    struct Case {
        const char* what;
        const char* sql;
        const char* message;
    } cases[] = {
        {"one cost too big to count", "UPDATE KOSZTY SET WARTOSC = 1e15 WHERE LP = 3;",
         "Suma kosztów pojazdu WA 1 w miesiącu 04 przekracza zakres kwot programu."},
        {"a month of costs", "UPDATE KOSZTY SET WARTOSC = 6e14, MC = '03' WHERE LP IN (1, 2);",
         "Suma kosztów pojazdu WA 1 w miesiącu 03 przekracza zakres kwot programu."},
        {"the trips of the year so far", "UPDATE TRASA SET WARTOSC = 6e14 WHERE LP IN (2, 5);",
         "Narastająca suma wartości tras pojazdu WA 1 w miesiącu 04 przekracza zakres kwot programu."},
        {"kilometres", "UPDATE TRASA SET LKM = 1e308 WHERE LP IN (1, 4);",
         "Narastająca suma kilometrów pojazdu WA 1 w miesiącu 03 przekracza zakres kwot programu."},
    };
    // A first current run stores the example's rows, and each case checks they are left as they
    // were.
    open();
    ASSERT_TRUE(ksiegowanie::KBClick(*dane, ksiegowanie::Rodzaj::Biezace));
    const QString koszty = d.yearTable(QStringLiteral("KOSZTY"));
    const QString trasy = d.yearTable(QStringLiteral("TRASA"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Back to the entries of the example before each case.
        dromak::testing::runSql(koszty, QStringLiteral("UPDATE KOSZTY SET WARTOSC = CASE LP WHEN 1 THEN 300 WHEN 2 THEN 500 ELSE 20 END, "
                                               "MC = CASE LP WHEN 1 THEN '01' WHEN 2 THEN '02' ELSE '04' END;"));
        dromak::testing::runSql(trasy, QStringLiteral("UPDATE TRASA SET LKM = CASE LP WHEN 1 THEN 400 WHEN 2 THEN 150 "
                                              "WHEN 3 THEN 50 WHEN 4 THEN 300 ELSE 50 END; UPDATE TRASA SET WARTOSC = LKM;"));
        const QString sql = QString::fromUtf8(c.sql);
        // The case's statement goes to the KOSZTY file or to the TRASA file, whichever table it
        // names.
        dromak::testing::runSql(sql.contains(u"KOSZTY") ? koszty : trasy, sql);
        // January is the first unposted month, so the monthly run is allowed to start.
        select(1);
        d.port.clear();
        // Clearing the progress records makes runs().last() this case's run.
        d.progress.clear();

        EXPECT_FALSE(ksiegowanie::KBClick(*dane, ksiegowanie::Rodzaj::Miesieczne));
        ASSERT_EQ(d.port.log().size(), 1) << d.port.texts().join(u'\n').toStdString();
        EXPECT_TRUE(d.port.texts().constFirst().startsWith(QString::fromUtf8(c.message)))
            << d.port.texts().constFirst().toStdString();
        EXPECT_EQ(d.port.log().constFirst().message.kind, MessageKind::Error);
        EXPECT_TRUE(d.progress.runs().last().stopped);
        // The rows of the first run, untouched; the month not posted.
        EXPECT_EQ(value(4, "KEN"), 820);
        EXPECT_EQ(value(12, "PWN"), 950);
        EXPECT_EQ(value(12, "PKMN"), 950);
        EXPECT_EQ(text(1, "OZN"), QString());
        EXPECT_EQ(state().OstatniZaksiegowany, 0);
        EXPECT_EQ(state().KolorMiesiaca[1], MonthColour::BtnShadow);
    }
}

// A summary that cannot be written (here a trigger in the file refuses it, which stops even the
// superuser) ends the run at the first row: one message, the month not posted, no row changed.
TEST_F(Posting, ASummaryThatCannotBeWrittenStopsAtTheFirstRow)
{
    struct Case {
        const char* what;
        const char* when;
    } cases[] = {
        {"every row refused", "1"},
        {"July refused", "NEW.MC = '07'"},
    };
    open();
    ASSERT_TRUE(ksiegowanie::KBClick(*dane, ksiegowanie::Rodzaj::Biezace));
    // Since then January has got another cost: a run that wrote January would change it.
    w_->cost(gauto, 9, QStringLiteral("01"), QStringLiteral("2019.01.20"), 1000);
    const QString suma = d.yearTable(QStringLiteral("SUMA"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString when = QString::fromLatin1(c.when);
        // Two triggers refuse updates and inserts on SUMA when the case's condition holds: "1"
        // refuses every row, the other only the July row.
        dromak::testing::runSql(suma, QStringLiteral("CREATE TRIGGER odmowa_u BEFORE UPDATE ON SUMA WHEN %1 "
                                             "BEGIN SELECT RAISE(ABORT, 'zapis zabroniony'); END;"
                                             "CREATE TRIGGER odmowa_i BEFORE INSERT ON SUMA WHEN %1 "
                                             "BEGIN SELECT RAISE(ABORT, 'zapis zabroniony'); END;")
                                  .arg(when));
        select(1);
        d.port.clear();

        EXPECT_FALSE(ksiegowanie::KBClick(*dane, ksiegowanie::Rodzaj::Miesieczne));
        ASSERT_EQ(d.port.log().size(), 1) << d.port.texts().join(u'\n').toStdString();
        const QString message = d.port.texts().constFirst();
        EXPECT_TRUE(message.startsWith(QStringLiteral("Błąd zapisu\n"))) << message.toStdString();
        EXPECT_TRUE(message.endsWith(QStringLiteral("Zestawienie pojazdu WA 1 nie zostało zapisane."))) << message.toStdString();
        // After the refusal the table is back in Browse state, not left editing or inserting.
        EXPECT_EQ(dane->TSUMA.state(), Table::State::Browse);
        // KE stays 300 although January now has another 1000 of costs. Nothing the run computed
        // was stored, even when only July was refused.
        EXPECT_EQ(value(1, "KE"), 300);
        EXPECT_EQ(value(12, "KEN"), 820);
        EXPECT_EQ(text(1, "OZN"), QString());
        EXPECT_EQ(state().OstatniZaksiegowany, 0);
        EXPECT_EQ(state().KolorMiesiaca[1], MonthColour::BtnShadow);
        // Dropping the triggers lets the next case, and the final run, start from a writable
        // table.
        dromak::testing::runSql(suma, QStringLiteral("DROP TRIGGER odmowa_u; DROP TRIGGER odmowa_i;"));
    }
    // Writable again, the same posting goes through.
    EXPECT_TRUE(ksiegowanie::KBClick(*dane, ksiegowanie::Rodzaj::Miesieczne));
    // 300 + 1000 = 1300 shows that the cost added after the first run is now posted.
    EXPECT_EQ(value(1, "KE"), 1300);
    EXPECT_EQ(text(1, "OZN"), QStringLiteral("*"));
}
