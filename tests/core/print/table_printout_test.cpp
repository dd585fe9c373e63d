/*
 * Tests naglowekTabeli, which turns a list of printed columns into the text header of a grid, and
 * TDRUK::DrukujTabeleX, which prints a grid's filtered or selected rows to the preview text. The
 * header keeps only printable columns, can add a numbering column, and groups titles when the
 * columns carry groups. The printout adds totals for the columns named in its list. The fixture
 * writes three March trips, applies the month filter, and reads the preview back without the
 * system header.
 */
#include "core/app/app_context.h"
#include "core/app/data_module.h"
#include "core/app/month_state.h"
#include "core/posting/summary.h"
#include "core/print/table_printout.h"
#include "core/print/text_print.h"
#include "support/data_dir.h"
#include "support/register_fixtures.h"

#include <gtest/gtest.h>

using namespace dromak;
using dromak::testing::DataDir;
using dromak::testing::YearWriter;


TEST(TablePrintoutHeader, SummaryGridWidthsAndHeaderLines)
{
    // Nine widths summing to 123, plus 10 bars, give lines of 133 characters.
    const TableHeader h = naglowekTabeli(zestawienie::kolumny(), QString());
    QList<int> widths;
    for (const auto& c : h.columns) widths << c.width;
    EXPECT_EQ(widths, (QList<int>{16, 13, 12, 13, 13, 13, 14, 15, 14}));
    for (const QString* line : {&h.rule, &h.groups, &h.titles, &h.dashes}) EXPECT_EQ(line->size(), 133) << line->toStdString();
    EXPECT_TRUE(h.grouped);
    // Each group title is cut to the width of the columns it spans plus the bar between them. For
    // example, 13 + 12 + 1 gives 26.
    EXPECT_EQ(h.groups, QStringLiteral("|") + QString(16, u' ') + QStringLiteral("|") +
                            QStringLiteral("Ilość przejechanych kilometrów").left(26) + QStringLiteral("|") +
                            QStringLiteral("Koszty według ewidencji przebiegu pojazdu").left(27) + QStringLiteral("|") +
                            QStringLiteral("Ewidencja kosztów eksploatacji").left(28) + QStringLiteral("|") +
                            QStringLiteral("  Koszty uzyskania przychodu  |"));
    EXPECT_TRUE(h.titles.startsWith(QStringLiteral("|    Miesiąc     | miesięcznie |narastająco |")));
    EXPECT_EQ(h.rule, QString(133, u'='));
    EXPECT_TRUE(h.dashes.startsWith(QStringLiteral("|----------------|-------------|")));
}

TEST(TablePrintoutHeader, ColumnsThatAreNotPrintedAndUngroupedGrids)
{
    // Of the five columns, only A and E stay. B is narrower than one character, C is marked not
    // printed, and the fourth names no field.
    const QList<PrintedColumn> cols = {
        {QStringLiteral("A"), QStringLiteral("Bardzo długi tytuł"), {}, 30},
        {QStringLiteral("B"), QStringLiteral("b"), {}, 5},                      // under one character
        {QStringLiteral("C"), QStringLiteral("c"), {}, 60, Qt::AlignLeft, false}, // hidden
        {QString(), QStringLiteral("d"), {}, 60},                                // no field
        {QStringLiteral("E"), QStringLiteral("e"), {}, 12, Qt::AlignRight}};
    const TableHeader h = naglowekTabeli(cols, QStringLiteral("LP"));
    ASSERT_EQ(h.columns.size(), 2);
    EXPECT_FALSE(h.grouped);
    EXPECT_TRUE(h.numbered);
    // The second argument adds a numbering column titled LP in front. Width 30 gives five
    // characters and 12 gives two, so the rule is 15 long, the same as the title line.
    EXPECT_EQ(h.titles, QStringLiteral("| LP |Bardz|e |"));
    EXPECT_EQ(h.rule, QStringLiteral("==============="));
    EXPECT_EQ(h.columns[1].alignment, 1);
}

namespace {

class TablePrintout : public ::testing::Test {
protected:
    void SetUp() override
    {
        YearWriter w(d.path());
        const qint64 g = w.vehicle(QStringLiteral("WA 1"));
        // Each trip's value is its km times the rate, so 10 × 1.5 gives 15,00.
        w.trip(g, 1, QStringLiteral("03"), QStringLiteral("2019.03.01"), 10, 1.5);
        w.trip(g, 2, QStringLiteral("03"), QStringLiteral("2019.03.02"), 20, 1.25);
        w.trip(g, 3, QStringLiteral("03"), QStringLiteral("2019.03.03"), 1, 0.5);
        dane = &d.dane();
        dane->context().state.WybranyMiesiac = QStringLiteral("03");
        // The filter for month 03 limits TTRASA to the three trips just written.
        miesiace::zastosujFiltr(*dane);
        AppContext& ctx = dane->context();
        ctx.state.SkrotFirmy = QStringLiteral("F");
        ctx.state.Dzisiaj = QStringLiteral("2019.03.05");
        grid.table = &dane->TTRASA;
        grid.columns = {{QStringLiteral("LP"), QStringLiteral("L.p."), {}, 30, Qt::AlignRight},
                        {QStringLiteral("DATA"), QStringLiteral("Data"), {}, 66, Qt::AlignHCenter},
                        {QStringLiteral("WARTOSC"), QStringLiteral("Wartość"), {}, 60, Qt::AlignRight}};
    }
    // The printed lines after the system header.
    QStringList lines()
    {
        // Splitting leaves an empty item after the final newline, and the first two lines are the
        // system header.
        QStringList l = dane->context().DRUK().podglad().split(u'\n');
        l.removeLast();
        return l.mid(2);
    }

    DataDir d;
    TDANE* dane = nullptr;
    PrintedGrid grid;
};

} // namespace

TEST_F(TablePrintout, NumberedRowsWithTotals)
{
    // The list names the columns to total by field. The data column LP sums to 6.00 and WARTOSC to
    // 15 + 25 + 0.5 = 40.50, while the added numbering column stays blank.
    dane->context().DRUK().DrukujTabeleX(grid, QStringLiteral("Trasy"), QStringLiteral("LP;WARTOSC"), 0);
    const QStringList expected = {
        QStringLiteral("==================================="),
        QStringLiteral("| LP |L.p. |   Data    | Wartość  |"),
        QStringLiteral("|----|-----|-----------|----------|"),
        QStringLiteral("|   1|    1|2019.03.01 |  15,00 zł|"),
        QStringLiteral("|   2|    2|2019.03.02 |  25,00 zł|"),
        QStringLiteral("|   3|    3|2019.03.03 |   0,50 zł|"),
        QStringLiteral("==================================="),
        QStringLiteral("|    | 6.00|RAZEM :    |     40.50|"),
        QStringLiteral("==================================="),
        QStringLiteral("&GTervalo - Koniec wydruku: Trasy"),
    };
    EXPECT_EQ(lines(), expected);
    // The ungrouped header takes three lines: the rule, the titles and the dashes.
    EXPECT_EQ(dane->context().DRUK().IlLinNag, 3);
}

TEST_F(TablePrintout, SelectedRowsInSelectionOrderAndNothingForAnEmptyTable)
{
    Table& t = dane->TTRASA;
    t.last();
    // Rows print in the order they were selected, last then first, not in table order.
    grid.selected << t.bookmark();
    t.first();
    grid.selected << t.bookmark();
    dane->context().DRUK().DrukujTabeleX(grid, QStringLiteral("Wybrane"), QString(), 0);
    const QStringList l = lines();
    // There are three header lines, two rows, the closing rule and the end line.
    ASSERT_EQ(l.size(), 7);
    EXPECT_TRUE(l[3].startsWith(QStringLiteral("|    3|")));
    EXPECT_TRUE(l[4].startsWith(QStringLiteral("|    1|")));

    dane->context().state.WybranyMiesiac = QStringLiteral("04");
    miesiace::zastosujFiltr(*dane);
    grid.selected.clear();
    dane->context().DRUK().DrukujTabeleX(grid, QStringLiteral("Pusto"), QString(), 0);
    // April has no trips, so no printout starts and Tytul keeps the title of the one before.
    EXPECT_EQ(dane->context().DRUK().Tytul, QStringLiteral("Wybrane"));  // nothing started
}
