#pragma once

#include <QString>

namespace dromak {

class Table;

// Bounds of the numbers one register entry may hold. Amounts are summed exactly in 64-bit
// ten-thousandths of a złoty; with these bounds no month of any register can overflow them.
constexpr double kMaxEntryAmount = 9'999'999.99;  // zł, per trip or cost (WARTOSC, STAWKA)
constexpr double kMaxTripKilometres = 99'999;     // km per trip (LKM)

// Empty when the value of the named field (LKM, WARTOSC, STAWKA) lies within its bounds and is
// a finite number; otherwise the message for the user, naming the field. Other fields have no
// bounds here and always pass.
[[nodiscard]] QString checkEntryBounds(const QString& field, double value);
// Whether checkEntryBounds has bounds for the field.
[[nodiscard]] bool hasEntryBounds(const QString& field);

// Whether a date text (yyyy.mm.dd) names a day of the calendar.
[[nodiscard]] bool isCalendarDate(const QString& text);

// What a trip or cost entry (the cursor's current record) must hold before it is stored: a day
// of the calendar, a posting month from 01 to 12 (anything else drops out of every month view
// and out of posting) and numbers within their bounds. Empty when the entry may go; otherwise
// the message for the user.
[[nodiscard]] QString entryProblem(Table& entry, bool trip);

} // namespace dromak
