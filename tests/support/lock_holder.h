#pragma once

#include <QProcess>
#include <QString>

namespace dromak::testing {

// A second program holding a lock file of a working directory: flock(1) from util-linux,
// "flock -s|-x FILE sleep 60", in a process group of its own so that ending it by its id ends
// the sleep that inherited the lock too.
class LockHolder {
public:
    LockHolder(const QString& file, bool exclusive);
    ~LockHolder();
    LockHolder(const LockHolder&) = delete;
    LockHolder& operator=(const LockHolder&) = delete;

    // True once the lock is held (waits a few seconds for the process to take it).
    [[nodiscard]] bool holding() const { return m_holding; }
    [[nodiscard]] qint64 pid() const { return m_process.processId(); }
    // Ends the holder and everything it started; its lock goes with it.
    void end();

private:
    QProcess m_process;
    bool m_holding = false;
};

// True when a lock of the given kind could be taken on the file right now (and is let go).
[[nodiscard]] bool lockable(const QString& file, bool exclusive);

} // namespace dromak::testing
