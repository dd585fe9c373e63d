// dromak-cli: the program's functions without windows, for scripts and bookkeepers.

#include "cli/command_table.h"
#include "core/app/locale.h"

#include <QGuiApplication>
#include <QStringList>

namespace {

QtMessageHandler g_qtMessages = nullptr;

// Outside a desktop session (cron, CI) Qt complains once per run that it chose the runtime
// directory itself; scripts read standard error, and nothing the user can do is asked of them.
void qtMessage(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (type == QtWarningMsg && text.startsWith(QStringLiteral("QStandardPaths: XDG_RUNTIME_DIR not set"))) return;
    if (g_qtMessages) g_qtMessages(type, context, text);
}

} // namespace

int main(int argc, char** argv)
{
    dromak::UstawLokalizacje();
    // Documents are painted without a display; nothing of the tool ever shows a window.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    g_qtMessages = qInstallMessageHandler(qtMessage);
    // The arguments are the tool's alone: Qt would take its own options (-platform, -reverse, ...)
    // out of them, even where they are the text of an option such as --opis. Decoded as Qt would.
    QStringList arguments;
    for (int i = 1; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    int qtArgc = 1;
    QGuiApplication app(qtArgc, argv);
    return dromak::cli::runTool(arguments);
}
