#pragma once

#include "core/store/workdir_lock.h"

#include <QString>
#include <QStringList>

namespace dromak {

struct SessionState;
class TDANE;

// The month selection of the main window, as rules the window only shows.
namespace miesiace {

// Month words of the title, 1 to 13 ("wszystkie" for all months).
QString slowo(int month);
// The number of the selected month, 1 to 13.
int wybrany(const SessionState& s);
// "EWIDENCJA PRZEBIEGU POJAZDU miesiąc : " with the month word and the year.
QString tytul(const SessionState& s);
// Monthly posting is offered for the first month after the last posted one.
bool ksiegowanieMiesieczne(const SessionState& s);
// Unposting is offered for the last posted month.
bool odksiegowanie(const SessionState& s);
// The selected month is posted (the indicator and "miesiąc zaksięgowany" show).
bool zaksiegowany(const SessionState& s);
// Months a new entry may be posted to: after the last posted one, two digits each.
QStringList doWpisu(const SessionState& s);
// Switches the register views' month filters on for a single month, off for all, and
// re-reads both views.
void zastosujFiltr(TDANE& dane);
// The current vehicle's month statuses as the summary on disk has them now: another program may
// have posted or unposted since they were computed. Called inside a write step.
void odczytajZDysku(TDANE& dane);

// One write step of the program on the working directory's tables (see ZapisKatalogu): while it
// lives no other program writes, and the month statuses it starts from are those on disk. Without
// a lock (no other program can be there) it is only a scope. When the step cannot begin the
// refusal has been shown and ok() is false.
class KrokZapisu {
public:
    explicit KrokZapisu(TDANE& dane);
    [[nodiscard]] bool ok() const { return m_zapis.ok(); }

private:
    ZapisKatalogu m_zapis;
};

} // namespace miesiace

} // namespace dromak
