/*
 * Turns a command's vehicle options into a list of vehicles, then makes each one current in turn.
 * sprawdzWyborPojazdu checks the options alone, before any directory is opened. wybranePojazdy
 * turns them into GAUTO and PNR pairs, and ustawPojazd later moves the vehicle cursor to one pair.
 * With --pojazd the cursor moves at once through selectVehicle; with --wszystkie only view rows
 * are read.
 */
#include "cli/vehicle_choice.h"

#include "cli/arguments.h"
#include "cli/command_table.h"
#include "cli/workspace.h"
#include "core/app/app_context.h"
#include "core/app/data_module.h"
#include "core/store/table.h"

#include <cstdio>

namespace dromak::cli {

QString opisWyboruPojazdu()
{
    return QStringLiteral("--pojazd PNR|--wszystkie");
}

int sprawdzWyborPojazdu(const QString& command, const ParsedArguments& args)
{
    const bool one = args.has(QStringLiteral("--pojazd"));
    const bool all = args.has(QStringLiteral("--wszystkie"));
    // True exactly when one of the two options is given; both or neither is a usage error.
    if (one != all) return kod::Ok;
    const QString what = one ? QStringLiteral("podaj --pojazd PNR albo --wszystkie, nie obie opcje naraz")
                             : QStringLiteral("brak opcji --pojazd PNR albo --wszystkie");
    // The command name fills both %1 places: in the error line and in the help hint.
    std::fputs(QStringLiteral("dromak-cli %1: %2\nPomoc: dromak-cli %1 --help\n").arg(command, what).toUtf8().constData(),
               stderr);
    return kod::Argumenty;
}

std::optional<QList<WybranyPojazd>> wybranePojazdy(Workspace& ws, const ParsedArguments& args)
{
    if (args.has(QStringLiteral("--pojazd"))) {
        const QString pnr = args.value(QStringLiteral("--pojazd"));
        // Refuses unknown and ambiguous numbers with its own message.
        if (!ws.selectVehicle(pnr)) return std::nullopt;
        Table& autos = ws.dane().TAUTO;
        // After selectVehicle the cursor is on the chosen vehicle, so its fields are read straight
        // from the current record.
        return QList<WybranyPojazd>{{autos.field(QStringLiteral("GAUTO")).asInt(),
                                     autos.field(QStringLiteral("PNR")).asString().trimmed()}};
    }
    // Read row by row without moving the cursor: every move re-reads the registers.
    const Table& autos = ws.dane().TAUTO;
    const int pnrField = autos.fieldIndex(QStringLiteral("PNR"));
    const int gautoField = autos.fieldIndex(QStringLiteral("GAUTO"));
    QList<WybranyPojazd> all;
    for (int row = 0; row < autos.viewRowCount(); ++row) {
        const Value& g = autos.viewValue(row, gautoField);
        // Rows whose GAUTO is not an integer value are left out of the list.
        if (!std::holds_alternative<qint64>(g)) continue;
        all.append({std::get<qint64>(g), autos.textOf(pnrField, autos.viewValue(row, pnrField)).trimmed()});
    }
    if (all.isEmpty()) {
        ws.error(QStringLiteral("W roku %1 nie ma pojazdów.").arg(ws.context().state.BiezacyRok));
        return std::nullopt;
    }
    return all;
}

bool ustawPojazd(Workspace& ws, const WybranyPojazd& pojazd)
{
    Table& autos = ws.dane().TAUTO;
    // Already current: the cursor stays put, so the vehicle's registers are not loaded a second
    // time.
    if (autos.field(QStringLiteral("GAUTO")).asInt() == pojazd.gauto) return true;
    if (autos.locate(QStringLiteral("GAUTO"), Value{pojazd.gauto}, false)) return true;
    // Reached when neither the current record nor a search by GAUTO finds the vehicle, for example
    // when its row was removed after the list was built.
    ws.error(QStringLiteral("Pojazd %1 (GAUTO %2) zniknął z tabeli pojazdów.").arg(pojazd.pnr).arg(pojazd.gauto));
    return false;
}

} // namespace dromak::cli
