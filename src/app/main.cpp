// dromak: start-up of the program in its working directory.

#include "core/app/app_context.h"
#include "core/app/clock.h"
#include "core/app/console_ports.h"
#include "core/app/data_module.h"
#include "core/app/locale.h"
#include "core/app/utils.h"

#include <QApplication>
#include <QDir>

#include <cstdio>

int main(int argc, char** argv)
{
    using namespace dromak;
    UstawLokalizacje();
    QApplication app(argc, argv);
    SystemClock clock;
    ConsoleMessagePort messages;
    ConsoleProgressPort progress;
    AppContext context(messages, progress, clock, app.arguments().mid(1), QCoreApplication::applicationDirPath(),
                       QDir::currentPath());
    UstawDzisiaj(context.state, clock);
    if (!SprawdzSilnik(context)) {
        messages.show(MessageKind::Error, QStringLiteral("Po instalacji BDE, uruchom ponownie program. "));
        return 1;
    }
    TDANE& dane = context.createDANE();
    QApplication::setApplicationName(QStringLiteral("Dromak 2019"));
    if (context.state.PrzerwijStart) return 1;
    std::printf("Dromak 2019: katalog danych %s, rok %s, pojazdów: %d.\n"
                "Tabele roku są otwarte; okno główne programu jeszcze nie powstało.\n",
                context.state.KatalogDanych.toUtf8().constData(), context.state.BiezacyRok.toUtf8().constData(),
                dane.TAUTO.recordCount());
    return 0;
}
