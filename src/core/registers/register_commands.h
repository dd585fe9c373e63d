#pragma once

#include <QDate>
#include <QString>

namespace dromak {

class TDANE;
class Table;

// The two registers of a vehicle, worked on by the same commands.
enum class Rejestr { Trasy, Koszty };

// The commands of the main window on the trip and cost registers, up to the point where the
// entry window is shown; the window decides nothing of its own.
namespace rejestr {

// The current vehicle's number; 0 after telling the user the vehicle's data are not there.
[[nodiscard]] qint64 numerPojazdu(TDANE& dane);

// The register's view (TTRASA, TKOSZTY) and its second cursor (NTRASA, NKOSZTY).
Table& widok(TDANE& dane, Rejestr r);
Table& drugi(TDANE& dane, Rejestr r);

// New entry: refused with the auto-number error when there is no vehicle, silently in a posted
// month or under "Wszystkie"; otherwise a new record of the view with the vehicle's next number,
// today's date and the selected month, left in insert state. True when the entry window is to
// be shown (modally) on it.
[[nodiscard]] bool nowy(TDANE& dane, Rejestr r);
// Edit: true when the view has a record to show the (non-modal) entry window on.
[[nodiscard]] bool edycja(TDANE& dane, Rejestr r);
// Copy of the view's current entry, saved through the second cursor into the selected (or the
// first unposted) month. True when the copy is visible in the view and the entry window is to be
// shown (modally) on it. Refused with a message when every month is posted.
[[nodiscard]] bool kopiuj(TDANE& dane, Rejestr r);
// Delete the view's current entry after the question, unless the selected month is posted.
void kasuj(TDANE& dane, Rejestr r);

// Saves the entry being edited from its window: a duplicate number is told and the record stays
// in editing, as does any other failure (reported with the engine's message). True when saved
// or nothing was pending.
[[nodiscard]] bool zapisz(TDANE& dane, Rejestr r);
// Closing the entry window with changes pending: asks "Czy zapisać zmiany ?"; Yes saves (false
// when that failed: the window stays open with what was typed), No drops the changes.
[[nodiscard]] bool zamknij(TDANE& dane, Rejestr r);
// The entry is locked when its own posting month is posted.
[[nodiscard]] bool zablokowany(TDANE& dane, Rejestr r);
// The date picker's start: year and day of the typed date, month of the posting-month box; today
// when that is no date.
[[nodiscard]] QDate dataDoKalendarza(TDANE& dane, const QString& typedDate, const QString& monthBox);
// Writes a picked date into the current entry as yyyy.mm.dd, putting it into editing; the date
// rule follows (the month, and for trips the rate and the value).
void ustawDate(TDANE& dane, Rejestr r, QDate picked);

} // namespace rejestr

} // namespace dromak
