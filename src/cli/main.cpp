// dromak-cli: the program's functions without windows, for scripts and bookkeepers.

#include "core/app/installation.h"
#include "core/app/locale.h"
#include "core/app/utils.h"

#include <QCoreApplication>
#include <QDate>
#include <QStringList>

#include <cstdio>

namespace {

int usage()
{
    std::fputs("Użycie:\n"
               "  dromak-cli init KATALOG [--rok RRRR]   przygotowuje katalog roboczy programu\n",
               stderr);
    return 2;
}

int init(const QStringList& args)
{
    QString dir;
    QString year = QString::number(QDate::currentDate().year());
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (args[i] == u"--rok" && i + 1 < args.size())
            year = args[++i];
        else if (dir.isEmpty())
            dir = args[i];
        else
            return usage();
    }
    if (dir.isEmpty()) return usage();
    QString error;
    if (!dromak::installWorkingDirectory(dir, year, &error)) {
        std::fprintf(stderr, "BŁĄD: %s\n", error.toUtf8().constData());
        return 1;
    }
    std::printf("Katalog roboczy gotowy: %s (rok %s)\n", dir.toUtf8().constData(), year.toUtf8().constData());
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    dromak::UstawLokalizacje();
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    if (args.isEmpty()) return usage();
    const QString command = args.takeFirst();
    if (command == u"init") return init(args);
    return usage();
}
