/*
 * Tests Startup against a prepared data directory. A normal start shows the main window after
 * splash steps 0, 33, 66, 99 and 100. A damaged year table is reported once and start goes on,
 * while a missing parameter table stops start after step 33 with no window. Help opens at its
 * first topic. Messages are read from the directory's port, and the printer warning is filtered
 * out because whether it appears depends on the machine.
 */
#include "core/app/data_module.h"
#include "support/data_dir.h"
#include "ui/app/help_window.h"
#include "ui/app/main_window.h"
#include "ui/app/startup.h"

#include <QApplication>
#include <QFile>
#include <QPrinterInfo>

#include <gtest/gtest.h>

using namespace dromak;
using namespace dromak::ui;
using dromak::testing::DataDir;

namespace {

// What start-up said besides the printer warning a machine without printers gets.
QStringList otherMessages(const DataDir& d)
{
    // removeAll drops every copy of the printer warning, so it is ignored however often it was
    // shown.
    QStringList out = d.port.texts();
    out.removeAll(QStringLiteral("Uwaga nie posiadasz zainstalowanej drukarki !!"));
    return out;
}

} // namespace

TEST(Startup, OpensTheMainWindowOnAnInstalledDirectory)
{
    DataDir d;
    Startup s({}, QStringLiteral(DROMAK_TEST_BIN_DIR), d.path(), &d.port, &d.clock);
    ASSERT_TRUE(s.run());
    ASSERT_NE(s.mainWindow(), nullptr);
    EXPECT_TRUE(s.mainWindow()->isVisible());
    // Start-up records each splash progress value it shows, in order, ending at 100 once the
    // window is up.
    EXPECT_EQ(s.splashSteps(), (QList<int>{0, 33, 66, 99, 100}));
    EXPECT_EQ(QApplication::applicationName(), QStringLiteral("Dromak 2019"));
    EXPECT_EQ(s.mainWindow()->windowTitle(), QStringLiteral("Dromak 2019 "));
    EXPECT_EQ(s.context().state.Dzisiaj, QStringLiteral("2019.03.05"));
    EXPECT_TRUE(otherMessages(d).isEmpty());
    // Processing events lets messages queued during start-up appear, so the count below sees the
    // printer warning too.
    QApplication::processEvents();
    // After the events are processed the printer warning is the only message, and it appears only
    // when the machine has no printers.
    EXPECT_EQ(d.port.texts().size(), QPrinterInfo::availablePrinters().isEmpty() ? 1 : 0);
    s.mainWindow()->close();
}

TEST(Startup, BrokenYearTableIsReportedOnceAndTheWindowOpens)
{
    DataDir d;
    QFile f(d.yearTable(QStringLiteral("STAWKA")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The STAWKA year table is overwritten with bytes that are not a valid table, so opening it
    // fails during start-up.
    f.write("zepsute");
    f.close();
    Startup s({}, QStringLiteral(DROMAK_TEST_BIN_DIR), d.path(), &d.port, &d.clock);
    ASSERT_TRUE(s.run());
    ASSERT_EQ(otherMessages(d).size(), 1);
    EXPECT_TRUE(otherMessages(d)[0].startsWith(QStringLiteral("Błąd otwarcia bazy : Stawki : ")));
    // The broken table stays closed while the rest of start-up carries on.
    EXPECT_FALSE(s.context().DANE().TSTAWKA.isOpen());
    s.mainWindow()->close();
}

TEST(Startup, MissingParameterTableEndsBeforeAnyWindow)
{
    DataDir d;
    ASSERT_TRUE(QFile::remove(d.file(QStringLiteral("WEX.DB"))));
    Startup s({}, QStringLiteral(DROMAK_TEST_BIN_DIR), d.path(), &d.port, &d.clock);
    EXPECT_FALSE(s.run());
    EXPECT_EQ(s.mainWindow(), nullptr);
    // Only the first two splash steps were shown, so the missing table stops start-up before
    // anything later.
    EXPECT_EQ(s.splashSteps(), (QList<int>{0, 33}));
}

TEST(Startup, HelpOpensAtItsFirstTopic)
{
    DataDir d;
    Startup s({}, QStringLiteral(DROMAK_TEST_BIN_DIR), d.path(), &d.port, &d.clock);
    ASSERT_TRUE(s.run());
    s.mainWindow()->Pomocnik1Click();
    auto* help = s.mainWindow()->findChild<HelpWindow*>();
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(help->isVisible());
    EXPECT_TRUE(help->text().contains(QStringLiteral("Księgowanie miesięczne")));
    s.mainWindow()->close();
}
