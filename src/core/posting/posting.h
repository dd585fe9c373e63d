#pragma once

namespace dromak {

class TDANE;

// Posting turns the current vehicle's two registers into its twelve monthly summary rows.
// Posted months keep their stored rows; later months continue from them.
namespace ksiegowanie {

enum class Rodzaj {
    Biezace,     // "Księgowanie bieżące": recompute the unposted months
    Miesieczne,  // "Księgowanie miesięczne": the same, then mark the selected month posted
};

// A posting run for the current vehicle. Entries whose month is not 1..12 are left out and
// listed in an error report printed through the text engine. The twelve rows are written in one
// transaction (a savepoint of the caller's, when it holds one). False when nothing was run: no
// vehicle (told to the user), a monthly posting of a month that is not the first unposted, or a
// run that failed (a row that cannot be written, a sum beyond the range of exact amounts): then
// one message tells it and the summary and the month state stay as they were.
bool KBClick(TDANE& dane, Rodzaj rodzaj);
// Unposting of the selected month, when it is the last posted one. False when nothing changed.
bool OMClick(TDANE& dane);

// The month names the summary rows carry, 1..12.
[[nodiscard]] const char16_t* nazwaMiesiaca(int month);

} // namespace ksiegowanie

} // namespace dromak
