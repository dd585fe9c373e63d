// The working directory's lock across programs: flock(2) on lock files in it.

#include "core/store/workdir_lock.h"
#include "support/lock_holder.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace dromak;
using dromak::testing::lockable;
using dromak::testing::LockHolder;

namespace {

// Each WorkdirLock opens the files itself, so two of them in one process contend like two
// programs do.
class WorkdirLockTest : public ::testing::Test {
protected:
    // Gives each test a fresh lock on the fixture's directory with a 150 ms wait, so every refused
    // acquire here returns after about that long instead of holding the test up.
    std::unique_ptr<WorkdirLock> make(const QString& program = QStringLiteral("test"))
    {
        // A separate object per call: two locks made here contend as two programs would.
        auto lock = std::make_unique<WorkdirLock>(dir.path(), program);
        lock->setWaitMs(150);
        return lock;
    }
    [[nodiscard]] QString mainFile() const { return WorkdirLock::mainFile(dir.path()); }
    [[nodiscard]] QString writeFile() const { return WorkdirLock::writeFile(dir.path()); }
    // Removed with the fixture, so each test starts without lock files.
    QTemporaryDir dir;
};

TEST_F(WorkdirLockTest, SharedRunsMeetEachOtherButNotAnExclusiveOne)
{
    auto a = make();
    auto b = make();
    auto restore = make();
    ASSERT_TRUE(a->acquire(Dostep::Odczyt));
    ASSERT_TRUE(b->acquire(Dostep::Zapis));
    // Here a holds Odczyt and b holds Zapis at the same time, so Wylaczny is refused after the
    // wait and refusal() says why.
    EXPECT_FALSE(restore->acquire(Dostep::Wylaczny));
    EXPECT_TRUE(
        restore->refusal().startsWith(QStringLiteral("Katalog roboczy jest używany przez inny program (")))
        << restore->refusal().toStdString();
    a->release();
    b->release();
    // Only once both shared runs have released does Wylaczny go through.
    ASSERT_TRUE(restore->acquire(Dostep::Wylaczny));
    auto late = make();
    // While Wylaczny is held, each of the three kinds is refused to a further lock.
    for (Dostep d : {Dostep::Odczyt, Dostep::Zapis, Dostep::Wylaczny})
        EXPECT_FALSE(late->acquire(d));
}

TEST_F(WorkdirLockTest, WritersTakeTurnsWhileReadersGoOn)
{
    auto posting = make();
    auto entry = make();
    auto reader = make();
    ASSERT_TRUE(posting->acquire(Dostep::Zapis));
    // A second Zapis is refused while posting holds one, yet Odczyt still goes through beside it.
    EXPECT_FALSE(entry->acquire(Dostep::Zapis));
    EXPECT_TRUE(reader->acquire(Dostep::Odczyt));
    // A running program's own step (the window's) waits for the other writer as well.
    EXPECT_FALSE(reader->beginWrite());
    // Once posting lets go, the reader's own write step is granted.
    posting->release();
    ASSERT_TRUE(reader->beginWrite());
    ASSERT_TRUE(reader->beginWrite()); // steps nest
    reader->endWrite();
    // Steps are counted: after one endWrite the outer step still holds, so entry stays refused
    // until the second endWrite balances the two beginWrite calls.
    EXPECT_FALSE(entry->acquire(Dostep::Zapis));
    reader->endWrite();
    EXPECT_TRUE(entry->acquire(Dostep::Zapis));
}

TEST_F(WorkdirLockTest, ARefusedUpgradeKeepsTheSharedLock)
{
    auto window = make();
    auto other = make();
    ASSERT_TRUE(window->acquire(Dostep::Odczyt));
    ASSERT_TRUE(other->acquire(Dostep::Odczyt));
    // The upgrade waits out the timeout because other holds Odczyt, then fails without dropping
    // window's own lock.
    EXPECT_FALSE(window->upgrade());
    EXPECT_TRUE(window->shared());
    other->release();
    // Still held: nobody may replace the tables under the window.
    EXPECT_FALSE(lockable(mainFile(), true));
    // A refused upgrade leaves no write step open.
    EXPECT_FALSE(window->writing());

    ASSERT_TRUE(window->upgrade());
    EXPECT_TRUE(window->exclusive());
    // After the upgrade even the probe with false fails, where only the one with true failed while
    // the lock was shared.
    EXPECT_FALSE(lockable(mainFile(), false));
    EXPECT_FALSE(other->acquire(Dostep::Odczyt));
    window->downgrade();
    EXPECT_TRUE(window->shared());
    EXPECT_FALSE(window->writing());
    // downgrade gives back the shared lock: other may join again, and the main file still cannot
    // be taken with true.
    EXPECT_TRUE(other->acquire(Dostep::Odczyt));
    EXPECT_FALSE(lockable(mainFile(), true));
}

TEST_F(WorkdirLockTest, AnUpgradeInsideAnExclusiveRunStaysExclusive)
{
    auto repair = make();
    ASSERT_TRUE(repair->acquire(Dostep::Wylaczny));
    // Inside Wylaczny, upgrade succeeds at once and the following downgrade does not lower the run
    // below exclusive.
    ASSERT_TRUE(repair->upgrade());
    repair->downgrade();
    EXPECT_TRUE(repair->exclusive());
    EXPECT_FALSE(lockable(mainFile(), false));
}

TEST_F(WorkdirLockTest, ARefusalNamesTheProgramHoldingTheLockAndComesInTime)
{
    LockHolder holder(mainFile(), true);
    ASSERT_TRUE(holder.holding());
    auto lock = make();
    // With 400 ms, the elapsed time shows the refusal comes only after the full wait and well
    // before 3 s.
    lock->setWaitMs(400);
    QElapsedTimer t;
    t.start();
    EXPECT_FALSE(lock->acquire(Dostep::Odczyt));
    EXPECT_GE(t.elapsed(), 400);
    EXPECT_LT(t.elapsed(), 3000);
    // The refusal quotes the outside holder's pid followed by its flock -x command.
    EXPECT_TRUE(lock->refusal().contains(QStringLiteral("(pid %1: flock -x ").arg(holder.pid())))
        << lock->refusal().toStdString();
    holder.end();
    // Once the outside holder ends, the same object acquires.
    EXPECT_TRUE(lock->acquire(Dostep::Odczyt));
}

TEST_F(WorkdirLockTest, LockFilesLeftBehindBlockNothing)
{
    {
        auto gone = make(QStringLiteral("dromak-cli odtworz"));
        ASSERT_TRUE(gone->acquire(Dostep::Wylaczny));
    }
    // The lock was released as the scope ended; both files stay behind.
    ASSERT_TRUE(QFile::exists(mainFile()));
    ASSERT_TRUE(QFile::exists(writeFile()));
    // What a killed program leaves: its note in the files and no lock.
    for (const QString& f : {mainFile(), writeFile()}) {
        QFile file(f);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // A pid and program name written into each file, with no lock taken on it.
        file.write("999999999 dromak-cli odtworz\n");
    }
    // lockHolders finds no holder in either file: the note alone does not make one.
    EXPECT_TRUE(lockHolders(mainFile()).isEmpty());
    EXPECT_TRUE(lockHolders(writeFile()).isEmpty());
    auto next = make();
    // Wylaczny is granted over the leftover files.
    EXPECT_TRUE(next->acquire(Dostep::Wylaczny));
}

} // namespace
