// The window program and other programs on one working directory.

#include "core/store/workdir_lock.h"
#include "support/data_dir.h"
#include "support/lock_holder.h"
#include "ui/app/main_window.h"
#include "ui/app/startup.h"
#include "ui/maintenance/archive_window.h"
#include "ui/maintenance/index_repair_window.h"
#include "ui/years/new_year_window.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace dromak;
using namespace dromak::ui;
using dromak::testing::DataDir;
using dromak::testing::lockable;
using dromak::testing::LockHolder;

namespace {

const QString kRefused = QStringLiteral("Katalog roboczy jest używany przez inny program (pid %1: flock ");

bool saidRefused(const DataDir& d, const LockHolder& holder)
{
    for (const QString& t : d.port.texts())
        if (t.startsWith(kRefused.arg(holder.pid()))) return true;
    return false;
}

} // namespace

TEST(StartupLock, TheWindowDoesNotStartWhileARestoreReplacesTheTables)
{
    DataDir d;
    LockHolder restore(WorkdirLock::mainFile(d.path()), true);
    ASSERT_TRUE(restore.holding());
    Startup s({}, QStringLiteral(DROMAK_TEST_BIN_DIR), d.path(), &d.port, &d.clock);
    EXPECT_FALSE(s.run());
    EXPECT_EQ(s.mainWindow(), nullptr);
    EXPECT_TRUE(s.splashSteps().isEmpty());
    EXPECT_FALSE(s.context().hasDANE());
    EXPECT_TRUE(saidRefused(d, restore)) << d.port.texts().join(u'\n').toStdString();
}

TEST(StartupLock, TheWindowHoldsTheDirectoryForItsRunAndLetsItGoAtTheEnd)
{
    DataDir d;
    const QString lock = WorkdirLock::mainFile(d.path());
    {
        Startup s({}, QStringLiteral(DROMAK_TEST_BIN_DIR), d.path(), &d.port, &d.clock);
        ASSERT_TRUE(s.run());
        EXPECT_FALSE(lockable(lock, true));
        EXPECT_TRUE(lockable(lock, false));
        s.mainWindow()->close();
    }
    EXPECT_TRUE(lockable(lock, true));
}

// Restore, index repair and the new year replace or create table files: never beside another
// program, and the window keeps its own shared lock whatever the outcome.
TEST(StartupLock, OperationsOnWholeDirectoriesWaitUntilTheWindowIsAlone)
{
    DataDir d;
    const QString lock = WorkdirLock::mainFile(d.path());
    Startup s({}, QStringLiteral(DROMAK_TEST_BIN_DIR), d.path(), &d.port, &d.clock);
    ASSERT_TRUE(s.run());
    AppContext& ctx = s.context();
    ASSERT_NE(ctx.workdirLock, nullptr);
    ctx.workdirLock->setWaitMs(300);
    TARCHF archive(ctx, s.mainWindow());
    TAWARIAF repair(ctx, s.mainWindow());
    TROKF year(ctx, s.mainWindow());
    year.show();
    {
        LockHolder cli(lock, false);
        ASSERT_TRUE(cli.holding());
        // Refused before their questions: the scripted user has no answer for one.
        archive.BitBtn4Click();
        repair.Button1Click();
        year.BitBtn1Click();
        EXPECT_EQ(d.port.texts().filter(kRefused.arg(cli.pid())).size(), 3)
            << d.port.texts().join(u'\n').toStdString();
        EXPECT_TRUE(repair.log().isEmpty());
        EXPECT_TRUE(year.log().isEmpty());
        EXPECT_FALSE(QFileInfo::exists(d.path() + QStringLiteral("2020")));
        EXPECT_TRUE(ctx.workdirLock->shared());
    }
    year.BitBtn1Click();
    EXPECT_TRUE(year.log().endsWith(QStringLiteral("KONIEC.")) ||
                year.log().endsWith(QStringLiteral("KONIEC.\n")))
        << year.log().toStdString();
    EXPECT_TRUE(QFileInfo::exists(d.yearTable(QStringLiteral("TRASA"), QStringLiteral("2020"))));
    // Back to shared: another program may start again, no one may replace the tables.
    EXPECT_TRUE(ctx.workdirLock->shared());
    EXPECT_TRUE(lockable(lock, false));
    EXPECT_FALSE(lockable(lock, true));
    year.close();
    s.mainWindow()->close();
}
