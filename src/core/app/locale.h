#pragma once

#include <QDate>
#include <QString>
#include <QStringView>
#include <QTime>

#include <array>
#include <optional>

namespace dromak {

// The Polish conventions every number and date text of the program goes through. The values
// are fixed when the program is built and never read from the machine, so a user's or a test
// machine's regional settings change nothing.
class AppLocale {
public:
    [[nodiscard]] static const AppLocale& instance();

    AppLocale(const AppLocale&) = delete;
    AppLocale& operator=(const AppLocale&) = delete;

    [[nodiscard]] const QString& currencySign() const { return m_currencySign; }
    [[nodiscard]] int currencyDecimals() const { return m_currencyDecimals; }
    [[nodiscard]] QChar thousandsSeparator() const { return m_thousandsSeparator; }
    [[nodiscard]] QChar decimalSeparator() const { return m_decimalSeparator; }
    [[nodiscard]] QChar dateSeparator() const { return m_dateSeparator; }
    [[nodiscard]] const QString& shortDateFormat() const { return m_shortDateFormat; }
    [[nodiscard]] const QString& longDateFormat() const { return m_longDateFormat; }
    [[nodiscard]] QChar timeSeparator() const { return m_timeSeparator; }
    [[nodiscard]] const QString& amMarker() const { return m_amMarker; }
    [[nodiscard]] const QString& pmMarker() const { return m_pmMarker; }
    [[nodiscard]] const QString& shortTimeFormat() const { return m_shortTimeFormat; }
    [[nodiscard]] const QString& longTimeFormat() const { return m_longTimeFormat; }
    [[nodiscard]] QChar listSeparator() const { return m_listSeparator; }
    [[nodiscard]] int twoDigitYearWindow() const { return m_twoDigitYearWindow; }

    // month 1..12; empty text outside.
    [[nodiscard]] QString shortMonthName(int month) const;
    [[nodiscard]] QString longMonthName(int month) const;
    // dayOfWeek as QDate::dayOfWeek gives it, 1 = Monday .. 7 = Sunday; empty text outside.
    [[nodiscard]] QString shortDayName(int dayOfWeek) const;
    [[nodiscard]] QString longDayName(int dayOfWeek) const;

    // A floating field's text: up to 15 significant digits, decimal comma, no grouping, no
    // trailing zeros (12.5 -> "12,5", 3 -> "3"); scientific ("1E-6", "1,5E20") below 0.00001 or
    // beyond 15 whole digits.
    [[nodiscard]] QString formatFloat(double value) const;
    // Money as shown: "1 234,50 zł", "-1,00 zł".
    [[nodiscard]] QString formatCurrency(double value) const;
    // Fixed decimals, decimal comma, thousands separated by a space when group is set. Exact
    // halves round away from zero.
    [[nodiscard]] QString formatFixed(double value, int decimals, bool group) const;

    // Reads a number typed by a user or found in a file: surrounding spaces, an optional sign,
    // a decimal comma or point, thousands optionally separated by single spaces, an optional
    // exponent. Anything else, the empty text included, gives nothing.
    [[nodiscard]] std::optional<double> parseFloat(const QString& text) const;
    // A whole decimal number with an optional sign and surrounding spaces.
    [[nodiscard]] std::optional<qint64> parseInt(const QString& text) const;

    // A date in the short date format: four-digit year, month and day of one or two digits,
    // the date separator between them, spaces allowed around each part. Two-digit years and
    // dates that do not exist give nothing.
    [[nodiscard]] std::optional<QDate> parseDate(const QString& text) const;
    [[nodiscard]] QString formatDate(QDate date) const;  // "2019-03-05"
    [[nodiscard]] QString longDate(QDate date) const;    // "5 marzec 2019"
    [[nodiscard]] QString formatTime(QTime time, bool withSeconds = true) const;

    // Formats with a pattern of d dd ddd dddd, M MM MMM MMMM, yy yyyy, h hh, m mm, s ss; text in
    // single quotes and every other character is copied. Names are this locale's own.
    [[nodiscard]] QString format(QDate date, QTime time, QStringView pattern) const;

private:
    AppLocale();

    QString m_currencySign;
    int m_currencyDecimals = 2;
    QChar m_thousandsSeparator;
    QChar m_decimalSeparator;
    QChar m_dateSeparator;
    QString m_shortDateFormat;
    QString m_longDateFormat;
    QChar m_timeSeparator;
    QString m_amMarker;
    QString m_pmMarker;
    QString m_shortTimeFormat;
    QString m_longTimeFormat;
    QChar m_listSeparator;
    int m_twoDigitYearWindow = 0;
    std::array<QString, 12> m_shortMonths;    // January first
    std::array<QString, 12> m_longMonths;
    std::array<QString, 7> m_shortDays;       // Sunday first
    std::array<QString, 7> m_longDays;
};

// Sets up the application locale; the first step of start-up.
void UstawLokalizacje();

} // namespace dromak
