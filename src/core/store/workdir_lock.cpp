#include "core/store/workdir_lock.h"

#include "core/app/ports.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <chrono>
#include <optional>
#include <thread>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace dromak {

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kPoll = std::chrono::milliseconds(20);

// flock without waiting; false when another process holds a conflicting lock.
bool tryFlock(int fd, int operation)
{
    for (;;) {
        if (::flock(fd, operation | LOCK_NB) == 0) return true;
        if (errno != EINTR) return false;
    }
}

int openLockFile(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    // A directory the user may only read: the lock still works on a file that is there.
    if (fd < 0) fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
    return fd;
}

// What runs under a process id, as its command line; empty when it is gone or cannot be read.
QString describeProcess(qint64 pid)
{
    QFile f(QStringLiteral("/proc/%1/cmdline").arg(pid));
    if (!f.open(QIODevice::ReadOnly)) return {};
    QList<QByteArray> parts = f.readAll().split('\0');
    while (!parts.isEmpty() && parts.last().isEmpty())
        parts.removeLast();
    if (parts.isEmpty()) return {};
    QStringList words{QFileInfo(QFile::decodeName(parts.first())).fileName()};
    for (qsizetype i = 1; i < parts.size(); ++i)
        words << QFile::decodeName(parts[i]);
    QString text = words.join(u' ');
    if (text.size() > 100) text = text.left(97) + QStringLiteral("...");
    return text;
}

// Processes holding a flock on the file, from the kernel's list of locks (nothing when there is
// no such list); waiters ("->") hold nothing yet.
std::optional<QList<qint64>> flockHolders(const QString& path)
{
    QFile locks(QStringLiteral("/proc/locks"));
    if (!locks.open(QIODevice::ReadOnly)) return std::nullopt;
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return QList<qint64>{};
    const QString device = QStringLiteral("%1:%2:%3")
                               .arg(major(st.st_dev), 2, 16, QLatin1Char('0'))
                               .arg(minor(st.st_dev), 2, 16, QLatin1Char('0'))
                               .arg(quint64(st.st_ino));
    QList<qint64> pids;
    // Files under /proc tell no size: read to the end, not up to it.
    const QList<QByteArray> lines = locks.readAll().split('\n');
    for (const QByteArray& line : lines) {
        const QStringList w = QString::fromLatin1(line).split(u' ', Qt::SkipEmptyParts);
        if (w.size() < 6 || w.contains(QStringLiteral("->")) || w[1] != u"FLOCK") continue;
        if (w[5] != device) continue;
        bool ok = false;
        const qint64 pid = w[4].toLongLong(&ok);
        if (ok && pid > 0 && pid != ::getpid() && !pids.contains(pid)) pids << pid;
    }
    return pids;
}

// The "pid program" a holder wrote into the file, when that process still lives.
QString stampedHolder(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    const QString line = QString::fromUtf8(f.readLine(4096)).trimmed();
    bool ok = false;
    const qint64 pid = line.section(u' ', 0, 0).toLongLong(&ok);
    if (!ok || pid <= 0 || pid == ::getpid()) return {};
    if (::kill(pid_t(pid), 0) != 0 && errno != EPERM) return {};
    return QStringLiteral("pid %1: %2").arg(pid).arg(line.section(u' ', 1));
}

} // namespace

QString WorkdirLock::mainFile(const QString& directory)
{
    return QDir(directory).filePath(QStringLiteral(".dromak.lock"));
}

QString WorkdirLock::writeFile(const QString& directory)
{
    return QDir(directory).filePath(QStringLiteral(".dromak-zapis.lock"));
}

QString lockHolders(const QString& file)
{
    const std::optional<QList<qint64>> pids = flockHolders(file);
    // Without the kernel's list of locks, the last exclusive holder's own note.
    if (!pids) return stampedHolder(file);
    QStringList found;
    for (qint64 pid : *pids) {
        const QString what = describeProcess(pid);
        found << (what.isEmpty() ? QStringLiteral("pid %1").arg(pid)
                                 : QStringLiteral("pid %1: %2").arg(pid).arg(what));
    }
    return found.join(QStringLiteral("; "));
}

WorkdirLock::WorkdirLock(const QString& directory, const QString& program)
    : m_directory(directory)
    , m_program(program)
{
}

WorkdirLock::~WorkdirLock()
{
    release();
    if (m_mainFd >= 0) ::close(m_mainFd);
    if (m_writeFd >= 0) ::close(m_writeFd);
}

bool WorkdirLock::openFiles()
{
    if (m_mainFd < 0) m_mainFd = openLockFile(mainFile(m_directory));
    if (m_writeFd < 0) m_writeFd = openLockFile(writeFile(m_directory));
    return m_mainFd >= 0 && m_writeFd >= 0;
}

void WorkdirLock::stamp(int fd) const
{
    const QByteArray line = QByteArray::number(qint64(::getpid())) + ' ' + m_program.toUtf8() + '\n';
    if (::ftruncate(fd, 0) != 0) return; // a read-only file: the note is only for people
    [[maybe_unused]] const ssize_t written = ::pwrite(fd, line.constData(), size_t(line.size()), 0);
}

bool WorkdirLock::refuse(bool writeStep)
{
    const QString who = lockHolders(writeStep ? writeFile(m_directory) : mainFile(m_directory));
    m_refusal = QStringLiteral("Katalog roboczy jest używany przez inny program (%1).")
                    .arg(who.isEmpty() ? QStringLiteral("nie wiadomo jaki") : who);
    return false;
}

bool WorkdirLock::tryWrite()
{
    if (m_writeDepth > 0) {
        ++m_writeDepth;
        return true;
    }
    if (!tryFlock(m_writeFd, LOCK_EX)) return false;
    stamp(m_writeFd);
    m_writeDepth = 1;
    return true;
}

bool WorkdirLock::acquire(Dostep dostep)
{
    // Without lock files (a directory nobody may write and that has none) there is nobody to
    // share with either.
    if (!openFiles()) return true;
    const auto deadline = Clock::now() + std::chrono::milliseconds(m_waitMs);
    bool blockedByWriter = false;
    for (;;) {
        switch (dostep) {
        case Dostep::Odczyt:
            if (tryFlock(m_mainFd, LOCK_SH)) {
                m_main = Mode::Shared;
                return true;
            }
            break;
        case Dostep::Zapis:
        case Dostep::Wylaczny: {
            // The gate first, as everybody takes them; let go of it while waiting, so that a
            // running program's write step is never held up by a waiter.
            blockedByWriter = !tryWrite();
            if (blockedByWriter) break;
            const bool excl = dostep == Dostep::Wylaczny;
            if (tryFlock(m_mainFd, excl ? LOCK_EX : LOCK_SH)) {
                m_main = excl ? Mode::Exclusive : Mode::Shared;
                if (excl) stamp(m_mainFd);
                return true;
            }
            endWrite();
            break;
        }
        }
        if (Clock::now() >= deadline) return refuse(blockedByWriter);
        std::this_thread::sleep_for(kPoll);
    }
}

bool WorkdirLock::upgrade()
{
    if (m_mainFd < 0 || m_writeFd < 0) return true;
    if (m_main == Mode::Exclusive) {
        ++m_nestedUpgrades; // balanced by downgrade()
        return true;
    }
    const auto deadline = Clock::now() + std::chrono::milliseconds(m_waitMs);
    for (;;) {
        const bool blockedByWriter = !tryWrite();
        if (!blockedByWriter) {
            if (tryFlock(m_mainFd, LOCK_EX)) {
                m_main = Mode::Exclusive;
                m_upgraded = true;
                stamp(m_mainFd);
                return true;
            }
            // The refused conversion may have dropped the shared lock; with the gate held no
            // one following these rules can have taken the exclusive lock meanwhile.
            if (m_main == Mode::Shared && !tryFlock(m_mainFd, LOCK_SH)) m_main = Mode::None;
            endWrite();
        }
        if (m_main == Mode::None && tryFlock(m_mainFd, LOCK_SH)) m_main = Mode::Shared;
        if (Clock::now() >= deadline) return refuse(blockedByWriter);
        std::this_thread::sleep_for(kPoll);
    }
}

void WorkdirLock::downgrade()
{
    if (m_nestedUpgrades > 0) {
        --m_nestedUpgrades;
        return;
    }
    if (m_main != Mode::Exclusive || !m_upgraded) return;
    m_upgraded = false;
    // The gate is still held, so nobody can slip an exclusive lock in between.
    m_main = tryFlock(m_mainFd, LOCK_SH) ? Mode::Shared : Mode::None;
    endWrite();
}

bool WorkdirLock::beginWrite()
{
    if (m_writeFd < 0 && !openFiles()) return true;
    const auto deadline = Clock::now() + std::chrono::milliseconds(m_waitMs);
    while (!tryWrite()) {
        if (Clock::now() >= deadline) return refuse(true);
        std::this_thread::sleep_for(kPoll);
    }
    return true;
}

void WorkdirLock::endWrite()
{
    if (m_writeDepth == 0) return;
    if (--m_writeDepth == 0 && m_writeFd >= 0) ::flock(m_writeFd, LOCK_UN);
}

void WorkdirLock::release()
{
    if (m_mainFd >= 0 && m_main != Mode::None) ::flock(m_mainFd, LOCK_UN);
    m_main = Mode::None;
    if (m_writeFd >= 0 && m_writeDepth > 0) ::flock(m_writeFd, LOCK_UN);
    m_writeDepth = 0;
    m_upgraded = false;
    m_nestedUpgrades = 0;
}

ZapisKatalogu::ZapisKatalogu(WorkdirLock* lock, MessagePort& messages)
    : m_lock(lock)
{
    if (!m_lock) return;
    m_began = m_lock->beginWrite();
    m_ok = m_began;
    if (!m_ok) messages.show(MessageKind::Error, m_lock->refusal());
}

ZapisKatalogu::~ZapisKatalogu()
{
    if (m_began) m_lock->endWrite();
}

WylacznyKatalog::WylacznyKatalog(WorkdirLock* lock, MessagePort& messages)
    : m_lock(lock)
{
    if (!m_lock) return;
    m_upgraded = m_lock->upgrade();
    m_ok = m_upgraded;
    if (!m_ok) messages.show(MessageKind::Error, m_lock->refusal());
}

WylacznyKatalog::~WylacznyKatalog()
{
    if (m_upgraded) m_lock->downgrade();
}

} // namespace dromak
