/*
 * Tests AppLocale, the single instance from AppLocale::instance(), whose settings are Polish:
 * month and day names, and formatting and parsing of plain, fixed-point and currency numbers,
 * integers, dates and times. The round-trip tests require that parseFloat and parseDate read back
 * exactly what formatFloat and formatDate write. The last test requires that none of these results
 * move with Qt's default locale or the C library's numeric locale.
 */
#include "core/app/locale.h"

#include <gtest/gtest.h>

#include <QLocale>

#include <clocale>
#include <cmath>
#include <limits>
#include <string>

using namespace dromak;

namespace {

// Converts UTF-8 literals, since the expected texts hold Polish letters.
QString u(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

// Shorthand for the single instance; PolishSettings checks both give the same object.
const AppLocale& pl()
{
    return AppLocale::instance();
}

} // namespace

TEST(AppLocale, PolishSettings)
{
    UstawLokalizacje();
    const AppLocale& l = AppLocale::instance();
    EXPECT_EQ(&l, &pl());
    EXPECT_EQ(l.currencySign(), u("zł"));
    EXPECT_EQ(l.currencyDecimals(), 2);
    EXPECT_EQ(l.thousandsSeparator(), u' ');
    EXPECT_EQ(l.decimalSeparator(), u',');
    EXPECT_EQ(l.dateSeparator(), u'-');
    EXPECT_EQ(l.shortDateFormat(), u("yyyy-MM-dd"));
    EXPECT_EQ(l.longDateFormat(), u("d MMMM yyyy"));
    EXPECT_EQ(l.timeSeparator(), u':');
    // The AM and PM markers are each a single space.
    EXPECT_EQ(l.amMarker(), u(" "));
    EXPECT_EQ(l.pmMarker(), u(" "));
    EXPECT_EQ(l.shortTimeFormat(), u("hh:mm"));
    EXPECT_EQ(l.longTimeFormat(), u("hh:mm:ss"));
    EXPECT_EQ(l.listSeparator(), u';');
    EXPECT_EQ(l.twoDigitYearWindow(), 47823);
}

TEST(AppLocale, MonthNames)
{
    const char* shortNames[] = {"sty", "lut", "mar", "kwi", "maj", "cze",
                                "lip", "sie", "wrz", "paź", "lis", "gru"};
    const char* longNames[] = {"styczeń", "luty",     "marzec",   "kwiecień",    "maj",      "czerwiec",
                               "lipiec",  "sierpień", "wrzesień", "październik", "listopad", "grudzień"};
    for (int month = 1; month <= 12; ++month) {
        EXPECT_EQ(pl().shortMonthName(month), u(shortNames[month - 1])) << month;
        EXPECT_EQ(pl().longMonthName(month), u(longNames[month - 1])) << month;
    }
    // Out-of-range months, below 1 or above 12, give an empty name.
    for (int month : {0, 13, -1}) {
        EXPECT_TRUE(pl().shortMonthName(month).isEmpty());
        EXPECT_TRUE(pl().longMonthName(month).isEmpty());
    }
}

TEST(AppLocale, DayNamesFollowQtDayNumbers)
{
    // 2019-03-03 was a Sunday; the week that follows runs through all seven names.
    const char* shortNames[] = {"N", "Pn", "Wt", "Śr", "Cz", "Pt", "So"};
    const char* longNames[] = {"niedziela", "poniedziałek", "wtorek", "środa",
                               "czwartek",  "piątek",       "sobota"};
    for (int i = 0; i < 7; ++i) {
        const QDate day = QDate(2019, 3, 3).addDays(i);
        // Qt numbers Monday 1 to Sunday 7, so i = 0 passes 7 and expects "N", then i = 1 passes 1
        // and expects "Pn".
        EXPECT_EQ(pl().shortDayName(day.dayOfWeek()), u(shortNames[i])) << i;
        EXPECT_EQ(pl().longDayName(day.dayOfWeek()), u(longNames[i])) << i;
    }
    // Day numbers outside 1 to 7 give an empty name.
    EXPECT_TRUE(pl().shortDayName(0).isEmpty());
    EXPECT_TRUE(pl().longDayName(8).isEmpty());
}

TEST(AppLocale, FormatFloat)
{
    const struct {
        double value;
        const char* expected;
    } cases[] = {
        {12.5, "12,5"},
        {3, "3"},
        {-0.25, "-0,25"},
        {0.1 + 0.2, "0,3"},
        {0, "0"},
        {-0.0, "0"},
        {1234.5, "1234,5"},
        {2.0 / 3, "0,666666666666667"},
        {100, "100"},
        {123456789012345.0, "123456789012345"},
        {999999999999999.9, "1E15"},
        {1e15, "1E15"},
        {1.5e20, "1,5E20"},
        {0.00001, "0,00001"},
        {0.000012, "0,000012"},
        {0.000001, "1E-6"},
        {-1.5e-7, "-1,5E-7"},
        {std::numeric_limits<double>::quiet_NaN(), "NAN"},
        {std::numeric_limits<double>::infinity(), "INF"},
        {-std::numeric_limits<double>::infinity(), "-INF"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(pl().formatFloat(c.value), u(c.expected)) << c.value;
}

TEST(AppLocale, FormatFloatReadsBack)
{
    // Each value must reparse to text that formats identically and to within a relative 1e-14 of
    // the original.
    const double values[] = {12.5, -0.25, 0.1, 1.0 / 3, 123456.789, 1e-6, -1.5e-7, 1.5e20, 0.8358, 1e300};
    for (double v : values) {
        const QString text = pl().formatFloat(v);
        const auto back = pl().parseFloat(text);
        ASSERT_TRUE(back.has_value()) << text.toStdString();
        EXPECT_EQ(pl().formatFloat(*back), text);
        EXPECT_NEAR(*back, v, std::fabs(v) * 1e-14) << text.toStdString();
    }
}

TEST(AppLocale, FormatCurrency)
{
    const struct {
        double value;
        const char* expected;
    } cases[] = {
        {1234.5, "1 234,50 zł"},
        {-1, "-1,00 zł"},
        {0, "0,00 zł"},
        {-0.004, "0,00 zł"},
        {0.005, "0,01 zł"},
        {0.125, "0,13 zł"},
        {999.995, "1 000,00 zł"}, // stored just above the half: the carry crosses a group
        {123456, "123 456,00 zł"},
        {-1234567.891, "-1 234 567,89 zł"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(pl().formatCurrency(c.value), u(c.expected)) << c.value;
}

TEST(AppLocale, FormatFixed)
{
    const struct {
        double value;
        int decimals;
        bool group;
        const char* expected;
    } cases[] = {
        {1234567.89, 2, true, "1 234 567,89"},
        {1234567.89, 2, false, "1234567,89"},
        {5, 0, true, "5"},
        {-1234, 0, true, "-1 234"},
        {0.5, 0, false, "1"},
        {-2.5, 0, false, "-3"},
        {12.3456, 3, true, "12,346"},
        {999, 1, true, "999,0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(pl().formatFixed(c.value, c.decimals, c.group), u(c.expected)) << c.value;
}

TEST(AppLocale, ParseFloatAccepts)
{
    const struct {
        const char* text;
        double expected;
    } cases[] = {
        {"12,5", 12.5},
        {"12.5", 12.5},
        {"  -0,25  ", -0.25},
        {"+3", 3},
        {"0", 0},
        {",5", 0.5},
        {"5,", 5},
        {"1 234,5", 1234.5},
        {"1 234 567,89", 1234567.89},
        {"-1\u00a0234,50", -1234.5},
        {"1E-6", 1e-6},
        {"1,5E20", 1.5e20},
        {"2e+3", 2000},
        {"0,8358", 0.8358},
    };
    for (const auto& c : cases) {
        const auto value = pl().parseFloat(u(c.text));
        ASSERT_TRUE(value.has_value()) << c.text;
        EXPECT_EQ(*value, c.expected) << c.text;
    }
}

TEST(AppLocale, ParseFloatRejects)
{
    const char* cases[] = {"",      "   ",    "abc",   "-",     "+",      ",",       "1,2,3", "1.2,3",
                           "12a",   "1 23",   "12 3456", "1234 567", "1  234", "1 ,5", "--1",   "- 1",
                           "1e",    "1e+",    "e5",    "nan",   "inf",    "1e999",   "1;5",   "0x10"};
    for (const char* text : cases)
        EXPECT_FALSE(pl().parseFloat(u(text)).has_value()) << text;
}

TEST(AppLocale, ParseInt)
{
    const struct {
        const char* text;
        qint64 expected;
    } accepted[] = {
        {"42", 42}, {" -7 ", -7}, {"+3", 3}, {"0", 0}, {"007", 7},
        {"9223372036854775807", std::numeric_limits<qint64>::max()},
        {"-9223372036854775808", std::numeric_limits<qint64>::min()},
    };
    for (const auto& c : accepted) {
        const auto value = pl().parseInt(u(c.text));
        ASSERT_TRUE(value.has_value()) << c.text;
        EXPECT_EQ(*value, c.expected) << c.text;
    }
    const char* rejected[] = {"", " ", "-", "1,5", "1.0", "1 000", "12a", "9223372036854775808", "--1", "١٢"};
    for (const char* text : rejected)
        EXPECT_FALSE(pl().parseInt(u(text)).has_value()) << text;
}

TEST(AppLocale, ParseDate)
{
    const struct {
        const char* text;
        QDate expected; // invalid: must not convert
    } cases[] = {
        {"2019-03-05", QDate(2019, 3, 5)},
        {"19-03-05", QDate()},
        {"9-03-05", QDate()},
        {"019-03-05", QDate()},
        {"20190-03-05", QDate()},
        {"2019-3-5", QDate(2019, 3, 5)},
        {" 2019-03-05 ", QDate(2019, 3, 5)},
        {"2019-03- 5", QDate(2019, 3, 5)}, // a masked edit leaves blanks in unfilled positions
        {"2020-02-29", QDate(2020, 2, 29)},
        {"2019-02-29", QDate()},
        {"2019-13-01", QDate()},
        {"2019-00-10", QDate()},
        {"2019-04-31", QDate()},
        {"2019-04-00", QDate()},
        {"0000-01-01", QDate()},
        {"2019.03.05", QDate()},
        {"2019/03/05", QDate()},
        {"2019-03", QDate()},
        {"2019-03-05-01", QDate()},
        {"2019-03-05x", QDate()},
        {"2019-003-05", QDate()},
        {"", QDate()},
    };
    for (const auto& c : cases) {
        const auto date = pl().parseDate(u(c.text));
        if (c.expected.isValid()) {
            ASSERT_TRUE(date.has_value()) << c.text;
            EXPECT_EQ(*date, c.expected) << c.text;
        } else {
            EXPECT_FALSE(date.has_value()) << c.text;
        }
    }
}

TEST(AppLocale, DatesReadBackWhatTheyWrite)
{
    // Every day from 2019 to 2024 must format to ten characters and read back as the same date.
    for (QDate d(2019, 1, 1); d <= QDate(2024, 12, 31); d = d.addDays(1)) {
        const QString text = pl().formatDate(d);
        ASSERT_EQ(text.size(), 10);
        ASSERT_EQ(pl().parseDate(text), d) << text.toStdString();
    }
}

TEST(AppLocale, FormatDates)
{
    EXPECT_EQ(pl().formatDate(QDate(2019, 3, 5)), u("2019-03-05"));
    // The year is zero-padded to four digits; an invalid date or time gives an empty string.
    EXPECT_EQ(pl().formatDate(QDate(987, 1, 2)), u("0987-01-02"));
    EXPECT_EQ(pl().formatDate(QDate()), QString());
    EXPECT_EQ(pl().longDate(QDate(2019, 3, 5)), u("5 marzec 2019"));
    EXPECT_EQ(pl().longDate(QDate(2019, 10, 31)), u("31 październik 2019"));
    EXPECT_EQ(pl().longDate(QDate()), QString());
    EXPECT_EQ(pl().formatTime(QTime(9, 5, 7)), u("09:05:07"));
    EXPECT_EQ(pl().formatTime(QTime(9, 5, 7), false), u("09:05"));
    EXPECT_EQ(pl().formatTime(QTime()), QString());
    // ddd and dddd give the short and long day names, single d, M, h and m are not padded, yy
    // gives two digits, and the quoted 'h:m' is copied as it stands.
    EXPECT_EQ(pl().format(QDate(2019, 3, 5), QTime(14, 0), u"ddd, dddd d.M.yy 'h:m' h:m"),
              u("Wt, wtorek 5.3.19 h:m 14:0"));
    EXPECT_EQ(pl().format(QDate(2019, 3, 5), {}, u"MMM MMMM"), u("mar marzec"));
}

TEST(AppLocale, IgnoresTheMachineLocale)
{
    // Both locales are saved first and restored after the loop, so later tests see the machine's
    // own settings.
    const QLocale savedDefault;
    const std::string savedNumeric = std::setlocale(LC_NUMERIC, nullptr);
    for (const char* name : {"en_US", "de_DE", "pl_PL"}) {
        QLocale::setDefault(QLocale(QString::fromLatin1(name)));
        // The C library locale may be missing on a build machine; then only Qt's default moves.
        std::setlocale(LC_NUMERIC, (std::string(name) + ".UTF-8").c_str());
        EXPECT_EQ(pl().formatFloat(1234.5), u("1234,5")) << name;
        EXPECT_EQ(pl().formatCurrency(1234.5), u("1 234,50 zł")) << name;
        // Under every machine locale both a comma and a dot must parse as the decimal point.
        EXPECT_EQ(pl().parseFloat(u("1,5")), 1.5) << name;
        EXPECT_EQ(pl().parseFloat(u("1.5")), 1.5) << name;
        EXPECT_EQ(pl().formatDate(QDate(2019, 3, 5)), u("2019-03-05")) << name;
        EXPECT_EQ(pl().parseDate(u("2019-03-05")), QDate(2019, 3, 5)) << name;
    }
    std::setlocale(LC_NUMERIC, savedNumeric.c_str());
    QLocale::setDefault(savedDefault);
}
