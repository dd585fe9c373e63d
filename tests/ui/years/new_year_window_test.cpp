/*
 * Runs the new year window on a test data directory. The window fills its line edits from the
 * directory's state, and BitBtn1Click creates the next year, adds it to ListaLat and makes its
 * AUTO folder. A second click for the same year meets a question that the scripted port answers
 * No, so nothing is created.
 */
#include "core/app/data_module.h"
#include "support/data_dir.h"
#include "ui/years/new_year_window.h"

#include <QDir>
#include <QLineEdit>

#include <gtest/gtest.h>

using namespace dromak;
using namespace dromak::ui;
using dromak::testing::DataDir;

TEST(NewYearWindow, StartOpensTheNextYearAndListsIt)
{
    DataDir d;
    TDANE& dane = d.dane();
    TROKF w(dane.context());
    w.show();
    // The line edits named EROK, SROK and EDR start as 2020, 2019 and the data path.
    EXPECT_EQ(w.findChild<QLineEdit*>(QStringLiteral("EROK"))->text(), QStringLiteral("2020"));
    EXPECT_EQ(w.findChild<QLineEdit*>(QStringLiteral("SROK"))->text(), QStringLiteral("2019"));
    EXPECT_EQ(w.findChild<QLineEdit*>(QStringLiteral("EDR"))->text(), d.path());
    w.BitBtn1Click();
    EXPECT_TRUE(w.log().endsWith(QStringLiteral("KONIEC.")));
    EXPECT_EQ(dane.context().state.ListaLat, (QStringList{QStringLiteral("2019"), QStringLiteral("2020")}));
    EXPECT_TRUE(QDir(d.path() + QStringLiteral("2020/AUTO")).exists());

    // The same year again, answered No: nothing more is logged after the question.
    d.port.script({Answer::No});
    // The log is saved before the second click so that only the new text is searched.
    const QString before = w.log();
    w.BitBtn1Click();
    EXPECT_EQ(dane.context().state.ListaLat.size(), 2);
    EXPECT_FALSE(w.log().mid(before.size()).contains(QStringLiteral("KONIEC.")));
}
