/*
 * Checks TPRACA on its own and as the progress port of a started program, and the two print
 * parameter windows TWexF10 and TWexF9. TPRACA is driven by Start, Postep and Stop and read
 * through title, value and percent. The parameter windows are shown, edited through their line
 * edits and closed. On closing, TWexF10 writes its margins, and TWexF9 checks the page number and
 * either stays open or stores the offset.
 */
#include "core/app/data_module.h"
#include "core/store/table.h"
#include "support/data_dir.h"
#include "ui/app/main_window.h"
#include "ui/app/startup.h"
#include "ui/print/print_parameters_window.h"
#include "ui/print/progress_window.h"

#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

using namespace dromak;
using namespace dromak::ui;
using dromak::testing::DataDir;

TEST(ProgressWindow, BarAndPercentage)
{
    TPRACA w;
    w.Start(QStringLiteral("Księgowanie trasy"), 12);
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.title(), QStringLiteral("Księgowanie trasy"));
    EXPECT_EQ(w.percent(), 0);
    for (int i = 0; i < 5; ++i) w.Postep();
    EXPECT_EQ(w.percent(), 41);  // 5 of 12, cut
    for (int i = 0; i < 9; ++i) w.Postep();  // more than the maximum: the bar stays full
    EXPECT_EQ(w.value(), 12);
    EXPECT_EQ(w.percent(), 100);
    w.Start(QStringLiteral("Zapis danych do bazy"), 0);  // a second start resets
    w.Postep();
    // With a maximum of 0 a step still shows 0 percent.
    EXPECT_EQ(w.percent(), 0);
    EXPECT_EQ(w.title(), QStringLiteral("Zapis danych do bazy"));
    w.Stop();
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(w.value(), 0);
}

TEST(ProgressWindow, IsTheProgramsProgressPort)
{
    DataDir d;
    // Startup runs the whole program start against the temporary data directory with the test port
    // and clock; its context's progress calls must then show on the window it made.
    Startup s({}, QStringLiteral(DROMAK_TEST_BIN_DIR), d.path(), &d.port, &d.clock);
    ASSERT_TRUE(s.run());
    ASSERT_NE(s.progressWindow(), nullptr);
    s.context().progress.Start(QStringLiteral("Archiwowanie"), 4);
    s.context().progress.Postep();
    EXPECT_EQ(s.progressWindow()->title(), QStringLiteral("Archiwowanie"));
    // One step of four gives 25 percent.
    EXPECT_EQ(s.progressWindow()->percent(), 25);
    s.context().progress.Stop();
    s.mainWindow()->close();
}

TEST(PrintParameters, MarginsAreSavedOnClosing)
{
    DataDir d;
    TDANE& dane = d.dane();
    TWexF10 w(dane.context());
    w.show();
    auto* top = w.findChild<QLineEdit*>(QStringLiteral("DBEdit1"));
    EXPECT_EQ(top->text(), QStringLiteral("10"));
    top->setFocus();
    top->selectAll();
    // keyClicks replaces the selected 10 with 25, typing as a user would.
    QTest::keyClicks(top, QStringLiteral("25"));
    w.close();
    // Closing must post the edit, so TPARA is no longer editing and a fresh load sees P2 as 25
    // while P3 keeps its 10.
    EXPECT_FALSE(dane.TPARA.editing());
    TDANE& again = d.dane();
    EXPECT_EQ(again.TPARA.field(QStringLiteral("P2")).asInt(), 25);
    EXPECT_EQ(again.TPARA.field(QStringLiteral("P3")).asInt(), 10);
    EXPECT_TRUE(d.port.log().isEmpty());
}

TEST(PageNumbering, OffsetShownAndTakenBack)
{
    DataDir d;
    TDANE& dane = d.dane();
    dane.context().state.WybranyMiesiac = QStringLiteral("04");
    TWexF9 w(dane.context());
    w.przesuniecie = 7;
    w.show();
    auto* nr = w.findChild<QLineEdit*>(QStringLiteral("ENr"));
    // The number shown is the offset plus one: 7 shows as 8, and 20 typed at the end stores 19.
    EXPECT_EQ(nr->text(), QStringLiteral("8"));
    EXPECT_EQ(w.findChild<QLineEdit*>(QStringLiteral("Emc"))->text(), QStringLiteral("04"));

    nr->setText(QStringLiteral("dwa"));
    w.close();
    EXPECT_TRUE(w.isVisible());  // not a whole number: the window stays and the offset too
    EXPECT_EQ(w.przesuniecie, 7);
    ASSERT_EQ(d.port.log().size(), 1);
    EXPECT_EQ(d.port.log()[0].message.kind, MessageKind::Error);

    // 0 and a negative number lie below the range and 2147483647 lies far above 999999, so each
    // close is refused.
    for (const char* wrong : {"0", "-3", "2147483647"}) {
        nr->setText(QString::fromLatin1(wrong));
        w.close();
        EXPECT_TRUE(w.isVisible()) << wrong;
    }
    EXPECT_EQ(d.port.texts().last(), QStringLiteral("Numer strony musi być liczbą od 1 do 999999."));
    EXPECT_EQ(w.przesuniecie, 7);

    nr->setText(QStringLiteral("20"));
    w.close();
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(w.przesuniecie, 19);
}
