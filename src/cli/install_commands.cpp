// init: a ready working directory.

#include "cli/command_table.h"
#include "cli/terminal.h"
#include "cli/workspace.h"
#include "core/app/demo_data.h"
#include "core/app/installation.h"

#include <QDate>
#include <QFileInfo>

#include <cstdio>

namespace dromak::cli {

namespace {

int init(Invocation& inv)
{
    const ParsedArguments& a = inv.args;
    // first() is safe: min and max positionals are both 1, so parse guarantees exactly one
    // positional.
    const QString dir = a.positionals().first();
    // --rok here is init's own option, since init takes no shared options. Without it the current
    // calendar year is used.
    const QString year = a.value(QStringLiteral("--rok"), QString::number(QDate::currentDate().year()));
    if (!wartosc::rok(year)) {
        inv.terminal.line(QStringLiteral("BŁĄD: Błędny rok: ") + year);
        return kod::Odmowa;
    }
    QString error;
    if (!installWorkingDirectory(dir, year, &error)) {
        inv.terminal.line(QStringLiteral("BŁĄD: ") + error);
        return kod::Odmowa;
    }
    if (a.has(QStringLiteral("--przyklad"))) {
        // Up to three numbers map in order to vehicles, trips and costs. "--przyklad 2 10" sets 2
        // vehicles and 10 trips per vehicle and keeps the default cost count.
        const QList<int> n = a.numbers(QStringLiteral("--przyklad"));
        DemoSize size;
        if (n.size() > 0) size.vehicles = n[0];
        if (n.size() > 1) size.tripsPerVehicle = n[1];
        if (n.size() > 2) size.costsPerVehicle = n[2];
        // The directory is passed as an absolute path ending in "/".
        QString data = QFileInfo(dir).absoluteFilePath();
        if (!data.endsWith(u'/')) data += u'/';
        if (!fillDemoData(data, year, size, &error)) {
            inv.terminal.line(QStringLiteral("BŁĄD: ") + error);
            return kod::Odmowa;
        }
    }
    // Success goes straight to stdout via printf, while errors above go through the terminal with
    // the "BŁĄD: " prefix.
    std::printf("Katalog roboczy gotowy: %s (rok %s)\n", dir.toUtf8().constData(), year.toUtf8().constData());
    return kod::Ok;
}

} // namespace

QList<Command> installCommands()
{
    Command c;
    c.name = QStringLiteral("init");
    c.synopsis = QStringLiteral("KATALOG [--rok RRRR] [--przyklad [POJAZDY TRASY KOSZTY]]");
    c.summary = QStringLiteral("przygotowuje katalog roboczy programu");
    c.description = QStringLiteral(
        "Tworzy w KATALOGU tabelę parametrów, tabelę firmy i katalog roku ze wszystkimi tabelami\n"
        "(stawki za 1 km z urzędowymi stawkami). Niczego, co już istnieje, nie nadpisuje.");
    c.options = {
        {QStringLiteral("--rok"), QStringLiteral("RRRR"), QStringLiteral("rok do utworzenia (domyślnie bieżący)")},
        {QStringLiteral("--przyklad"), QString(),
         QStringLiteral("dopisuje przykładowe pojazdy, trasy i koszty (gdy nie ma jeszcze pojazdów);\n"
                        "                           mogą po niej stać liczby POJAZDY TRASY KOSZTY"),
         false, 3},
    };
    // Without working-directory options, --dir or --tak given here are rejected as unknown, and
    // --rok is init's own.
    c.workingDirectory = false;
    c.minPositionals = 1;
    c.maxPositionals = 1;
    c.run = init;
    return {c};
}

} // namespace dromak::cli
