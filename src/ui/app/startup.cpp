/*
 * Wraps event delivery so that an escaping exception becomes a message, and runs the program's
 * start-up. GuardedApplication::notify catches what a handler throws and hands a text to report(),
 * which shows it through the registered message port or writes it to standard error. Startup
 * builds the AppContext, falling back to its own message boxes and system clock. It registers the
 * context's port with the application for its lifetime. run() checks the engine, takes the
 * work-directory lock, opens the data module behind the splash and builds the long-lived windows.
 * The destructor unregisters the port and takes the windows down in a fixed order.
 */
#include "ui/app/startup.h"

#include "core/app/data_module.h"
#include "core/print/text_print.h"
#include "core/app/utils.h"
#include "core/store/store_error.h"
#include "ui/app/main_window.h"
#include "ui/app/splash_window.h"
#include "ui/company/mail_window.h"
#include "ui/print/text_print_window.h"
#include "ui/print/progress_window.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QScreen>
#include <QTimer>
#include <QUrl>

#include <cstdio>
#include <exception>
#include <new>

namespace dromak::ui {

GuardedApplication::GuardedApplication(int& argc, char** argv)
    : QApplication(argc, argv)
{
}

bool GuardedApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        // The first matching handler wins, so the narrower types come before std::exception and
        // the catch-all comes last.
        return QApplication::notify(receiver, event);
    } catch (const StoreError& e) {
        report(e.message());
    } catch (const std::bad_alloc&) {
        report(QStringLiteral("brak pamięci"));
    } catch (const std::exception& e) {
        report(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        report(QStringLiteral("nieznany błąd"));
    }
    // Reached only after an exception: the event counts as not handled and the loop goes on.
    return false;
}

void GuardedApplication::report(const QString& why)
{
    const QString text = QStringLiteral("Wystąpił nieoczekiwany błąd:\n%1\n\n"
                                        "Ostatnia czynność nie została dokończona. Dane zapisane wcześniej "
                                        "pozostają bez zmian; program działa dalej.")
                             .arg(why);
    // A failure while the message itself is shown goes to standard error, not into a loop.
    if (!m_port || m_reporting) {
        std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
        return;
    }
    // If showing the message leads back into report(), for example through an exception from an
    // event delivered while it is up, the flag sends that text to standard error instead.
    m_reporting = true;
    try {
        m_port->show(MessageKind::Error, text);
    } catch (...) {
        std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
    }
    m_reporting = false;
}

Startup::Startup(const QStringList& arguments, const QString& programDir, const QString& workingDir,
                 MessagePort* messages, const Clock* clock)
    : m_lock(workingDir, QStringLiteral("dromak"))
{
    // The fallback message boxes and clock are members declared before m_context, so they are
    // built before it and destroyed after it. m_lock likewise outlives the context.
    m_context = std::make_unique<AppContext>(messages ? *messages : m_boxes, m_progress,
                                             clock ? *clock : m_systemClock, arguments, programDir, workingDir);
    m_context->workdirLock = &m_lock;
    // A missing file gives false without asking the desktop to open anything.
    m_context->shellOpen = [](const QString& file) {
        return QFileInfo::exists(file) && QDesktopServices::openUrl(QUrl::fromLocalFile(file));
    };
    // Only a GuardedApplication takes the port; under a plain QApplication, or with no application
    // object, nothing is registered.
    if (auto* app = qobject_cast<GuardedApplication*>(QCoreApplication::instance()))
        app->setMessagePort(&m_context->messages);
}

Startup::~Startup()
{
    // The port is cleared only while it is still this run's, so one registered later by another
    // Startup is left in place.
    if (auto* app = qobject_cast<GuardedApplication*>(QCoreApplication::instance());
        app && app->messagePort() == &m_context->messages)
        app->setMessagePort(nullptr);
    // The relay stops forwarding before the progress window it points at is destroyed.
    m_progress.setTarget(nullptr);
    m_druk.reset();  // before the engine it serves goes
    m_praca.reset();
    m_poczta.reset();
    // The main window goes last of the windows: the other three were built with it as their parent
    // argument.
    m_main.reset();
}

bool Startup::run()
{
    AppContext& ctx = *m_context;
    // Today's date is set from the clock before anything else reads it.
    UstawDzisiaj(ctx.state, ctx.clock);
    if (!SprawdzSilnik(ctx)) {
        ctx.messages.show(MessageKind::Error, QStringLiteral("Po instalacji BDE, uruchom ponownie program. "));
        return false;
    }
    // A restore or an index repair of another program is replacing the tables under us.
    if (!m_lock.acquire(Dostep::Odczyt)) {
        ctx.messages.show(MessageKind::Error, m_lock.refusal());
        return false;
    }

    Tzero zero;
    zero.show();
    // Paints the empty splash now, before the data module is opened.
    zero.advance(0);
    // A full start records 0, 33, 66, 99, 100; a start that PrzerwijStart cuts off after the data
    // module records only 0 and 33.
    m_steps << zero.value();

    ctx.createDANE();
    QApplication::setApplicationName(ctx.state.TytulAplikacji);

    // Each step of the windows may be cut short by an initialisation that failed.
    zero.advance(33);
    m_steps << zero.value();
    if (!ctx.state.PrzerwijStart) {
        m_main = std::make_unique<TWEXF>(ctx);
        m_boxes.setParent(m_main.get());
        m_poczta = std::make_unique<TSYSF33>(ctx, MailSettings::loadUser(), m_main.get());
        zero.advance(33);
        m_steps << zero.value();
    }
    if (!ctx.state.PrzerwijStart) {
        m_praca = std::make_unique<TPRACA>(m_main.get());
        // Progress reports start reaching a window only from here on.
        m_progress.setTarget(m_praca.get());
        zero.advance(33);
        m_steps << zero.value();
    }
    if (!ctx.state.PrzerwijStart) {
        m_druk = std::make_unique<TDRUKF>(ctx, m_main.get());
        ctx.DRUK().setHost(m_druk.get());
        zero.advance(33);
        m_steps << zero.value();
    }
    zero.close();
    // No main window means the data module or the main window's construction set PrzerwijStart.
    if (!m_main) return false;
    // Without a window manager "maximised" means nothing; the screen's size does.
    if (QScreen* screen = QGuiApplication::primaryScreen()) m_main->setGeometry(screen->availableGeometry());
    m_main->showMaximized();
    // The print module's warning comes over the main window, not before it.
    QTimer::singleShot(0, m_druk.get(), &TDRUKF::OstrzezOBrakuDrukarki);
    return true;
}

} // namespace dromak::ui
