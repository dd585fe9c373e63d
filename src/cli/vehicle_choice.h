#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace dromak::cli {

class ParsedArguments;
class Workspace;

// A vehicle a command works on: its number and registration number.
struct WybranyPojazd {
    qint64 gauto = 0;
    QString pnr;
};

// The options that choose the vehicles: one by its registration number, or every one.
[[nodiscard]] QString opisWyboruPojazdu();

// Exactly one of --pojazd and --wszystkie; otherwise the usage error is shown and its exit code
// returned (0 when the choice is fine).
[[nodiscard]] int sprawdzWyborPojazdu(const QString& command, const ParsedArguments& args);

// The vehicles chosen, in the order of the vehicle table; nothing after telling the user why
// (an unknown registration number, a year without vehicles).
[[nodiscard]] std::optional<QList<WybranyPojazd>> wybranePojazdy(Workspace& ws, const ParsedArguments& args);

// Makes the vehicle current the way the main window does: its registers and month statuses come
// along. False with a message when it is gone.
[[nodiscard]] bool ustawPojazd(Workspace& ws, const WybranyPojazd& pojazd);

} // namespace dromak::cli
