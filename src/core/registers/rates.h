#pragma once

#include <QString>

namespace dromak {

class Table;

// The rate per kilometre in force on a date (yyyy.mm.dd) for an engine capacity: the rate of the
// last row of the rate table, in its order, whose date is not later than the given one as text;
// the first row's rate when every row is later; 0 for an empty or closed table. Up to 900 cm3
// (or no capacity) STAWKA1, above STAWKA2. The cursor is left on the row used.
[[nodiscard]] double stawkaNaDzien(Table& stawki, const QString& data, qint64 pojemnosc);

// Why the current row of the rate table may not start on the date: no day of the calendar, or
// another row starts on it already (the key holds one row a day). Empty when it may.
[[nodiscard]] QString bladDatyStawki(const Table& stawki, const QString& data);

} // namespace dromak
