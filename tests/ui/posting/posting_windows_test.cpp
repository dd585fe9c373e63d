/*
 * Checks the posting commands of the TWEXF main window and of the TWEXF3 summary built on the same
 * data. The fixture writes one vehicle with a 100 km trip in each month from January to April and
 * a 250 cost in February, then opens the data and shows the main window. post selects a month
 * button and triggers the KM action, so every posting goes through the menu path the user takes.
 * Posting state is read back from SessionState, from the colours of the month buttons and from
 * whether the KM and OM actions are enabled.
 */
#include "core/app/app_context.h"
#include "core/app/data_module.h"
#include "core/print/text_print.h"
#include "core/store/table.h"
#include "support/data_dir.h"
#include "support/register_fixtures.h"
#include "ui/app/colours.h"
#include "ui/app/main_window.h"
#include "ui/posting/summary_window.h"
#include "ui/widgets/colour_button.h"
#include "ui/widgets/data_grid.h"

#include <QAction>
#include <QApplication>
#include <QTimer>

#include <gtest/gtest.h>

using namespace dromak;
using namespace dromak::ui;
using dromak::testing::DataDir;
using dromak::testing::YearWriter;

namespace {

class PostingWindows : public ::testing::Test {
protected:
    void SetUp() override
    {
        YearWriter w(d.path());
        const qint64 g = w.vehicle(QStringLiteral("WA 123"), 1600);
        for (int m = 1; m <= 4; ++m)
            w.trip(g, m, QStringLiteral("%1").arg(m, 2, 10, QLatin1Char('0')), QStringLiteral("2019.%1.10").arg(m, 2, 10, QLatin1Char('0')), 100, 1);
        w.cost(g, 1, QStringLiteral("02"), QStringLiteral("2019.02.11"), 250);
        dane = &d.dane();
        window = std::make_unique<TWEXF>(dane->context());
        window->show();
    }
    // KM acts on the selected month, and the first test shows it disabled while that month is not
    // the next to post.
    void post(int month)
    {
        window->M01Click(window->monthButton(month));
        window->action(QStringLiteral("KM"))->trigger();
    }

    DataDir d;
    TDANE* dane = nullptr;
    std::unique_ptr<TWEXF> window;
};

} // namespace

TEST_F(PostingWindows, MonthlyPostingFromTheMenuMarksTheMonthAndMovesTheCommands)
{
    SessionState& s = dane->context().state;
    window->M01Click(window->monthButton(2));
    EXPECT_FALSE(window->action(QStringLiteral("KM"))->isEnabled());  // January first
    post(1);
    post(2);
    EXPECT_EQ(s.OstatniZaksiegowany, 2);
    EXPECT_EQ(s.WybranyMiesiac, QStringLiteral("02"));
    EXPECT_EQ(window->monthButton(1)->colour(), kolory::clMoneyGreen);
    EXPECT_EQ(window->monthButton(2)->colour(), kolory::clFuchsia);  // posted and selected
    EXPECT_FALSE(window->action(QStringLiteral("KM"))->isEnabled());
    EXPECT_TRUE(window->action(QStringLiteral("OM"))->isEnabled());

    // OM takes back only the last posting: February turns red and KM is enabled again for it.
    window->action(QStringLiteral("OM"))->trigger();
    EXPECT_EQ(s.OstatniZaksiegowany, 1);
    EXPECT_EQ(window->monthButton(2)->colour(), kolory::clRed);
    EXPECT_TRUE(window->action(QStringLiteral("KM"))->isEnabled());

    // The current posting marks nothing.
    window->action(QStringLiteral("KB"))->trigger();
    // KB leaves OstatniZaksiegowany at 1, while TSUMA still holds 12 rows.
    EXPECT_EQ(s.OstatniZaksiegowany, 1);
    EXPECT_EQ(dane->TSUMA.recordCount(), 12);
}

TEST_F(PostingWindows, SummaryShowsPostedMonthsOnInfoBackgroundAndPrintsTheGrid)
{
    post(1);
    post(2);
    post(3);
    AppContext& ctx = dane->context();
    ctx.state.SkrotFirmy = QStringLiteral("FIRMA");
    TWEXF3 summary(ctx);
    summary.show();
    EXPECT_EQ(summary.windowTitle(), QStringLiteral("Zestawienie miesięczne kosztów"));
    ASSERT_EQ(dane->TSUMA.viewRowCount(), 12);
    // Only rows 0 to 2, the three posted months, get the clInfoBk background; row 0 asked with
    // true gets no colour.
    for (int row = 0; row < 12; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(summary.DBPaintColumnCell(row, false), row < 3 ? std::optional<QColor>(kolory::clInfoBk) : std::nullopt);
    }
    EXPECT_EQ(summary.DBPaintColumnCell(0, true), std::nullopt);

    summary.SpeedButton1Click();
    // The printout is read back as text from the DRUK preview: index 1 carries the title with the
    // registration and NAZ1, index 2 is 133 characters wide and index 6 opens the January row.
    const QStringList lines = ctx.DRUK().podglad().split(u'\n');
    ASSERT_GT(lines.size(), 20);
    const QString naz1 = dane->TAUTO.field(QStringLiteral("NAZ1")).asString();
    EXPECT_EQ(lines[1], QStringLiteral("&GWydruk : Zestawienie z Ewidencji Pojazdu :WA 123 ") + naz1);
    EXPECT_EQ(lines[2].size(), 133);
    EXPECT_TRUE(lines[6].startsWith(QStringLiteral("|Styczeń         |")));
    EXPECT_TRUE(lines[6].endsWith(QStringLiteral("|")));
}

TEST_F(PostingWindows, SummaryButtonOpensTheWindowModally)
{
    bool seen = false;
    // Queued before the trigger so it runs inside the modal loop. Whatever modal widget is active
    // gets closed, so the trigger cannot block even when that widget is not a TWEXF3.
    QTimer::singleShot(0, [&] {
        auto* w = qobject_cast<TWEXF3*>(QApplication::activeModalWidget());
        seen = w != nullptr;
        if (w) w->close();
        else if (QWidget* m = QApplication::activeModalWidget()) m->close();
    });
    window->action(QStringLiteral("ToolButton7"))->trigger();
    EXPECT_TRUE(seen);
}
