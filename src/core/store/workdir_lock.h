#pragma once

#include <QString>

namespace dromak {

class MessagePort;

// How a run of a program works on its working directory.
enum class Dostep {
    Odczyt,   // reads, or writes only inside write steps of its own (the window program)
    Zapis,    // a command that writes: its whole run is one write step
    Wylaczny, // replaces table files (restore, index repair, new year): nobody else may be in
};

// Locks the working directory across processes, with flock(2) on two files in it:
//
//  .dromak.lock        every program and command holds it shared for its whole run; the
//                      operations that replace or create table files under everybody hold it
//                      exclusive, so they never run beside anyone;
//  .dromak-zapis.lock  the write step: held exclusive around each "check, then write" (a month
//                      not posted, then the entry; the entries, then the posted sums), so two
//                      writers never interleave across the separate table files. A transaction
//                      cannot do this: it covers one table file, and the check and the write sit
//                      in different files.
//
// The write lock is also the gate to the exclusive lock: nobody asks for the exclusive lock
// without holding the write lock. flock does not convert a shared lock to an exclusive one
// atomically (Linux drops the shared lock first, even when the exclusive one is then refused);
// with the gate held nobody else can take the exclusive lock in that gap, so the shared lock
// is always had back after a refused upgrade.
//
// Locks die with their process, so a lock file left behind blocks nothing. Every wait is short
// (waitMs) and ends in a refusal naming the holder, never in a half-done operation.
class WorkdirLock {
public:
    // directory: the working directory; program: what the lock files say holds them.
    WorkdirLock(const QString& directory, const QString& program);
    ~WorkdirLock();
    WorkdirLock(const WorkdirLock&) = delete;
    WorkdirLock& operator=(const WorkdirLock&) = delete;

    // Takes the lock for a run that holds nothing yet. False when it could not be had in time
    // (refusal() tells why).
    [[nodiscard]] bool acquire(Dostep dostep);
    // Shared to exclusive for one operation of a running program, and back. A refused upgrade
    // keeps the shared lock.
    [[nodiscard]] bool upgrade();
    void downgrade();
    // One write step; steps nest within the process. False when another program's step or
    // exclusive operation did not end in time.
    [[nodiscard]] bool beginWrite();
    void endWrite();
    // Lets everything go.
    void release();

    [[nodiscard]] bool shared() const { return m_main == Mode::Shared; }
    [[nodiscard]] bool exclusive() const { return m_main == Mode::Exclusive; }
    [[nodiscard]] bool writing() const { return m_writeDepth > 0; }

    // "Katalog roboczy jest używany przez inny program (…)" for the last refusal.
    [[nodiscard]] const QString& refusal() const { return m_refusal; }

    void setWaitMs(int ms) { m_waitMs = ms; }
    static constexpr int kDefaultWaitMs = 3000;

    static QString mainFile(const QString& directory);
    static QString writeFile(const QString& directory);

private:
    enum class Mode { None, Shared, Exclusive };
    bool openFiles();
    bool tryWrite();
    bool refuse(bool writeStep);
    void stamp(int fd) const;

    QString m_directory;
    QString m_program;
    int m_mainFd = -1;
    int m_writeFd = -1;
    Mode m_main = Mode::None;
    int m_writeDepth = 0;
    bool m_upgraded = false;  // exclusive by upgrade(), shared again by downgrade()
    int m_nestedUpgrades = 0; // upgrades asked for while already exclusive
    int m_waitMs = kDefaultWaitMs;
    QString m_refusal;
};

// What holds a lock file besides this process, as "pid 123: program args"; empty when nothing
// can be told.
[[nodiscard]] QString lockHolders(const QString& file);

// One write step of a program that holds the lock (nothing happens without one, as in tests that
// run no second program). When the step cannot begin the refusal is shown and ok() is false.
class ZapisKatalogu {
public:
    ZapisKatalogu(WorkdirLock* lock, MessagePort& messages);
    ~ZapisKatalogu();
    ZapisKatalogu(const ZapisKatalogu&) = delete;
    ZapisKatalogu& operator=(const ZapisKatalogu&) = delete;
    [[nodiscard]] bool ok() const { return m_ok; }

private:
    WorkdirLock* m_lock;
    bool m_ok = true;
    bool m_began = false;
};

// The exclusive lock for one operation of a running program: upgraded at construction and
// back to shared at the end. When it cannot be had the refusal is shown and ok() is false.
class WylacznyKatalog {
public:
    WylacznyKatalog(WorkdirLock* lock, MessagePort& messages);
    ~WylacznyKatalog();
    WylacznyKatalog(const WylacznyKatalog&) = delete;
    WylacznyKatalog& operator=(const WylacznyKatalog&) = delete;
    [[nodiscard]] bool ok() const { return m_ok; }

private:
    WorkdirLock* m_lock;
    bool m_ok = true;
    bool m_upgraded = false;
};

} // namespace dromak
