#pragma once

#include "core/store/store_error.h"

#include <QString>

#include <optional>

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
// file of a registered table. A description registers the path in RejestrTabel. When the open
// fails, *problem (if given) gets the engine's reason.
bool OtworzTabele(Table& table, const QString& path, const QString& opis, SessionState& session,
                  MessagePort& port, QString* problem = nullptr);

// Creates a table at target (a file path with ".DB") with the structure of the open source
// table, optionally with its records, the listed fields (names separated by ";") emptied.
// False when something exists at target or the table cannot be created or filled.
bool UtworzTabele(Table& source, const QString& target, bool kopiujRekordy, const QString& poleDoCzyszczenia,
                  MessagePort& port);

// Brings a company table with fewer fields than the current definition up to it, keeping its
// records. The new table replaces the old one only once it is complete; when that cannot be
// done the old one stays and the user is told why.
void PrzebudujFirme(Table& firma, MessagePort& port);

// Adds the fields of later versions to a parameter table that lacks them, by the same safe
// replacement of the file.
void UzupelnijPara(Table& para, const SessionState& session, MessagePort& port);

// The fields of the catalogue's table tableName that the open table lacks, as a message
// naming the table and the fields; empty when nothing is missing. Reserve fields never count.
[[nodiscard]] QString missingFieldsProblem(const Table& table, const QString& tableName);

// Why the table file at dbFile cannot serve the program (it does not open, another program
// holds it, or it lacks fields the catalogue needs); nothing when it can.
[[nodiscard]] std::optional<StoreError> tableOpenError(const QString& dbFile);

// A relative path is taken from the working directory of the session.
[[nodiscard]] QString resolvePath(const SessionState& session, const QString& path);

} // namespace dromak
