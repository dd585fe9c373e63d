/*
 * Checks the bounds applied to an entry's numeric fields and the test for a real calendar day in
 * the yyyy.MM.dd form. checkEntryBounds returns an empty string to accept a value, and otherwise a
 * message that names the field.
 */
#include "core/registers/entry_bounds.h"

#include <gtest/gtest.h>

#include <limits>

namespace dromak {
namespace {

TEST(EntryBounds, AmountsAndKilometresOutsideTheirBoundsAreRefusedNamingTheField)
{
    struct Case {
        const char* field;
        double value;
        bool accepted;
    };
    // WARTOSC takes 0 to 9 999 999.99 and LKM takes 0 to 99 999. NaN and infinity are refused, and
    // a field without bounds, NUMER here, accepts any value.
    const Case cases[] = {
        {"WARTOSC", 0, true},
        {"WARTOSC", 9'999'999.99, true},
        {"WARTOSC", 10'000'000, false},
        {"WARTOSC", 1e15, false},
        {"WARTOSC", -0.01, false},
        {"STAWKA", 1.15, true},
        {"LKM", 99'999, true},
        {"LKM", 100'000, false},
        {"LKM", 1e308, false},
        {"LKM", std::numeric_limits<double>::quiet_NaN(), false},
        {"LKM", std::numeric_limits<double>::infinity(), false},
        {"NUMER", 1e15, true},
    };
    for (const Case& c : cases) {
        const QString message = checkEntryBounds(QString::fromLatin1(c.field), c.value);
        EXPECT_EQ(message.isEmpty(), c.accepted) << c.field << " " << c.value;
        if (!c.accepted) {
            EXPECT_TRUE(message.contains(QLatin1String(c.field))) << message.toStdString();
        }
    }
    EXPECT_EQ(checkEntryBounds(QStringLiteral("LKM"), 1e6),
              QStringLiteral("Wartość pola LKM poza dopuszczalnym zakresem: od 0 do 99 999 km."));
}

TEST(EntryBounds, OnlyDaysOfTheCalendarAreDates)
{
    EXPECT_TRUE(isCalendarDate(QStringLiteral("2026.12.31")));
    EXPECT_TRUE(isCalendarDate(QStringLiteral("2024.02.29")));
    // A month or day outside the calendar is refused, and so is 29 February in a year that is not
    // a leap year.
    EXPECT_FALSE(isCalendarDate(QStringLiteral("2026.13.45")));
    EXPECT_FALSE(isCalendarDate(QStringLiteral("2026.02.29")));
    EXPECT_FALSE(isCalendarDate(QStringLiteral("2026.00.10")));
    // Dots and spaces alone, or a partly typed date, are not a date.
    EXPECT_FALSE(isCalendarDate(QStringLiteral("    .  .  ")));
    EXPECT_FALSE(isCalendarDate(QStringLiteral("095..")));
}

} // namespace
} // namespace dromak
