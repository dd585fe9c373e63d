/*
 * Tests the main window TWEXF against a data directory holding two vehicles, written by YearWriter
 * before the data module opens. It checks menu and action captions, the month buttons and what a
 * click on them enables, the month and vehicle filters of the trips and costs grids, sorting by
 * title click, row stripes, the grid width buttons, and the one-row vehicle strip with its
 * navigator and vehicle dialog. The fixture writes the data, opens dane, shows the window and
 * moves TAUTO to its first record. Its helpers read LP values from a table's view, click month
 * buttons through M01Click, and scan the strip pixel row by pixel row.
 */
#include "core/app/data_module.h"
#include "core/store/table.h"
#include "support/data_dir.h"
#include "support/register_fixtures.h"
#include "ui/app/colours.h"
#include "ui/app/main_window.h"
#include "ui/widgets/colour_button.h"
#include "ui/widgets/data_grid.h"
#include "ui/widgets/record_navigator.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include <functional>

#include <gtest/gtest.h>

using namespace dromak;
using namespace dromak::ui;
using dromak::testing::DataDir;
using dromak::testing::YearWriter;

namespace {

// Two vehicles: the first with January to March posted and a few entries of odd months, the
// second with nothing posted.
class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        YearWriter w(d.path());
        // WA 1 has summary rows posted for months 1 to 3 and an unposted one for 4. WA 2 has no
        // summary rows at all, which the colour tests rely on.
        first = w.vehicle(QStringLiteral("WA 1"), 1600, {1, 2, 3}, {4});
        second = w.vehicle(QStringLiteral("WA 2"), 900);
        w.trip(first, 1, QStringLiteral("01"), QStringLiteral("2019.01.20"));
        w.trip(first, 2, QStringLiteral("01"), QStringLiteral("2019.01.05"));
        w.trip(first, 3, QStringLiteral("04"), QStringLiteral("2019.04.02"));
        // Trips 4 to 6 carry the month values "1", "13" and empty, next to the regular "01" and
        // "04". None of them shows under month 1, and all of them show under 13.
        w.trip(first, 4, QStringLiteral("1"), QStringLiteral("2019.01.07"));
        w.trip(first, 5, QStringLiteral("13"), QStringLiteral("2019.01.08"));
        w.trip(first, 6, QString(), QStringLiteral("2019.01.09"));
        w.trip(second, 1, QStringLiteral("03"), QStringLiteral("2019.03.01"));
        w.cost(first, 1, QStringLiteral("01"), QStringLiteral("2019.01.10"));
        w.cost(first, 2, QStringLiteral("03"), QStringLiteral("2019.03.10"));
        // The data is written before dane() so the program opens tables that already hold it. The
        // window is built from that context afterwards.
        dane = &d.dane();
        window = std::make_unique<TWEXF>(dane->context());
        window->show();
        // The tests start on WA 1, the vehicle with posted months.
        dane->TAUTO.first();
    }

    QStringList lps(Table& t)
    {
        QStringList out;
        // LP is taken from the view with std::get<qint64>, so a value of another type throws
        // std::bad_variant_access. The list follows the view's row order, so it shows the filter
        // and the sort together.
        for (int r = 0; r < t.viewRowCount(); ++r) out << QString::number(std::get<qint64>(t.viewValue(r, t.fieldIndex(QStringLiteral("LP")))));
        return out;
    }
    // M01Click reads the month from its sender, so the month's own button is passed. Month 13
    // selects all months, and the title then reads "wszystkie".
    void click(int month) { window->M01Click(window->monthButton(month)); }
    DataGrid* strip() { return window->findChild<DataGrid*>(QStringLiteral("DBGrid1")); }
    // The vehicle the strip shows, or what else it shows at any height of its one row.
    QStringList shownInStrip()
    {
        QStringList out;
        DataGrid* g = strip();
        // Each pixel row of the viewport is probed at x = 20, and column 0 of the row hit gives
        // the PNR. Rows only partly in view are therefore caught too.
        for (int y = 0; y < g->viewport()->height(); ++y) {
            const QModelIndex at = g->indexAt(QPoint(20, y));
            const QString pnr = at.isValid() ? g->model()->index(at.row(), 0).data().toString() : QString();
            if (!pnr.isEmpty() && !out.contains(pnr)) out << pnr;
        }
        return out;
    }
    QString currentPnr() { return dane->TAUTO.field(QStringLiteral("PNR")).asString(); }
    // The trips grid lists only the current vehicle's trips.
    bool tripsOfCurrentVehicle()
    {
        Table& t = dane->TTRASA;
        const int gauto = t.fieldIndex(QStringLiteral("GAUTO"));
        const qint64 current = dane->TAUTO.field(QStringLiteral("GAUTO")).asInt();
        for (int r = 0; r < t.viewRowCount(); ++r)
            if (std::get<qint64>(t.viewValue(r, gauto)) != current) return false;
        return true;
    }
    SessionState& state() { return dane->context().state; }

    DataDir d;
    qint64 first = 0;
    qint64 second = 0;
    TDANE* dane = nullptr;
    std::unique_ptr<TWEXF> window;
};

} // namespace

TEST_F(MainWindowTest, LayoutNamesAndCaptions)
{
    const QStringList menus{"Zadania", "Słowniki", "Wydruki", "Parametry", "Pomoc"};
    QStringList shown;
    for (QAction* a : window->menuBar()->actions()) shown << a->text();
    EXPECT_EQ(shown, menus);
    struct Item {
        const char* name;
        const char* caption;
    };
    const Item items[] = {{"KB", "Księgowanie bieżące"},           {"OM", "Odksięgowanie miesiaca"},
                          {"Sownikopisuwydatku1", "Słownik rodzaju wydatku"}, {"Umowa1", "Umowa"},
                          {"Naprawaindeksw1", "Naprawa indeksów"},   {"ToolButton14", "KOPIUJ TRASA"},
                          {"Przenumeruj2", "Przenumeruj"},           {"Anulujzapis1", "Anuluj zapis"}};
    for (const Item& i : items) {
        QAction* a = window->action(QString::fromLatin1(i.name));
        ASSERT_NE(a, nullptr) << i.name;
        EXPECT_EQ(a->text(), QString::fromUtf8(i.caption));
    }
    EXPECT_EQ(window->action(QStringLiteral("ToolButton15"))->statusTip(), QStringLiteral("kopiowanie oznaczonego wydatku"));
    auto* slowniki = window->menuBar()->actions()[1]->menu();
    // The Słowniki menu must hold exactly six entries, with a separator third.
    ASSERT_EQ(slowniki->actions().size(), 6);
    EXPECT_TRUE(slowniki->actions()[2]->isSeparator());
    EXPECT_EQ(window->windowTitle(), QApplication::applicationName() + u' ');
    EXPECT_EQ(window->statusPanel(1), QStringLiteral("2019"));
    EXPECT_EQ(window->findChild<DataGrid*>(QStringLiteral("DBKOSZTY"))->columnLayout().size(), 5);
}

TEST_F(MainWindowTest, PostedAndUnpostedMonths)
{
    struct Case {
        int month;
        QColor colour;
        bool zak;
        bool km;
        bool om;
        bool popup;
    };
    // For WA 1: months 3 and 2 are posted, so they show fuchsia and the zak mark, and of these
    // cases only 3 enables OM. Month 4 has an unposted row, so it shows red with KM and both
    // popups on. Month 5 has no summary row, so it shows red with KM off but the popups still on.
    // Month 13 turns the popups off.
    const Case cases[] = {
        {3, kolory::clFuchsia, true, false, true, false}, {2, kolory::clFuchsia, true, false, false, false},
        {4, kolory::clRed, false, true, false, true},     {5, kolory::clRed, false, false, false, true},
        {13, kolory::clRed, false, false, false, false},
    };
    for (const Case& c : cases) {
        click(c.month);
        ColourButton* b = window->monthButton(c.month);
        EXPECT_EQ(b->colour(), c.colour) << c.month;
        EXPECT_TRUE(b->bold()) << c.month;
        EXPECT_EQ(window->zakShown(), c.zak) << c.month;
        EXPECT_EQ(window->statusPanel(3), c.zak ? QStringLiteral("miesiąc zaksięgowany") : QString()) << c.month;
        EXPECT_EQ(window->action(QStringLiteral("KM"))->isEnabled(), c.km) << c.month;
        EXPECT_EQ(window->action(QStringLiteral("OM"))->isEnabled(), c.om) << c.month;
        EXPECT_EQ(window->PTRASAPopup(), c.popup) << c.month;
        EXPECT_EQ(window->PKOSZTYPopup(), c.popup) << c.month;
        EXPECT_TRUE(window->action(QStringLiteral("KB"))->isEnabled());
    }
    // The previous selection went back to its own colour and a plain caption.
    EXPECT_EQ(window->monthButton(3)->colour(), kolory::clMoneyGreen);
    EXPECT_FALSE(window->monthButton(3)->bold());
    // Month 5 has no summary row, so once deselected it goes back to clBtnShadow, while posted
    // month 3 goes back to clMoneyGreen.
    EXPECT_EQ(window->monthButton(5)->colour(), kolory::clBtnShadow);
    EXPECT_EQ(window->findChild<QLabel*>(QStringLiteral("tytul"))->text(),
              QStringLiteral("EWIDENCJA PRZEBIEGU POJAZDU miesiąc : wszystkie 2019"));
    click(10);
    EXPECT_EQ(window->findChild<QLabel*>(QStringLiteral("tytul"))->text(),
              QStringLiteral("EWIDENCJA PRZEBIEGU POJAZDU miesiąc : październik 2019"));
    // A sender that is no month button keeps the month.
    window->M01Click(nullptr);
    EXPECT_EQ(state().WybranyMiesiac, QStringLiteral("10"));
}

TEST_F(MainWindowTest, FiltersFollowThePostingMonth)
{
    click(1);
    // Month 1 shows trips LP 1 and 2, both "01", but not LP 4, whose MC is "1". Costs show LP 1
    // only.
    EXPECT_EQ(lps(dane->TTRASA), (QStringList{"1", "2"}));
    EXPECT_EQ(lps(dane->TKOSZTY), QStringList{"1"});
    click(4);
    // Month 4 shows trip LP 3 and no cost, since the costs are in months 01 and 03.
    EXPECT_EQ(lps(dane->TTRASA), QStringList{"3"});
    EXPECT_TRUE(lps(dane->TKOSZTY).isEmpty());
    click(13);
    EXPECT_EQ(lps(dane->TTRASA), (QStringList{"1", "2", "3", "4", "5", "6"}));
    EXPECT_EQ(lps(dane->TKOSZTY), (QStringList{"1", "2"}));
}

TEST_F(MainWindowTest, SortByTitleClick)
{
    click(13);
    window->DBTRASATitleClick(1);
    // Column 1 orders by the date. 01.05, 01.07, 01.08, 01.09, 01.20 and 04.02 give LP 2, 4, 5, 6,
    // 1, 3.
    EXPECT_EQ(lps(dane->TTRASA), (QStringList{"2", "4", "5", "6", "1", "3"}));
    window->DBTRASATitleClick(3);
    // Clicking column 3 leaves this data in the same order.
    EXPECT_EQ(lps(dane->TTRASA), (QStringList{"2", "4", "5", "6", "1", "3"}));
    click(1);  // the month filter holds under the date order
    EXPECT_EQ(lps(dane->TTRASA), (QStringList{"2", "1"}));
    window->DBTRASATitleClick(0);
    // Column 0 orders by LP, so within month 1 the order turns from 2, 1 to 1, 2.
    EXPECT_EQ(lps(dane->TTRASA), (QStringList{"1", "2"}));
    dane->TAUTO.next();  // and so does the vehicle link
    // WA 2's only trip is in month 3, so with month 1 still selected the list is empty.
    EXPECT_TRUE(lps(dane->TTRASA).isEmpty());
}

TEST_F(MainWindowTest, VehicleChangeRecoloursMonths)
{
    click(3);
    EXPECT_TRUE(window->zakShown());
    dane->TAUTO.next();
    // WA 2 has no summary rows. Every month but the selected one shows clBtnShadow, the selected
    // March shows red, KM is off, and WA 2's single March trip, LP 1, is listed.
    for (int m = 1; m <= 12; ++m) {
        if (m == 3) continue;
        EXPECT_EQ(window->monthButton(m)->colour(), kolory::clBtnShadow) << m;
    }
    EXPECT_EQ(window->monthButton(3)->colour(), kolory::clRed);
    EXPECT_FALSE(window->zakShown());
    EXPECT_TRUE(window->action(QStringLiteral("KM"))->isEnabled() == false);
    EXPECT_EQ(lps(dane->TTRASA), QStringList{"1"});
    // Back on WA 1 the posted colours return: January green and the selected March fuchsia.
    dane->TAUTO.prior();
    EXPECT_EQ(window->monthButton(1)->colour(), kolory::clMoneyGreen);
    EXPECT_EQ(window->monthButton(3)->colour(), kolory::clFuchsia);
}

TEST_F(MainWindowTest, StripesOnEvenNumbers)
{
    click(13);
    // With all months selected and no sort, row 0 holds LP 1 and row 1 holds LP 2, an even number.
    // So row 1 gets clInfoBk, and none when the second argument is true.
    ASSERT_EQ(lps(dane->TTRASA).first(), QStringLiteral("1"));
    EXPECT_FALSE(window->DBTRASAPaintColumnCell(0, false));
    EXPECT_EQ(window->DBTRASAPaintColumnCell(1, false), kolory::clInfoBk);
    EXPECT_FALSE(window->DBTRASAPaintColumnCell(1, true));
    EXPECT_EQ(window->DBKOSZTYPaintColumnCell(1, false), kolory::clInfoBk);
}

TEST_F(MainWindowTest, TripGridWidthButtons)
{
    auto* grid = window->findChild<DataGrid*>(QStringLiteral("DBTRASA"));
    window->resize(1200, 700);
    window->niemaClick();
    // niemaClick makes the trips grid 420 pixels narrower than the window, whatever width the
    // window actually took; SpeedButton1Click sets a fixed 630.
    EXPECT_EQ(grid->width(), window->width() - 420);
    window->SpeedButton1Click();
    EXPECT_EQ(grid->width(), 630);
}

TEST_F(MainWindowTest, StripShowsOnlyTheCurrentVehicleAndAClickStaysOnIt)
{
    click(13);
    for (const QString& pnr : {QStringLiteral("WA 1"), QStringLiteral("WA 2")}) {
        SCOPED_TRACE(pnr.toStdString());
        ASSERT_TRUE(dane->TAUTO.locate(QStringLiteral("PNR"), pnr, false));
        EXPECT_EQ(shownInStrip(), QStringList{pnr});
        QWidget* rows = strip()->viewport();
        // Every pixel row of the strip is clicked. Since the strip holds only the current
        // vehicle's row, no click may change the current vehicle.
        for (int y = 0; y < rows->height(); ++y) {
            QTest::mouseClick(rows, Qt::LeftButton, {}, QPoint(20, y));
            EXPECT_EQ(currentPnr(), pnr) << "clicked at " << y;
        }
        EXPECT_EQ(shownInStrip(), QStringList{pnr});
        EXPECT_TRUE(tripsOfCurrentVehicle());
    }
    // The navigator moves the strip with the registers.
    window->findChild<RecordNavigator*>(QStringLiteral("DBNavigator1"))->click(RecordNavigator::Prior);
    EXPECT_EQ(currentPnr(), QStringLiteral("WA 1"));
    EXPECT_EQ(shownInStrip(), QStringList{QStringLiteral("WA 1")});
    // With month 13 selected, all six of WA 1's trips are listed.
    EXPECT_EQ(lps(dane->TTRASA).size(), 6);
}

TEST_F(MainWindowTest, VehicleAddedAndLeftWithEscapeKeepsStripAndRegistersTogether)
{
    click(13);
    for (const Answer answer : {Answer::No, Answer::Yes}) {
        SCOPED_TRACE(answer == Answer::Yes ? "saved" : "dropped");
        ASSERT_TRUE(dane->TAUTO.locate(QStringLiteral("PNR"), QStringLiteral("WA 2"), false));
        bool seen = false;
        // The vehicle dialog is modal, so Opispojazdu1Click does not return until it closes. The
        // lambda reposts itself on the event loop until the dialog is the active modal widget,
        // then drives it from inside.
        std::function<void()> inside = [&] {
            auto* w = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!w) {
                QTimer::singleShot(0, inside);
                return;
            }
            seen = true;
            w->findChild<RecordNavigator*>(QStringLiteral("DBNavigator1"))->click(RecordNavigator::Insert);
            auto* pnr = w->findChild<QLineEdit*>(QStringLiteral("DBEdit7"));
            pnr->setFocus();
            QTest::keyClicks(pnr, QStringLiteral("KR 9"));
            QTest::keyClick(pnr, Qt::Key_Return);
            // The answer is queued just before Escape, because leaving the edited new record asks
            // whether to save it. No drops KR 9 and leaves WA 2 current; Yes keeps KR 9 as the
            // current vehicle.
            d.port.script({answer});
            QTest::keyClick(pnr, Qt::Key_Escape);
            if (w->isVisible()) {
                ADD_FAILURE() << "Escape left the window open";
                w->hide();
            }
        };
        QTimer::singleShot(0, inside);
        window->Opispojazdu1Click();
        ASSERT_TRUE(seen);
        // Lets the events left by the closed dialog run before the registers and the strip are
        // checked.
        QApplication::processEvents();
        EXPECT_FALSE(dane->TAUTO.editing());
        EXPECT_EQ(currentPnr(), answer == Answer::Yes ? QStringLiteral("KR 9") : QStringLiteral("WA 2"));
        EXPECT_EQ(shownInStrip(), QStringList{currentPnr()});
        EXPECT_TRUE(tripsOfCurrentVehicle());
        // Clicking the strip now changes nothing either.
        QTest::mouseClick(strip()->viewport(), Qt::LeftButton, {}, QPoint(20, 1));
        EXPECT_EQ(shownInStrip(), QStringList{currentPnr()});
        EXPECT_TRUE(tripsOfCurrentVehicle());
    }
}
