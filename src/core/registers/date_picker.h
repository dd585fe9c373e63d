#pragma once

#include <QDate>
#include <QString>

#include <optional>

namespace dromak {

// The arithmetic of the date picker: a calendar date plus a number of days typed by the user.
namespace kalendarz {

// The typed number of days: a whole number, negative counts backwards; anything else is 0.
[[nodiscard]] int dni(const QString& typed);
// The calendar date plus the typed days, in the short date format ("2019-03-02").
[[nodiscard]] QString wynik(QDate calendar, const QString& typedDays);
// The picked date read back in the short date format; nothing for a text that is no date.
[[nodiscard]] std::optional<QDate> odczytaj(const QString& text);
// Entries keep dates as yyyy.mm.dd.
[[nodiscard]] QString doWpisu(QDate date);
[[nodiscard]] std::optional<QDate> zWpisu(const QString& data);

} // namespace kalendarz

} // namespace dromak
