/*
 * Tests the register listing helpers against one vehicle's year files. Przygotuj reads the summary
 * row of the month before the requested one from TSUMA and sets the carried totals and the page
 * offset. NumerStrony then shifts page numbers by that offset and tracks the highest one, and
 * Zapisz stores it back and clears it. The other tests cover year-total formatting, margins taken
 * from TPARA, and ZbierzDaneRejestru. That function builds the header texts and the month's
 * entries from the session state and the current vehicle.
 */
#include "core/app/data_module.h"
#include "core/print/register_listing.h"
#include "core/store/store_session.h"
#include "core/store/table.h"
#include "support/data_dir.h"
#include "support/qt_printers.h"
#include "support/register_fixtures.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace dromak;
using dromak::testing::DataDir;
using dromak::testing::YearWriter;

namespace {

// One vehicle with summary rows for January to March; February's carries totals and pages.
class ListingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Only February's row gets values, so only March reads anything back through Przygotuj.
        gauto = YearWriter(d.path()).vehicle(QStringLiteral("WA 1"), 1600, {1, 2, 3});
        dane = &d.dane();
        Table& suma = dane->TSUMA;
        // A summary row is keyed by the vehicle id and the two-digit month text, and the assertion
        // stops the fixture if February's row is absent.
        ASSERT_TRUE(suma.findKey({Value(gauto), Value(QStringLiteral("02"))}));
        suma.edit();
        suma.field(QStringLiteral("PKMN")).setDouble(1234.5);
        suma.field(QStringLiteral("PWN")).setDouble(987.65);
        suma.field(QStringLiteral("KEN")).setDouble(400);
        // ILSTR and ILSTR2 hold separate page counts, 7 and 3 here, one for each register kind.
        suma.field(QStringLiteral("ILSTR")).setInt(7);
        suma.field(QStringLiteral("ILSTR2")).setInt(3);
        suma.post();
    }

    // Returns "<brak>" when the month has no row, so a missing row can be told from an empty
    // field, which reads as an empty string.
    QString field(const QString& mc, const QString& name)
    {
        Table& suma = dane->TSUMA;
        return suma.findKey({Value(gauto), Value(mc)}) ? suma.field(name).asString()
                                                       : QStringLiteral("<brak>");
    }

    DataDir d;
    qint64 gauto = 0;
    TDANE* dane = nullptr;
};

} // namespace

// March of either kind carries February's totals. Ewidencja takes its offset, 7, from ILSTR and
// Koszty takes 3 from ILSTR2.
TEST_F(ListingTest, PreparationCarriesTheMonthBefore)
{
    struct Case {
        RodzajRejestru kind;
        const char* month;
        double km, value, costs;
        int offset;
    } cases[] = {
        {RodzajRejestru::Ewidencja, "03", 1234.5, 987.65, 400, 7},
        {RodzajRejestru::Koszty, "03", 1234.5, 987.65, 400, 3},
        // January carries nothing and numbers from 1.
        {RodzajRejestru::Ewidencja, "01", 0, 0, 0, 0},
        // April: March's row is there but carries nothing yet.
        {RodzajRejestru::Ewidencja, "04", 0, 0, 0, 0},
        // No row for April at all: May starts afresh.
        {RodzajRejestru::Koszty, "05", 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        RegisterListing l(c.kind);
        // Stale values are set first to show that Przygotuj resets every carried value even when
        // it finds nothing.
        l.przesuniecie = 99;
        l.przeniesioneKm = 5;
        l.Przygotuj(dane->TSUMA, gauto, QString::fromLatin1(c.month));
        EXPECT_DOUBLE_EQ(l.przeniesioneKm, c.km) << c.month;
        EXPECT_DOUBLE_EQ(l.przeniesionaWartosc, c.value) << c.month;
        EXPECT_DOUBLE_EQ(l.przeniesioneKoszty, c.costs) << c.month;
        EXPECT_EQ(l.przesuniecie, c.offset) << c.month;
    }
    // Another vehicle's rows are not this one's.
    RegisterListing other(RodzajRejestru::Ewidencja);
    // The id one past the fixture's vehicle has no summary rows, so nothing is carried.
    other.Przygotuj(dane->TSUMA, gauto + 1, QStringLiteral("03"));
    EXPECT_EQ(other.przesuniecie, 0);
    EXPECT_DOUBLE_EQ(other.przeniesioneKm, 0);
}

TEST_F(ListingTest, PageNumbersAndStoring)
{
    RegisterListing trips(RodzajRejestru::Ewidencja);
    // March takes the offset 7 from February's ILSTR.
    trips.Przygotuj(dane->TSUMA, gauto, QStringLiteral("03"));
    QStringList printed;
    for (int page : {1, 2}) {
        QString t = QString::number(page);
        // NumerStrony rewrites the text in place: page 1 plus the offset 7 prints as 8, and page 2
        // prints as 9.
        trips.NumerStrony(t);
        printed << t;
    }
    EXPECT_EQ(printed, (QStringList{QStringLiteral("8"), QStringLiteral("9")}));
    EXPECT_EQ(trips.najwyzszaStrona, 9);
    // Painting the first page again does not lower the highest number.
    QString again = QStringLiteral("1");
    trips.NumerStrony(again);
    EXPECT_EQ(trips.najwyzszaStrona, 9);

    // For Ewidencja, Zapisz writes 9 into March's ILSTR, leaves ILSTR2 empty and resets
    // najwyzszaStrona to 0.
    EXPECT_TRUE(trips.Zapisz(dane->TSUMA, gauto, QStringLiteral("03"), d.port));
    EXPECT_EQ(trips.najwyzszaStrona, 0);
    EXPECT_EQ(field(QStringLiteral("03"), QStringLiteral("ILSTR")), QStringLiteral("9"));
    EXPECT_EQ(field(QStringLiteral("03"), QStringLiteral("ILSTR2")), QString());

    RegisterListing costs(RodzajRejestru::Koszty);
    costs.najwyzszaStrona = 4;
    // Koszty writes only ILSTR2, so the 9 in ILSTR stays.
    EXPECT_TRUE(costs.Zapisz(dane->TSUMA, gauto, QStringLiteral("03"), d.port));
    EXPECT_EQ(field(QStringLiteral("03"), QStringLiteral("ILSTR2")), QStringLiteral("4"));
    EXPECT_EQ(field(QStringLiteral("03"), QStringLiteral("ILSTR")), QStringLiteral("9"));

    // No row for the month: nothing stored, the number forgotten all the same.
    costs.najwyzszaStrona = 6;
    EXPECT_FALSE(costs.Zapisz(dane->TSUMA, gauto, QStringLiteral("07"), d.port));
    EXPECT_EQ(costs.najwyzszaStrona, 0);
    EXPECT_EQ(field(QStringLiteral("07"), QStringLiteral("ILSTR2")), QStringLiteral("<brak>"));
    // A month without a row makes Zapisz return false with no message on the port.
    EXPECT_TRUE(d.port.log().isEmpty());

    // The summary file is committed: another cursor sees the stored number.
    StoreSession s;
    // A second session and cursor on the SUMA file show the value reached the file and not just
    // the fixture's cursor.
    Table other(s, QStringLiteral("SUMA"));
    other.setFileName(d.yearTable(QStringLiteral("SUMA")));
    other.open();
    ASSERT_TRUE(other.findKey({Value(gauto), Value(QStringLiteral("03"))}));
    EXPECT_EQ(other.field(QStringLiteral("ILSTR")).asInt(), 9);
}

TEST(RegisterListing, YearTotalText)
{
    struct Case {
        const char* printed;
        double carried;
        const char* shown;
    } cases[] = {
        {"100,00", 1234.5, "1 334.50"}, {"0,00", 0, "0.00"},        {"1 234 567,89", 0.11, "1 234 568.00"},
        {"12,34", 0, "12.34"},          {"0,00", 987.65, "987.65"},
    };
    // The printed text uses a comma decimal and space separators. For example, "100,00" plus
    // 1234.5 gives 1334.5, shown as "1 334.50" with a point. The result is trimmed because it may
    // be padded.
    for (const Case& c : cases)
        EXPECT_EQ(RegisterListing::SumaOdPoczatkuRoku(QString::fromUtf8(c.printed), c.carried).trimmed(),
                  QString::fromUtf8(c.shown))
            << c.printed;
}

TEST_F(ListingTest, MarginsFromTheParameterTable)
{
    Table& para = dane->TPARA;
    // With the fixture's parameter row, the top margin reads 10.
    EXPECT_EQ(CzytajMarginesy(para).gorny, 10);
    // P2 holds the top margin and P3 the left. Each call stores both values and reads them back.
    auto set = [&](int top, int left) {
        para.edit();
        para.field(QStringLiteral("P2")).setInt(top);
        para.field(QStringLiteral("P3")).setInt(left);
        para.post();
        const MarginesyWydruku m = CzytajMarginesy(para);
        return std::pair{m.gorny, m.lewy};
    };
    EXPECT_EQ(set(25, 18), (std::pair{25, 18}));
    EXPECT_EQ(set(0, 0), (std::pair{0, 0}));
    // One value out of range discards both, and the pair falls back to 10 and 10.
    EXPECT_EQ(set(-5, 18), (std::pair{10, 10})); // no page takes these
    EXPECT_EQ(set(25, 400), (std::pair{10, 10}));
    para.close(); // unreadable
    EXPECT_EQ(CzytajMarginesy(para).gorny, 10);
    EXPECT_EQ(CzytajMarginesy(para).lewy, 10);
}

TEST_F(ListingTest, DataOfTheShownVehicleAndEntries)
{
    YearWriter w(d.path());
    w.trip(gauto, 1, QStringLiteral("03"), QStringLiteral("2019.03.02"), 12.5);
    w.trip(gauto, 2, QStringLiteral("04"), QStringLiteral("2019.04.02"));
    w.trip(gauto, 3, QStringLiteral("03"), QStringLiteral("2019.03.01"), 100);
    // dane is taken again after the writer has added the trips.
    dane = &d.dane();
    SessionState& s = dane->context().state;
    s.WybranyMiesiac = QStringLiteral("03");
    s.SkrotFirmy = QStringLiteral("Firma");
    // The cursor is set to a known filter, index and record so the test can check that
    // ZbierzDaneRejestru leaves it there.
    dane->TTRASA.setFiltered(true);
    dane->TTRASA.setIndexName(QStringLiteral("Dinx"));
    dane->TTRASA.last();
    const Bookmark at = dane->TTRASA.bookmark();
    const auto data = ZbierzDaneRejestru(RodzajRejestru::Ewidencja, s, dane->TAUTO, dane->TTRASA, dane->TPARA,
                                         QStringLiteral("Dromak 2019"), QDate(2019, 3, 5));
    ASSERT_TRUE(data.has_value());
    EXPECT_EQ(data->RMC1(), QStringLiteral("Miesiąc 03 2019"));
    EXPECT_EQ(data->RPR(), QStringLiteral("Program:  Dromak 2019"));
    EXPECT_EQ(data->WYDRUK(), QStringLiteral("EWIDENCJA PRZEBIEGU POJAZDU"));
    EXPECT_EQ(data->zaklad, QStringLiteral("Firma"));
    EXPECT_EQ(data->dataWydruku, QStringLiteral("2019-03-05"));
    EXPECT_EQ(data->pnr, QStringLiteral("WA 1"));
    EXPECT_EQ(data->nazwaPliku(), QStringLiteral("Ewidencja_2019_03_WA1.pdf"));
    // The month's trips in the order the view shows them (by date here).
    ASSERT_EQ(data->pozycje.size(), 2);
    // Trip 3, dated 1 March, comes first on the date index, and trip 2 in April is left out. Its
    // value is 100 km at 0,8358, which gives 83,58.
    EXPECT_EQ(data->pozycje[0].lp, QStringLiteral("3"));
    EXPECT_EQ(data->pozycje[0].wartosc, QStringLiteral("83,58"));
    EXPECT_EQ(data->pozycje[1].lkm, QStringLiteral("12,5"));
    EXPECT_DOUBLE_EQ(data->pozycje[1].lkmLiczba, 12.5);
    EXPECT_EQ(data->pozycje[1].stawka, QStringLiteral("0,8358"));
    EXPECT_EQ(dane->TTRASA.bookmark(), at);

    // No vehicle: nothing to print.
    dane->TAUTO.remove();
    EXPECT_FALSE(
        ZbierzDaneRejestru(RodzajRejestru::Koszty, s, dane->TAUTO, dane->TKOSZTY, dane->TPARA, {}, {}));
}
