#pragma once

#include "core/app/session.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace dromak {

class Clock;
class MessagePort;
class ProgressPort;
class TDANE;
class TDRUK;
class WorkdirLock;

// Everything one run of the program shares: the session state, the ports to the user, the
// clock and the data module. main() makes one; every test makes its own.
class AppContext {
public:
    AppContext(MessagePort& messages, ProgressPort& progress, const Clock& clock, QStringList arguments,
               QString programDir, QString workingDir);
    ~AppContext();
    AppContext(const AppContext&) = delete;
    AppContext& operator=(const AppContext&) = delete;

    SessionState state;
    MessagePort& messages;
    ProgressPort& progress;
    const Clock& clock;
    // Opens a file with the desktop's program for it; false when that failed.
    std::function<bool(const QString&)> shellOpen;
    // The working directory's lock held by the front end for the run; none in tests that run
    // no second program.
    WorkdirLock* workdirLock = nullptr;

    // Creates the data module, which runs its initialisation at once.
    TDANE& createDANE();
    [[nodiscard]] bool hasDANE() const { return m_dane != nullptr; }
    TDANE& DANE() { return *m_dane; }
    // The one text print engine of the run.
    TDRUK& DRUK() { return *m_druk; }

private:
    std::unique_ptr<TDANE> m_dane;
    std::unique_ptr<TDRUK> m_druk;
};

// Tells whether the table engine works; when it does not, offers its installer and asks the
// user to start again after installing.
[[nodiscard]] bool SprawdzSilnik(AppContext& context);

} // namespace dromak
