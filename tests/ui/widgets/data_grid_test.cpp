/*
 * Tests for the data grid widget, which mirrors a table. Each test fills the fixture's table,
 * attaches it with setTable and drives the grid with the fixture's synthetic mouse and key events.
 * It then checks both the grid's model and view and the table's cursor and state. SetUp wires the
 * scripted message port and a three-column layout before any rows exist, so tests that need other
 * columns call setColumns again. The port's log shows whether the grid reported an error, and
 * several tests expect it to stay empty.
 */
#include "ui/widgets/data_grid.h"

#include "widget_fixture.h"

#include <QHeaderView>
#include <QImage>
#include <QLineEdit>

namespace dromak::ui_test {
namespace {

using ui::DataGrid;
using ui::GridColumn;

// Builds a column description from its parts. A width of -1 and an empty group are passed on
// unchanged; the column layout test shows that an unset width becomes a default wide enough for a
// ten-digit money value.
GridColumn column(const QString& field, const QString& title, int width = -1, const QString& group = {})
{
    GridColumn c;
    c.field = field;
    c.title = title;
    c.width = width;
    c.group = group;
    return c;
}

class DataGridTest : public WidgetTest {
protected:
    void SetUp() override
    {
        WidgetTest::SetUp();
        grid.setMessagePort(&port);
        // The three columns show LP, NAZWA and KWOTA as model columns 0, 1 and 2, and DATA is left
        // out. In the tests that keep this layout, column 1 is the name.
        grid.setColumns({column(u8("LP"), u8("L.p."), 40), column(u8("NAZWA"), u8("Nazwa"), 120),
                         column(u8("KWOTA"), u8("Kwota"), 100)});
        // A fixed size gives visualRect real cells to aim at once the grid is shown.
        grid.resize(400, 300);
    }

    // Returns the centre of a cell in viewport coordinates, the point the click helper expects. It
    // only means something after show(), when rows have been laid out.
    [[nodiscard]] QPoint cellCentre(int row, int column) const
    {
        return grid.visualRect(grid.model()->index(row, column)).center();
    }

    // Reads the display role, that is the text the grid shows, not the field's stored value.
    [[nodiscard]] QString text(int row, int column) const
    {
        return grid.model()->index(row, column).data().toString();
    }

    DataGrid grid;
};

TEST_F(DataGridTest, FollowsTheCursorAndTheCursorFollowsTheGrid)
{
    addRows(5);
    grid.setTable(table.get());
    grid.show();
    EXPECT_EQ(grid.model()->rowCount(), 5);
    EXPECT_EQ(grid.currentIndex().row(), 0);

    // Moving the table cursor moves the grid's current row with no call on the grid.
    table->last();
    EXPECT_EQ(grid.currentIndex().row(), 4);

    // A record being inserted is a row of its own where the table shows it.
    table->moveTo(2);
    // Inserting after moveTo(2) adds a sixth row. Its row number is read back from viewCurrentRow
    // rather than assumed, and its name cell starts empty.
    table->insert();
    EXPECT_EQ(grid.model()->rowCount(), 6);
    EXPECT_EQ(grid.currentIndex().row(), table->viewCurrentRow());
    EXPECT_EQ(text(table->viewCurrentRow(), 1), QString());
    // Cancelling takes the extra row away and leaves the cursor on row 2, where it stood before
    // the insert.
    table->cancel();
    EXPECT_EQ(grid.model()->rowCount(), 5);
    EXPECT_EQ(grid.currentIndex().row(), 2);

    // Clicking the name cell of row 1 moves the table to record 1, whose LP is 2 because addRows
    // numbers from 1.
    click(grid.viewport(), cellCentre(1, 1));
    EXPECT_EQ(table->recNo(), 1);
    EXPECT_EQ(table->field(u8("LP")).asInt(), 2);

    // The Down key goes through the grid to the table, so record and grid row both become 2.
    key(&grid, Qt::Key_Down);
    EXPECT_EQ(table->recNo(), 2);
    EXPECT_EQ(grid.currentIndex().row(), 2);
    EXPECT_TRUE(port.log().isEmpty());
}

TEST_F(DataGridTest, LeavingAnInsertedRowPostsItAndGridAndTableAgree)
{
    addRows(3);
    grid.setTable(table.get());
    grid.show();
    // append starts a fourth record, and its typed values show in row 3 before anything is posted.
    table->append();
    table->field(u8("LP")).setInt(10);
    table->field(u8("NAZWA")).setAsString(u8("Nowa"));
    EXPECT_EQ(text(3, 1), u8("Nowa")); // shown while it is typed

    // Clicking another row leaves the appended record, which posts it. Editing ends and the row
    // count stays at 4 instead of falling back to 3.
    click(grid.viewport(), cellCentre(0, 1));
    EXPECT_FALSE(table->editing());
    EXPECT_EQ(grid.model()->rowCount(), 4);
    // Grid row and record number are compared with each other rather than with a fixed number.
    EXPECT_EQ(grid.currentIndex().row(), table->recNo());
    EXPECT_EQ(text(3, 1), u8("Nowa"));
}

TEST_F(DataGridTest, ShowsValuesAsTheFieldsDo)
{
    // The date is left empty, so addRow skips DATA; 12.5 goes to KWOTA.
    addRow(1, u8("Paliwo"), {}, 12.5);
    addRow(2, u8("Myjnia"), {}, 1234);
    grid.setTable(table.get());

    struct Case {
        int row, column;
        QString text;
        Qt::Alignment alignment;
    };
    // Money shows with two decimals, a decimal comma, a space between thousands and the currency
    // sign, so 1234 becomes "1 234,00 zł". Numbers align right and text aligns left.
    const Case cases[] = {
        {0, 0, u8("1"), Qt::AlignRight},
        {0, 1, u8("Paliwo"), Qt::AlignLeft},
        {0, 2, u8("12,50 zł"), Qt::AlignRight},
        {1, 2, u8("1 234,00 zł"), Qt::AlignRight},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const QModelIndex i = grid.model()->index(c.row, c.column);
        EXPECT_EQ(i.data().toString(), c.text);
        // Only the horizontal alignment bits are compared, so whatever vertical alignment the grid
        // adds does not matter.
        EXPECT_EQ(Qt::Alignment(i.data(Qt::TextAlignmentRole).toInt()) & Qt::AlignHorizontal_Mask,
                  c.alignment);
    }
    // Editing drops the currency sign.
    EXPECT_EQ(grid.model()->index(0, 2).data(Qt::EditRole).toString(), u8("12,50"));
}

TEST_F(DataGridTest, ColumnLayoutDescribesWhatIsShownForPrinting)
{
    addRows(1);
    grid.setTable(table.get());
    // The hidden DATA column still gets an entry in the layout, marked not visible, so the layout
    // has four entries.
    GridColumn hidden = column(u8("DATA"), u8("Data"), 70);
    hidden.visible = false;
    // This title contains a line break; the layout reports it with a space instead, as "Nazwa
    // pozycji". The column also belongs to the group "Opis".
    GridColumn centred = column(u8("NAZWA"), u8("Nazwa\npozycji"), 150, u8("Opis"));
    centred.alignment = Qt::AlignHCenter;
    grid.setColumns({column(u8("LP"), u8("L.p."), 30), hidden, centred, column(u8("KWOTA"), u8("Kwota"))});

    // columnLayout gives one entry per column passed to setColumns, in the same order, hidden ones
    // included.
    const auto layout = grid.columnLayout();
    ASSERT_EQ(layout.size(), 4);
    EXPECT_EQ(layout[0].field, u8("LP"));
    EXPECT_EQ(layout[0].widthPixels, 30);
    // LP has no alignment set and still comes out right-aligned, as an integer field does.
    EXPECT_EQ(layout[0].alignment, Qt::AlignRight);
    EXPECT_FALSE(layout[1].visible);
    EXPECT_EQ(layout[2].title, u8("Nazwa pozycji"));
    EXPECT_EQ(layout[2].group, u8("Opis"));
    EXPECT_EQ(layout[2].alignment, Qt::AlignHCenter);
    EXPECT_EQ(layout[2].widthPixels, 150);
    // A default width holds a money value of ten digits.
    EXPECT_GE(layout[3].widthPixels, 10 * grid.fontMetrics().horizontalAdvance(u'0'));
    // The reported width equals the width the view actually gave column 3.
    EXPECT_EQ(layout[3].widthPixels, grid.columnWidth(3));
}

TEST_F(DataGridTest, AdjacentColumnsOfAGroupShareOneHeaderAboveTheirTitles)
{
    addRows(1);
    const QString document = u8("Dokument zakupu");
    // DATA and NAZWA share a group and sit side by side, so they get one group cell. LP and KWOTA
    // have no group.
    grid.setColumns({column(u8("LP"), u8("L.p."), 30), column(u8("DATA"), u8("Data"), 70, document),
                     column(u8("NAZWA"), u8("Numer"), 64, document),
                     column(u8("KWOTA"), u8("Wartość poniesionego wydatku"))});
    // Two title lines plus the group line mean the header must fit three lines of text, which is
    // checked at the end.
    grid.setTitleLines(2);
    grid.setTable(table.get());
    grid.show();

    const int height = grid.horizontalHeader()->height();
    QList<DataGrid::HeaderCell> groups, titles;
    // headerCells returns group cells and title cells together; the group flag splits them.
    for (const auto& cell : grid.headerCells())
        (cell.group ? groups : titles) << cell;
    ASSERT_EQ(groups.size(), 1);
    ASSERT_EQ(titles.size(), 4);
    const auto& group = groups.first();
    EXPECT_EQ(group.text, u8("Dokument zakupu"));
    // The group cell records its first column, 1. Its rect runs from the left edge of title 1 to
    // the right edge of title 2.
    EXPECT_EQ(group.column, 1);
    EXPECT_EQ(group.rect.left(), titles[1].rect.left());
    EXPECT_EQ(group.rect.right(), titles[2].rect.right());
    // Grouped titles sit under the group, the others take the whole height.
    EXPECT_EQ(titles[1].rect.top(), group.rect.bottom() + 1);
    EXPECT_EQ(titles[2].rect.top(), group.rect.bottom() + 1);
    // The ungrouped titles 0 and 3 start at the top and fill the whole header height.
    EXPECT_EQ(titles[0].rect.top(), 0);
    EXPECT_EQ(titles[3].rect.height(), height);
    // Room for the group line and two title lines.
    EXPECT_GE(height, 3 * grid.horizontalHeader()->fontMetrics().height());
}

TEST_F(DataGridTest, AGroupHeaderWiderThanItsColumnsGetsASecondLine)
{
    addRows(1);
    const QString group = u8("Ilość przejechanych kilometrów według ewidencji");
    // Two 300-pixel columns give the long group text room to fit on one line.
    grid.setColumns({column(u8("DATA"), u8("Data"), 300, group), column(u8("NAZWA"), u8("Numer"), 300, group)});
    grid.setTable(table.get());
    grid.show();
    // Returns the height of the first group cell, or 0 if there is none; the ASSERT_GT below rules
    // out 0.
    auto groupHeight = [&] {
        for (const auto& cell : grid.headerCells())
            if (cell.group) return cell.rect.height();
        return 0;
    };
    const int oneLine = groupHeight();
    ASSERT_GT(oneLine, 0);
    // Narrowing both columns to 40 pixels forces the group text to wrap. processEvents lets the
    // header re-lay itself out before it is measured, and the group cell then grows by exactly one
    // line spacing.
    grid.setColumnWidth(0, 40);
    grid.setColumnWidth(1, 40);
    QApplication::processEvents();
    EXPECT_EQ(groupHeight(), oneLine + QFontMetrics(grid.horizontalHeader()->font()).lineSpacing());
}

TEST_F(DataGridTest, CellColourComesFromTheCallbackWithTheHighlightState)
{
    addRows(4);
    grid.setTable(table.get());
    const QColor stripe(255, 255, 225);
    const QColor chosen(185, 209, 234);
    grid.setStripeColor(stripe);
    grid.setSelectedRowColor(chosen);
    QList<std::tuple<int, int, bool>> asked;
    // The callback gets the row, the column and whether the cell is highlighted. It returns a
    // colour, or nullopt to leave the choice to the grid.
    grid.setCellColor([&](int row, int column, bool highlighted) -> std::optional<QColor> {
        asked << std::tuple(row, column, highlighted);
        // Only unhighlighted odd rows are striped. Returning grid.stripeColor() ties the result to
        // the colour set above.
        if (!highlighted && row % 2 == 1) return grid.stripeColor();
        return std::nullopt;
    });
    grid.show();
    // Row 2 becomes current, so it is painted highlighted. grab renders the viewport into an image
    // whose pixels can then be read.
    table->moveTo(2);
    const QImage image = grid.viewport()->grab().toImage();

    auto pixel = [&](int row) {
        const QRect r = grid.visualRect(grid.model()->index(row, 1));
        // Samples two pixels inside the cell's top-left corner, within the fill and clear of any
        // border.
        return image.pixelColor(r.left() + 2, r.top() + 2);
    };
    EXPECT_EQ(pixel(1), stripe);                               // striped by the callback
    EXPECT_EQ(pixel(2), chosen);                               // highlighted, nothing from the callback
    EXPECT_EQ(pixel(0), grid.palette().color(QPalette::Base)); // the grid's own colour
    // The callback is asked about current row 2 as highlighted and about row 3 as not highlighted.
    // It is never asked about row 1 as highlighted.
    EXPECT_TRUE(asked.contains(std::tuple(2, 0, true)));
    EXPECT_TRUE(asked.contains(std::tuple(3, 0, false)));
    EXPECT_FALSE(asked.contains(std::tuple(1, 0, true)));
}

TEST_F(DataGridTest, TitleClickReportsTheColumn)
{
    addRows(2);
    grid.setTable(table.get());
    QList<int> clicked;
    grid.setTitleClick([&](int column) { clicked << column; });
    grid.show();
    QHeaderView* header = grid.horizontalHeader();
    // Titles are clicked in the order 1, 0, 2 to show that the callback receives each column as it
    // is clicked, not in sorted order.
    for (int column : {1, 0, 2}) {
        // Aims at the middle of each section, in the header viewport's coordinates.
        const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                        header->height() / 2);
        click(header->viewport(), at);
    }
    EXPECT_EQ(clicked, QList<int>({1, 0, 2}));
    // Record 0 is where addRows left the cursor.
    EXPECT_EQ(table->recNo(), 0); // a title is no row
}

TEST_F(DataGridTest, SelectedRowsComeBackInTheOrderTheyWerePicked)
{
    addRows(5);
    grid.setTable(table.get());
    // Multi-select is switched on; without it a Ctrl-click picks nothing, as the next test shows.
    grid.setMultiSelect(true);
    grid.show();
    // Bookmarks are read by view row so they match the rows the grid clicked.
    auto bookmarkOf = [&](int row) { return table->viewBookmark(row); };

    // Ctrl-clicks pick rows 3, 0 and 4. selectedBookmarks returns them in picking order, not row
    // order, and the cursor ends on the last row clicked.
    click(grid.viewport(), cellCentre(3, 1), Qt::ControlModifier);
    click(grid.viewport(), cellCentre(0, 1), Qt::ControlModifier);
    click(grid.viewport(), cellCentre(4, 1), Qt::ControlModifier);
    EXPECT_EQ(grid.selectedBookmarks(), QList<Bookmark>({bookmarkOf(3), bookmarkOf(0), bookmarkOf(4)}));
    EXPECT_EQ(table->recNo(), 4);

    // Ctrl on a picked row drops it; the rest keep their order, also when the rows are re-read.
    click(grid.viewport(), cellCentre(0, 1), Qt::ControlModifier);
    // refresh re-reads the rows, and the picks still hold because they are kept as bookmarks.
    table->refresh();
    EXPECT_EQ(grid.selectedBookmarks(), QList<Bookmark>({bookmarkOf(3), bookmarkOf(4)}));

    // A plain click only moves.
    click(grid.viewport(), cellCentre(1, 1));
    // The plain click clears every pick.
    EXPECT_TRUE(grid.selectedBookmarks().isEmpty());
    EXPECT_EQ(table->recNo(), 1);
}

TEST_F(DataGridTest, SingleSelectGridReportsNoPickedRows)
{
    addRows(3);
    grid.setTable(table.get());
    grid.show();
    // In a single-select grid, a Ctrl-click still moves to row 2 but picks nothing.
    click(grid.viewport(), cellCentre(2, 1), Qt::ControlModifier);
    EXPECT_EQ(table->recNo(), 2);
    EXPECT_TRUE(grid.selectedBookmarks().isEmpty());
}

TEST_F(DataGridTest, EditableGridRefusesTextInANumberColumnAndKeepsTheValue)
{
    addRows(2);
    grid.setTable(table.get());
    grid.setEditable(true);
    grid.show();
    // Selects a cell, opens its editor, sets the text and presses Return. The editor is the
    // QLineEdit found among the viewport's children.
    auto typeInto = [&](int row, int column, const QString& text) {
        const QModelIndex index = grid.model()->index(row, column);
        grid.setCurrentIndex(index);
        grid.edit(index);
        auto* editor = grid.viewport()->findChild<QLineEdit*>();
        ASSERT_NE(editor, nullptr);
        editor->setText(text);
        key(editor, Qt::Key_Return);
        QApplication::processEvents(); // Enter hands the text over from the event loop
        // Posted DeferredDelete events are sent so that the closed editor is really destroyed and
        // findChild no longer sees it.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(grid.viewport()->findChild<QLineEdit*>(), nullptr);
    };

    // "abc" in the integer LP is refused. One Error message names the field, the cell still shows
    // 1 and the record is left unmodified.
    typeInto(0, 0, u8("abc"));
    ASSERT_EQ(port.log().size(), 1);
    EXPECT_EQ(port.log().first().message.kind, MessageKind::Error);
    EXPECT_EQ(port.texts().first(), u8("\u201Eabc\u201D nie jest poprawną wartością pola LP."));
    EXPECT_EQ(text(0, 0), u8("1"));
    EXPECT_FALSE(table->modified());

    // "7,25", with a decimal comma, is accepted. The table enters Edit on record 1 and holds 7.25,
    // the cell shows the value with the currency sign, and no new message appears. The record is
    // left in Edit, not posted.
    typeInto(1, 2, u8("7,25"));
    EXPECT_EQ(table->state(), Table::State::Edit);
    EXPECT_EQ(table->recNo(), 1);
    EXPECT_DOUBLE_EQ(table->field(u8("KWOTA")).asDouble(), 7.25);
    EXPECT_EQ(text(1, 2), u8("7,25 zł"));
    EXPECT_EQ(port.log().size(), 1);
}

TEST_F(DataGridTest, ReadOnlyGridOffersNoEditing)
{
    addRows(1);
    grid.setTable(table.get());
    // Cells carry no ItemIsEditable flag until setEditable(true); showing the grid is not needed
    // to check this.
    EXPECT_FALSE(grid.model()->flags(grid.model()->index(0, 1)) & Qt::ItemIsEditable);
    grid.setEditable(true);
    EXPECT_TRUE(grid.model()->flags(grid.model()->index(0, 1)) & Qt::ItemIsEditable);
}

TEST_F(DataGridTest, ClosingAndReopeningTheTableEmptiesAndRefillsTheGrid)
{
    addRows(3);
    grid.setTable(table.get());
    // Closing the table empties the model. Reopening refills it from the stored rows, the third of
    // which addRows named "Pozycja 3".
    table->close();
    EXPECT_EQ(grid.model()->rowCount(), 0);
    table->open();
    EXPECT_EQ(grid.model()->rowCount(), 3);
    EXPECT_EQ(text(2, 1), u8("Pozycja 3"));
}

} // namespace
} // namespace dromak::ui_test
