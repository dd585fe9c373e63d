// A writer killed in the middle of a long transaction: the table comes back at its last
// committed state, repaired by SQLite from the journal the writer left.

#include "store_test_support.h"

#include <QFileInfo>

#include <csignal>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace dromak;
using namespace dromak::store_test;

namespace {

constexpr int kCommitted = 1000;
constexpr int kUncommitted = 50000;

void insertTrips(Table& t, int from, int to, int signalAt, int signalFd)
{
    for (int lp = from; lp <= to; ++lp) {
        addTrip(t, 1, lp, u8("2019.03.05"), 3, u8("niezatwierdzony wpis numer %1").arg(lp));
        if (lp == signalAt) {
            const char c = 'm';
            if (write(signalFd, &c, 1) != 1) _exit(4);
        }
    }
}

// Runs in the forked child; never returns.
[[noreturn]] void writer(const QString& file, int readyFd, int holdFd)
{
    int code = 3;
    try {
        StoreSession session;
        Table t(session, u8("TTRASA"));
        openTable(t, file);
        {
            Transaction tx(t);
            insertTrips(t, 1, kCommitted, -1, -1);
            tx.commit();
        }
        Transaction tx(t);
        insertTrips(t, kCommitted + 1, kCommitted + kUncommitted, kCommitted + kUncommitted / 2, readyFd);
        // Wait for the kill; the parent never writes here.
        char c = 0;
        if (read(holdFd, &c, 1) < 0) code = 5;
    } catch (...) {
        code = 2;
    }
    _exit(code);
}

} // namespace

TEST(KilledWriter, TableComesBackAtItsLastCommit)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(u8("TRASA.DB"));
    {
        StoreSession session;
        session.createTable(file, u8("TRASA"), tripFields(), tripIndexes());
    }

    int ready[2], hold[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(hold), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(ready[0]);
        close(hold[1]);
        writer(file, ready[1], hold[0]);
    }
    close(ready[1]);
    close(hold[0]);
    char c = 0;
    const ssize_t got = read(ready[0], &c, 1);  // 0 when the writer died on its own
    kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    close(ready[0]);
    close(hold[1]);
    ASSERT_EQ(got, 1) << "the writer stopped before the middle of its transaction, exit status "
                      << (WIFEXITED(status) ? WEXITSTATUS(status) : -1);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    EXPECT_TRUE(QFileInfo::exists(file + u8("-journal"))) << "the writer left no journal to repair from";

    {
        StoreSession session;
        Table t(session, u8("TTRASA"));
        openTable(t, file);
        EXPECT_EQ(t.recordCount(), kCommitted);
        t.last();
        EXPECT_EQ(t.field(u8("LP")).asInt(), kCommitted);
        EXPECT_EQ(t.integrityProblem(), QString());
        // The counter is back where the commit left it as well.
        const qint64 lastNumber = t.field(u8("AUTO")).asInt();
        addTrip(t, 1, kCommitted + 1);
        EXPECT_GT(t.field(u8("AUTO")).asInt(), lastNumber);
    }
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{u8("TRASA.DB")});
    EXPECT_EQ(sqliteCount(file, u8("TRASA")), kCommitted + 1);
}
