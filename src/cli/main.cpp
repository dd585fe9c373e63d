// dromak-cli: the program's functions without windows, for scripts and bookkeepers.

#include "core/app/demo_data.h"
#include "core/app/installation.h"
#include "core/app/locale.h"
#include "core/app/utils.h"

#include <QCoreApplication>
#include <QDate>
#include <QFileInfo>
#include <QStringList>

#include <cstdio>

namespace {

int usage()
{
    std::fputs("Użycie:\n"
               "  dromak-cli init KATALOG [--rok RRRR] [--przyklad [POJAZDY TRASY KOSZTY]]\n"
               "      przygotowuje katalog roboczy programu; --przyklad dopisuje przykładowe pojazdy,\n"
               "      trasy i koszty (gdy nie ma jeszcze pojazdów)\n",
               stderr);
    return 2;
}

int init(const QStringList& args)
{
    QString dir;
    QString year = QString::number(QDate::currentDate().year());
    bool demo = false;
    dromak::DemoSize size;
    auto number = [&](qsizetype i, int& out) {
        bool ok = false;
        const int n = i < args.size() ? args[i].toInt(&ok) : 0;
        if (ok && n >= 0) out = n;
        return ok && n >= 0;
    };
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (args[i] == u"--rok" && i + 1 < args.size()) {
            year = args[++i];
        } else if (args[i] == u"--przyklad") {
            demo = true;
            if (number(i + 1, size.vehicles)) {
                ++i;
                if (number(i + 1, size.tripsPerVehicle)) ++i;
                if (number(i + 1, size.costsPerVehicle)) ++i;
            }
        } else if (dir.isEmpty())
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
    if (demo) {
        QString data = QFileInfo(dir).absoluteFilePath();
        if (!data.endsWith(u'/')) data += u'/';
        if (!dromak::fillDemoData(data, year, size, &error)) {
            std::fprintf(stderr, "BŁĄD: %s\n", error.toUtf8().constData());
            return 1;
        }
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
