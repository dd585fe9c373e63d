#pragma once

#include "core/app/app_context.h"
#include "core/app/clock.h"
#include "core/store/workdir_lock.h"
#include "ui/widgets/message_box_port.h"

#include <QApplication>
#include <QStringList>

#include <memory>

namespace dromak::ui {

// The program's application object: an exception out of an event handler does not end the
// program. The user is told through the message port (standard error while there is none) and
// the event loop goes on; what was saved before stays saved.
class GuardedApplication : public QApplication {
    Q_OBJECT

public:
    GuardedApplication(int& argc, char** argv);

    // Where the message goes; nullptr for standard error.
    void setMessagePort(MessagePort* port) { m_port = port; }
    [[nodiscard]] MessagePort* messagePort() const { return m_port; }

    bool notify(QObject* receiver, QEvent* event) override;

private:
    void report(const QString& why);

    MessagePort* m_port = nullptr;
    bool m_reporting = false;
};

class TWEXF;
class TPRACA;
class TSYSF33;
class TDRUKF;

// One run of the program: the start-up sequence and what it leaves for the message loop. While
// it lives, a GuardedApplication tells its unexpected errors through the run's message port.
class Startup {
public:
    Startup(const QStringList& arguments, const QString& programDir, const QString& workingDir,
            MessagePort* messages = nullptr, const Clock* clock = nullptr);
    ~Startup();

    // Locale, today, the engine, the splash, the data module and the long-lived windows. False
    // when the program must end at once (no main window).
    bool run();
    [[nodiscard]] TWEXF* mainWindow() const { return m_main.get(); }
    [[nodiscard]] AppContext& context() { return *m_context; }
    [[nodiscard]] TPRACA* progressWindow() const { return m_praca.get(); }
    // The mail window, hidden until a caller uses it.
    [[nodiscard]] TSYSF33* mailWindow() const { return m_poczta.get(); }
    // The text print window, shown by the print engine when a printout is ready.
    [[nodiscard]] TDRUKF* printWindow() const { return m_druk.get(); }
    // Progress values the splash went through, for those who watch.
    [[nodiscard]] const QList<int>& splashSteps() const { return m_steps; }

private:
    SystemClock m_systemClock;
    MessageBoxPort m_boxes;
    ProgressRelay m_progress;
    std::unique_ptr<TPRACA> m_praca;
    // Shared for the whole run, exclusive for the operations that replace table files; it goes
    // after every table of the context has closed.
    WorkdirLock m_lock;
    std::unique_ptr<AppContext> m_context;
    std::unique_ptr<TWEXF> m_main;
    std::unique_ptr<TSYSF33> m_poczta;
    std::unique_ptr<TDRUKF> m_druk;
    QList<int> m_steps;
};

} // namespace dromak::ui
