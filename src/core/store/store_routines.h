#pragma once

#include <QString>

namespace dromak {

class MessagePort;
class Table;
struct SessionState;

// The routines through which the program writes records and opens its tables.

// Puts the table into edit state unless it is already editing or inserting.
void WymusEdycje(Table& table);

// Posts a pending change; when that fails the change is cancelled and "Błąd zapisu" shown.
// Then the table's changes are forced to disk (an error of that step reaches the caller).
void ZapiszRekord(Table& table, MessagePort& port);

// Opens the table at path + ".DB" (a relative path is taken from the working directory) with
// the checks users rely on: the failure message with repair hints (only with a description),
// the read-only question and repair, the rebuild of an old company table, and the structure
// file of a registered table. A description registers the path in RejestrTabel.
bool OtworzTabele(Table& table, const QString& path, const QString& opis, SessionState& session,
                  MessagePort& port);

// Creates a table at target (a file path with ".DB") with the structure of the open source
// table, optionally with its records, the listed fields (names separated by ";") emptied.
// False when something exists at target or the table cannot be created or filled.
bool UtworzTabele(Table& source, const QString& target, bool kopiujRekordy, const QString& poleDoCzyszczenia,
                  MessagePort& port);

// Brings a company table with fewer fields than the current definition up to it, keeping its
// records.
void PrzebudujFirme(Table& firma, MessagePort& port);

// Adds the fields of later versions to a parameter table that lacks them.
void UzupelnijPara(Table& para, const SessionState& session, MessagePort& port);

// A relative path is taken from the working directory of the session.
[[nodiscard]] QString resolvePath(const SessionState& session, const QString& path);

} // namespace dromak
