/*
 * Tests the year-change window. The fixture writes a 2018 year and a default year into a data
 * directory, then opens the main window and the year window over that data. A year is chosen by
 * selecting it in the "Lrok" list and pressing BitBtn1. One test checks that pressing without a
 * selection changes nothing, and that choosing 2018 switches the tables, state and month buttons
 * and closes the window. The other checks that a year given on the command line is kept.
 */
#include "core/app/data_module.h"
#include "core/app/installation.h"
#include "core/store/table.h"
#include "support/data_dir.h"
#include "support/register_fixtures.h"
#include "ui/app/colours.h"
#include "ui/app/main_window.h"
#include "ui/widgets/colour_button.h"
#include "ui/years/year_change_window.h"

#include <QListWidget>

#include <gtest/gtest.h>

using namespace dromak;
using namespace dromak::ui;
using dromak::testing::DataDir;
using dromak::testing::YearWriter;

namespace {

class YearChange : public ::testing::Test {
protected:
    // Order matters: tables and vehicles must exist before d.dane opens the data, and the main
    // window before TWEXF11, which takes it by reference. The month is set to "03" so that the
    // reset to "01" on switching shows.
    void open(const QStringList& args = {})
    {
        QString error;
        ASSERT_TRUE(createYearTables(d.path(), QStringLiteral("2018"), &error));
        YearWriter(d.path(), QStringLiteral("2018")).vehicle(QStringLiteral("WA 2018"), 1600, {1, 2});
        YearWriter(d.path()).vehicle(QStringLiteral("WA 2019"));
        dane = &d.dane(args);
        dane->context().state.WybranyMiesiac = QStringLiteral("03");
        main = std::make_unique<TWEXF>(dane->context());
        main->show();
        window = std::make_unique<TWEXF11>(dane->context(), *main);
        window->show();
        list = window->findChild<QListWidget*>(QStringLiteral("Lrok"));
    }
    void choose(const QString& year)
    {
        // If the year is not listed, value(0) yields a null item.
        list->setCurrentItem(list->findItems(year, Qt::MatchExactly).value(0));
        window->BitBtn1Click();
    }

    DataDir d;
    TDANE* dane = nullptr;
    std::unique_ptr<TWEXF> main;
    std::unique_ptr<TWEXF11> window;
    QListWidget* list = nullptr;
};

} // namespace

TEST_F(YearChange, SwitchesEveryTableToTheChosenYear)
{
    open();
    ASSERT_EQ(list->count(), 2);
    EXPECT_TRUE(list->selectedItems().isEmpty());

    window->BitBtn1Click();  // nothing chosen: nothing changes
    // Exactly one message is logged here, and the log is still one long at the end, so the
    // successful switch logs nothing.
    ASSERT_EQ(d.port.log().size(), 1);
    EXPECT_EQ(d.port.log()[0].message.kind, MessageKind::Information);
    EXPECT_EQ(d.port.log()[0].message.text, QStringLiteral("Wybierz rok z listy."));
    // Before any choice the current year is 2019, the year whose tables hold the vehicle written
    // without a year.
    EXPECT_EQ(dane->context().state.BiezacyRok, QStringLiteral("2019"));
    EXPECT_TRUE(window->isVisible());

    choose(QStringLiteral("2018"));
    const SessionState& s = dane->context().state;
    EXPECT_EQ(s.BiezacyRok, QStringLiteral("2018"));
    EXPECT_EQ(s.WybranyMiesiac, QStringLiteral("01"));
    EXPECT_EQ(dane->TTRASA.fileName(), d.yearTable(QStringLiteral("TRASA"), QStringLiteral("2018")));
    EXPECT_EQ(dane->TAUTO.field(QStringLiteral("PNR")).asString(), QStringLiteral("WA 2018"));
    // The last posted month of 2 matches the months {1, 2} written with the 2018 vehicle.
    EXPECT_EQ(s.OstatniZaksiegowany, 2);
    EXPECT_EQ(main->statusPanel(1), QStringLiteral("2018"));
    EXPECT_EQ(main->monthButton(1)->colour(), kolory::clFuchsia);
    EXPECT_TRUE(main->monthButton(1)->bold());
    EXPECT_EQ(main->monthButton(2)->colour(), kolory::clMoneyGreen);
    EXPECT_FALSE(main->monthButton(3)->bold());
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(d.port.log().size(), 1);
}

TEST_F(YearChange, YearFromTheCommandLineComesBack)
{
    // With "rok 2019" on the command line, choosing 2018 still leaves the state, status panel and
    // vehicle on 2019.
    open({QStringLiteral("rok"), QStringLiteral("2019")});
    choose(QStringLiteral("2018"));
    EXPECT_EQ(dane->context().state.BiezacyRok, QStringLiteral("2019"));
    EXPECT_EQ(main->statusPanel(1), QStringLiteral("2019"));
    EXPECT_EQ(dane->TAUTO.field(QStringLiteral("PNR")).asString(), QStringLiteral("WA 2019"));
}
