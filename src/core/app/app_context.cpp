/*
 * Sets up the state one run shares. The constructor keeps the ports and the clock, stores the
 * arguments and both directories with a trailing slash, and builds the print engine at once. The
 * data module is built only when createDANE is called. SprawdzSilnik checks the table engine and,
 * when it is missing, offers to start its installer.
 */
#include "core/app/app_context.h"
#include "core/print/text_print.h"

#include "core/app/data_module.h"
#include "core/app/ports.h"
#include "core/store/store_session.h"

namespace dromak {

namespace {

// An empty directory stays empty instead of becoming "/", so a later name such as workingDir +
// "bde.exe" stays relative; "C:/prog" becomes "C:/prog/".
QString withSlash(QString dir)
{
    if (!dir.isEmpty() && !dir.endsWith(u'/')) dir += u'/';
    return dir;
}

} // namespace

AppContext::AppContext(MessagePort& messagePort, ProgressPort& progressPort, const Clock& clk, QStringList arguments,
                       QString programDir, QString workingDir)
    : messages(messagePort)
    , progress(progressPort)
    , clock(clk)
    , m_druk(std::make_unique<TDRUK>(*this))
{
    state.arguments = std::move(arguments);
    state.programDir = withSlash(std::move(programDir));
    state.workingDir = withSlash(std::move(workingDir));
}

AppContext::~AppContext() = default;

TDANE& AppContext::createDANE()
{
    // Any earlier module is destroyed only once the new one is built and the pointer is
    // reassigned; DataModuleCreate then runs on the new module.
    m_dane = std::make_unique<TDANE>(*this);
    m_dane->DataModuleCreate();
    return *m_dane;
}

bool SprawdzSilnik(AppContext& context)
{
    if (StoreSession::probe()) return true;
    const Answer a = context.messages.ask(Message{MessageKind::Plain,
                                                  QStringLiteral("BDE nie jest zainstalowane. Zainstalować BDE teraz?"),
                                                  {}, Answer::Yes | Answer::No, 0});
    if (a != Answer::Yes) return false;
    const QString installer = context.state.workingDir + QStringLiteral("bde.exe");
    // With no shellOpen callback the installer cannot start, so the failure text is shown. The
    // restart warning follows in every case, and the result stays false.
    if (!context.shellOpen || !context.shellOpen(installer))
        context.messages.show(MessageKind::Plain, QStringLiteral("Błąd! Przeinstaluj BDE."));
    context.messages.show(MessageKind::Warning, QStringLiteral("Proszę uruchomić ponownie program po instalacji BDE"));
    return false;
}

} // namespace dromak
