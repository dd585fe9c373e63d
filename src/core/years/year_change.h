#pragma once

#include <QString>

namespace dromak {

class TDANE;

// Switches the whole program to another year: the year and January become current and every
// table is opened again (the year rules still apply, a "rok" argument wins).
void zmienRok(TDANE& dane, const QString& rok);

} // namespace dromak
