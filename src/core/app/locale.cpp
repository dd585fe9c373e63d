/*
 * Implements the one fixed Polish AppLocale: the object is built from constants on first use and
 * converts numbers, dates and times to and from text. formatFixed takes its digits and rounding
 * from fixedPointText, then swaps the point for a comma and groups thousands. formatFloat takes 15
 * significant digits from std::to_chars in scientific form and rebuilds them in plain or E
 * notation. The parsers rewrite input as C-locale ASCII and let std::from_chars decide, so any
 * leftover character gives no value. format reads a pattern in runs of equal letters and is shared
 * by formatDate, longDate and formatTime.
 */
#include "core/app/locale.h"

#include "core/app/utils.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>
#include <system_error>

namespace dromak {

namespace {

// Only ASCII 0-9 is accepted, because QChar::isDigit would also let through digits of other
// scripts, which from_chars cannot read.
bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// Spaces a user may have typed or pasted between thousands.
bool isGroupSpace(QChar c)
{
    // Accepts the plain space, the no-break space U+00A0 and the narrow no-break space U+202F.
    return c == u' ' || c == QChar(0x00A0) || c == QChar(0x202F);
}

QString twoDigits(int value)
{
    // Pads with zeros to two places, so 5 becomes "05". rightJustified does not truncate, so 123
    // stays "123".
    return QString::number(value).rightJustified(2, u'0');
}

// "1234567" -> "1 234 567"
QString groupThousands(QStringView digits, QChar separator)
{
    QString result;
    result.reserve(digits.size() + digits.size() / 3);
    for (qsizetype i = 0; i < digits.size(); ++i) {
        // A separator goes before index i when the digits left from i fill whole groups. For
        // "1234567" (size 7) that happens at i=1 (6 left) and i=4 (3 left).
        if (i > 0 && (digits.size() - i) % 3 == 0)
            result += separator;
        result += digits[i];
    }
    return result;
}

} // namespace

AppLocale::AppLocale()
    : m_currencySign(QStringLiteral("zł"))
    , m_currencyDecimals(2)
    , m_thousandsSeparator(u' ')
    , m_decimalSeparator(u',')
    , m_dateSeparator(u'-')
    , m_shortDateFormat(QStringLiteral("yyyy-MM-dd"))
    , m_longDateFormat(QStringLiteral("d MMMM yyyy"))
    , m_timeSeparator(u':')
    , m_amMarker(QStringLiteral(" "))
    , m_pmMarker(QStringLiteral(" "))
    , m_shortTimeFormat(QStringLiteral("hh:mm"))
    , m_longTimeFormat(QStringLiteral("hh:mm:ss"))
    , m_listSeparator(u';')
    , m_twoDigitYearWindow(47823)
    , m_shortMonths{QStringLiteral("sty"), QStringLiteral("lut"), QStringLiteral("mar"),
                    QStringLiteral("kwi"), QStringLiteral("maj"), QStringLiteral("cze"),
                    QStringLiteral("lip"), QStringLiteral("sie"), QStringLiteral("wrz"),
                    QStringLiteral("paź"), QStringLiteral("lis"), QStringLiteral("gru")}
    , m_longMonths{QStringLiteral("styczeń"),  QStringLiteral("luty"),     QStringLiteral("marzec"),
                   QStringLiteral("kwiecień"), QStringLiteral("maj"),      QStringLiteral("czerwiec"),
                   QStringLiteral("lipiec"),   QStringLiteral("sierpień"), QStringLiteral("wrzesień"),
                   QStringLiteral("październik"), QStringLiteral("listopad"), QStringLiteral("grudzień")}
    , m_shortDays{QStringLiteral("N"),  QStringLiteral("Pn"), QStringLiteral("Wt"), QStringLiteral("Śr"),
                  QStringLiteral("Cz"), QStringLiteral("Pt"), QStringLiteral("So")}
    , m_longDays{QStringLiteral("niedziela"), QStringLiteral("poniedziałek"), QStringLiteral("wtorek"),
                 QStringLiteral("środa"),     QStringLiteral("czwartek"),     QStringLiteral("piątek"),
                 QStringLiteral("sobota")}
{
}

const AppLocale& AppLocale::instance()
{
    // A function-local static: it is built once, on the first call, and the language makes that
    // initialisation thread-safe.
    static const AppLocale locale;
    return locale;
}

void UstawLokalizacje()
{
    (void)AppLocale::instance();
}

QString AppLocale::shortMonthName(int month) const
{
    return month >= 1 && month <= 12 ? m_shortMonths[size_t(month - 1)] : QString();
}

QString AppLocale::longMonthName(int month) const
{
    return month >= 1 && month <= 12 ? m_longMonths[size_t(month - 1)] : QString();
}

// Our tables start on Sunday, Qt counts Monday as 1 and Sunday as 7.
QString AppLocale::shortDayName(int dayOfWeek) const
{
    // dayOfWeek % 7 turns Qt's Sunday (7) into index 0 and leaves Monday..Saturday (1..6) as they
    // are.
    return dayOfWeek >= 1 && dayOfWeek <= 7 ? m_shortDays[size_t(dayOfWeek % 7)] : QString();
}

QString AppLocale::longDayName(int dayOfWeek) const
{
    return dayOfWeek >= 1 && dayOfWeek <= 7 ? m_longDays[size_t(dayOfWeek % 7)] : QString();
}

QString AppLocale::formatFloat(double value) const
{
    // Zero must be answered here: its scientific digits are all zeros, and stripping trailing
    // zeros would leave nothing for digits[0] below.
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
    if (value == 0)
        return QStringLiteral("0");

    // 15 significant digits, as "d.dddddddddddddde±x".
    char buffer[40];
    // Precision 14 after the point gives 15 significant digits, so 12.5 prints as
    // "1.25000000000000e+01".
    const auto converted = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value),
                                         std::chars_format::scientific, 14);
    const std::string text(buffer, converted.ptr);
    const size_t e = text.find('e');
    // Joins the leading digit with the fraction digits; e - 2 is how many fraction digits there
    // are. For 12.5 this gives digits "125000000000000" and exponent 1.
    std::string digits = text.substr(0, 1) + text.substr(2, e - 2);
    const int exponent = std::atoi(text.c_str() + e + 1);
    // Strips trailing zeros, so "125000000000000" becomes "125". A non-zero value has a non-zero
    // leading digit, so at least one digit remains.
    digits.erase(digits.find_last_not_of('0') + 1);

    QString result;
    if (value < 0)
        result += u'-';
    const auto digitCount = static_cast<int>(digits.size());
    // Plain notation is used for exponents -5..14, that is magnitudes from 0.00001 up to below
    // 1e15.
    if (exponent >= -5 && exponent < 15) {
        // For 0.0012 the exponent is -3 and the digits are "12": "0," plus two zeros plus "12"
        // gives "0,0012".
        if (exponent < 0) {
            result += u'0';
            result += m_decimalSeparator;
            result += QString(-exponent - 1, u'0');
            result += QString::fromLatin1(digits);
        } else {
            // whole is the number of digits before the comma. For 12.5, whole is 2 and the digits
            // are "125", giving "12,5". For 3000 the digits are "3" and whole is 4, so three zeros
            // are appended.
            const int whole = exponent + 1;
            result += QString::fromLatin1(digits.substr(0, size_t(std::min(whole, digitCount))));
            if (digitCount > whole) {
                result += m_decimalSeparator;
                result += QString::fromLatin1(digits.substr(size_t(whole)));
            } else {
                result += QString(whole - digitCount, u'0');
            }
        }
    } else {
        // 1.5e20 has digits "15" and exponent 20, giving "1,5E20". 1e-6 gives "1E-6".
        // QString::number writes the exponent with no plus sign and no padding.
        result += QChar::fromLatin1(digits[0]);
        if (digitCount > 1) {
            result += m_decimalSeparator;
            result += QString::fromLatin1(digits.substr(1));
        }
        result += u'E';
        result += QString::number(exponent);
    }
    return result;
}

QString AppLocale::formatFixed(double value, int decimals, bool group) const
{
    // fixedPointText already rounds exact halves away from zero and drops the sign of a value that
    // shows as zero. Its "nan" and "inf" texts are returned unchanged.
    QString text = fixedPointText(value, decimals);
    if (!std::isfinite(value))
        return text;
    // The sign comes off first so only digits are grouped. For -1234.5 with 2 decimals and
    // grouping: "-1234.50", then "1234" grouped to "1 234", then "-1 234,50".
    const bool negative = text.startsWith(u'-');
    if (negative)
        text.remove(0, 1);
    const qsizetype point = text.indexOf(u'.');
    QString whole = point < 0 ? text : text.left(point);
    if (group)
        whole = groupThousands(whole, m_thousandsSeparator);
    QString result = negative ? QStringLiteral("-") : QString();
    result += whole;
    if (point >= 0) {
        result += m_decimalSeparator;
        result += QStringView(text).mid(point + 1);
    }
    return result;
}

QString AppLocale::formatCurrency(double value) const
{
    // 1234.5 becomes "1 234,50 zł", with the decimals taken from m_currencyDecimals.
    return formatFixed(value, m_currencyDecimals, true) + u' ' + m_currencySign;
}

std::optional<double> AppLocale::parseFloat(const QString& input) const
{
    // Only the ends are trimmed. An inner space is accepted only as a thousands separator below.
    const QString text = input.trimmed();
    qsizetype i = 0;
    const qsizetype n = text.size();
    std::string normal;
    // A plus sign is dropped because std::from_chars does not accept a leading '+'.
    if (i < n && (text[i] == u'-' || text[i] == u'+')) {
        if (text[i] == u'-')
            normal += '-';
        ++i;
    }

    // Whole part; once a group space appears, every group after it has exactly three digits
    // and the first one at most three.
    std::string whole;
    int groupLength = 0;
    bool grouped = false;
    for (; i < n; ++i) {
        if (isAsciiDigit(text[i])) {
            whole += char(text[i].unicode());
            ++groupLength;
        } else if (isGroupSpace(text[i]) && groupLength > 0 && (!grouped || groupLength == 3)) {
            // The first group may hold one to three digits, so "1234 567" gives nothing.
            if (!grouped && groupLength > 3)
                return std::nullopt;
            grouped = true;
            groupLength = 0;
        } else {
            break;
        }
    }
    // The last group must be full, so "12 34" and "1 23" give nothing.
    if (grouped && groupLength != 3)
        return std::nullopt;

    std::string fraction;
    // Both the comma and a point are taken as the decimal separator.
    if (i < n && (text[i] == m_decimalSeparator || text[i] == u'.')) {
        for (++i; i < n && isAsciiDigit(text[i]); ++i)
            fraction += char(text[i].unicode());
    }
    // A lone sign or separator ("-", ",") is no number. ",5" and "5," are numbers; a missing whole
    // part becomes "0".
    if (whole.empty() && fraction.empty())
        return std::nullopt;

    normal += whole.empty() ? std::string("0") : whole;
    if (!fraction.empty())
        normal += '.' + fraction;

    // An exponent needs at least one digit, so "1e" and "1e+" give nothing.
    if (i < n && (text[i] == u'e' || text[i] == u'E')) {
        normal += 'e';
        ++i;
        if (i < n && (text[i] == u'-' || text[i] == u'+')) {
            if (text[i] == u'-')
                normal += '-';
            ++i;
        }
        const qsizetype start = i;
        for (; i < n && isAsciiDigit(text[i]); ++i)
            normal += char(text[i].unicode());
        if (i == start)
            return std::nullopt;
    }
    // Any character still left, such as a letter or a second separator, rejects the whole text.
    if (i != n)
        return std::nullopt;

    double value = 0;
    const auto parsed = std::from_chars(normal.data(), normal.data() + normal.size(), value);
    // A value beyond the range of double, such as "1e400", makes from_chars report an error and
    // gives nothing.
    if (parsed.ec != std::errc() || parsed.ptr != normal.data() + normal.size())
        return std::nullopt;
    return value;
}

std::optional<qint64> AppLocale::parseInt(const QString& input) const
{
    const QString text = input.trimmed();
    qsizetype i = 0;
    std::string normal;
    // As in parseFloat, '+' is dropped for from_chars. A lone sign gives nothing at the next
    // check.
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) {
        if (text[i] == u'-')
            normal += '-';
        ++i;
    }
    if (i == text.size())
        return std::nullopt;
    // After the sign only digits are allowed: no grouping, separator or exponent, so "1 000"
    // fails.
    for (; i < text.size(); ++i) {
        if (!isAsciiDigit(text[i]))
            return std::nullopt;
        normal += char(text[i].unicode());
    }
    long long value = 0;
    const auto parsed = std::from_chars(normal.data(), normal.data() + normal.size(), value);
    // A number outside the long long range gives nothing.
    if (parsed.ec != std::errc() || parsed.ptr != normal.data() + normal.size())
        return std::nullopt;
    return qint64(value);
}

std::optional<QDate> AppLocale::parseDate(const QString& text) const
{
    // Splitting on '-' means a negative number or an extra separator gives more than three parts
    // and fails.
    const QStringList parts = text.split(m_dateSeparator);
    if (parts.size() != 3)
        return std::nullopt;

    // Year, month, day in the order of the short date format; a year of one or two digits would
    // need the two-digit-year window, which no year satisfies, so it fails like any bad date.
    constexpr int kMinDigits[3] = {4, 1, 1};
    constexpr int kMaxDigits[3] = {4, 2, 2};
    int values[3] = {};
    // Each part holds at most four digits, so the value built digit by digit cannot overflow.
    for (int k = 0; k < 3; ++k) {
        const QString part = parts[k].trimmed();
        if (part.size() < kMinDigits[k] || part.size() > kMaxDigits[k])
            return std::nullopt;
        for (QChar c : part) {
            if (!isAsciiDigit(c))
                return std::nullopt;
            values[k] = values[k] * 10 + (c.unicode() - u'0');
        }
    }
    const QDate date(values[0], values[1], values[2]);
    // Year 0000 is refused here; isValid catches dates that do not exist, such as 2019-02-30.
    if (values[0] < 1 || !date.isValid())
        return std::nullopt;
    return date;
}

QString AppLocale::formatDate(QDate date) const
{
    // An invalid date gives empty text. Passed on to format, it would only have its pattern
    // letters copied.
    if (!date.isValid())
        return {};
    return format(date, {}, m_shortDateFormat);
}

QString AppLocale::longDate(QDate date) const
{
    if (!date.isValid())
        return {};
    return format(date, {}, m_longDateFormat);
}

QString AppLocale::formatTime(QTime time, bool withSeconds) const
{
    if (!time.isValid())
        return {};
    // The null date keeps any d, M or y in the time pattern as literal text.
    return format({}, time, withSeconds ? m_longTimeFormat : m_shortTimeFormat);
}

QString AppLocale::format(QDate date, QTime time, QStringView pattern) const
{
    // A missing date or time is not an error: its letters are simply copied, which is how
    // formatTime and formatDate share this routine.
    const bool hasDate = date.isValid();
    const bool hasTime = time.isValid();
    QString result;
    qsizetype i = 0;
    while (i < pattern.size()) {
        const QChar c = pattern[i];
        // Quoted text is copied without its quotes, and an unclosed quote copies the rest of the
        // pattern. Two quotes in a row ("''") produce nothing, not a quote.
        if (c == u'\'') {
            const qsizetype close = pattern.indexOf(u'\'', i + 1);
            const qsizetype end = close < 0 ? pattern.size() : close;
            result += pattern.mid(i + 1, end - i - 1);
            i = end + 1;
            continue;
        }
        // run is the number of equal letters, so "MMMM" is one run of 4.
        qsizetype run = 1;
        while (i + run < pattern.size() && pattern[i + run] == c)
            ++run;

        if (hasDate && c == u'd') {
            if (run == 1)
                result += QString::number(date.day());
            else if (run == 2)
                result += twoDigits(date.day());
            else
                result += run == 3 ? shortDayName(date.dayOfWeek()) : longDayName(date.dayOfWeek());
        } else if (hasDate && c == u'M') {
            if (run == 1)
                result += QString::number(date.month());
            else if (run == 2)
                result += twoDigits(date.month());
            else
                result += run == 3 ? shortMonthName(date.month()) : longMonthName(date.month());
        } else if (hasDate && c == u'y') {
            // "y" or "yy" gives the last two digits and longer runs the full year padded to four:
            // 2019 gives "19" or "2019".
            if (run <= 2)
                result += twoDigits(date.year() % 100);
            else
                result += QString::number(date.year()).rightJustified(4, u'0');
        } else if (hasTime && (c == u'h' || c == u'm' || c == u's')) {
            // Hours, minutes and seconds share one rule: one letter is unpadded, two or more give
            // two digits, so "hh:mm" for 9:05 gives "09:05".
            const int value = c == u'h' ? time.hour() : c == u'm' ? time.minute() : time.second();
            result += run == 1 ? QString::number(value) : twoDigits(value);
        } else {
            // Every other run, including date letters when there is no date, is copied unchanged.
            result += pattern.mid(i, run);
        }
        i += run;
    }
    return result;
}

} // namespace dromak
