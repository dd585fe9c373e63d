// dromak: start-up of the program in its working directory.

#include "core/app/locale.h"
#include "ui/app/startup.h"

#include <QApplication>
#include <QDir>

int main(int argc, char** argv)
{
    dromak::UstawLokalizacje();
    QApplication app(argc, argv);
    QApplication::setApplicationVersion(QStringLiteral(DROMAK_VERSION));
    dromak::ui::Startup startup(app.arguments().mid(1), QCoreApplication::applicationDirPath(), QDir::currentPath());
    if (!startup.run()) return 1;
    return QApplication::exec();
}
