/*
 * Checks whether a lock could be taken on a file, and runs a separate flock(1) process that holds
 * one until it is ended. The constructor starts that process in a group of its own. It then polls
 * the kernel's list of holders through lockHolders until its own pid appears, and only then sets
 * the holding flag. end kills the whole group and clears the flag; the destructor calls end.
 */
#include "support/lock_holder.h"

#include "core/store/workdir_lock.h"

#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace dromak::testing {

bool lockable(const QString& file, bool exclusive)
{
    // O_CREAT lets a file that does not exist yet be probed too, and creates it as it does so.
    // Closing the descriptor right after the attempt lets any lock that was taken go.
    const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    const bool free = ::flock(fd, (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) == 0;
    ::close(fd);
    return free;
}

LockHolder::LockHolder(const QString& file, bool exclusive)
{
    // The modifier runs in the child before exec, so flock and the sleep it starts share a new
    // group that end can kill as a whole.
    m_process.setChildProcessModifier([] { ::setpgid(0, 0); });
    m_process.start(QStringLiteral("flock"), {exclusive ? QStringLiteral("-x") : QStringLiteral("-s"), file,
                                              QStringLiteral("sleep"), QStringLiteral("60")});
    if (!m_process.waitForStarted(5000)) return;
    // Held once the kernel lists the lock under its process (a conflicting lock that cannot be
    // had would say nothing when the test itself holds one).
    const QString self = QStringLiteral("pid %1").arg(m_process.processId());
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 5000) {
        // lockHolders joins holders with "; ". An entry matches only as exactly "pid N", or as
        // "pid N" followed by ':'.
        for (const QString& holder : lockHolders(file).split(QStringLiteral("; "))) {
            if (holder == self || holder.startsWith(self + u':')) {
                m_holding = true;
                return;
            }
        }
        QThread::msleep(10);
    }
}

LockHolder::~LockHolder()
{
    end();
}

void LockHolder::end()
{
    if (m_process.state() == QProcess::NotRunning) return;
    ::kill(-pid_t(m_process.processId()), SIGKILL);
    m_process.waitForFinished(5000);
    m_holding = false;
}

} // namespace dromak::testing
