// dromak: start-up of the program in its working directory.

#include "core/app/locale.h"
#include "ui/app/main_window.h"
#include "ui/app/startup.h"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QLibraryInfo>
#include <QTranslator>

namespace {

class PaintedOnce : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) QMetaObject::invokeMethod(qApp, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

int main(int argc, char** argv)
{
    dromak::UstawLokalizacje();
    dromak::ui::GuardedApplication app(argc, argv);
    QApplication::setApplicationVersion(QStringLiteral(DROMAK_VERSION));
    // Qt's own dialogs (files, printers, preview) in Polish like the rest of the program.
    QTranslator qtPolski;
    if (qtPolski.load(QStringLiteral("qtbase_pl"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtPolski);
    dromak::ui::Startup startup(app.arguments().mid(1), QCoreApplication::applicationDirPath(), QDir::currentPath());
    if (!startup.run()) return 1;
    // Measuring start-up: end as soon as the main window has been painted once.
    if (qEnvironmentVariableIsSet("DROMAK_KONIEC_PO_STARCIE")) {
        startup.mainWindow()->installEventFilter(new PaintedOnce(&app));
    }
    return QApplication::exec();
}
