/*
 * Adds a typed number of days to a calendar date, and converts dates between the locale's short
 * format and the yyyy.mm.dd form that entries use.
 */
#include "core/registers/date_picker.h"

#include "core/app/locale.h"
#include "core/app/utils.h"

namespace dromak::kalendarz {

int dni(const QString& typed)
{
    const auto n = AppLocale::instance().parseInt(typed);
    // Unparsable text, or a count beyond one million days either way, gives 0, so "5000000" leaves
    // the date where it is.
    if (!n || *n > 1000000 || *n < -1000000) return 0;
    return int(*n);
}

QString wynik(QDate calendar, const QString& typedDays)
{
    return AppLocale::instance().formatDate(calendar.addDays(dni(typedDays)));
}

std::optional<QDate> odczytaj(const QString& text)
{
    return AppLocale::instance().parseDate(text);
}

QString doWpisu(QDate date)
{
    return FormatujMaske(QStringLiteral("9999"), date.year()) + u'.' + FormatujMaske(QStringLiteral("99"), date.month()) +
           u'.' + FormatujMaske(QStringLiteral("99"), date.day());
}

std::optional<QDate> zWpisu(const QString& data)
{
    // Only exact yyyy.mm.dd passes. The dots become dashes, so "2019.03.02" is read as
    // "2019-03-02".
    if (data.size() != 10 || data[4] != u'.' || data[7] != u'.') return std::nullopt;
    QString t = data;
    t[4] = u'-';
    t[7] = u'-';
    return AppLocale::instance().parseDate(t);
}

} // namespace dromak::kalendarz
