/*
 * Checks the calendar helpers: wynik adds a typed number of days to a date and shows it as
 * yyyy-MM-dd, odczytaj reads that form back strictly into an optional date, and doWpisu and zWpisu
 * convert between a date and the dotted yyyy.MM.dd form that entries store.
 */
#include "core/registers/date_picker.h"

#include <gtest/gtest.h>

using namespace dromak;

TEST(DatePicker, DaysAddedToTheCalendarDate)
{
    struct Case {
        QDate calendar;
        const char* days;
        const char* shown;
    };
    // Text that is empty, not a number or a fraction leaves the date as it is. Spaces round a
    // whole number are allowed, and in 2020 one day back from 1 March reaches the leap day.
    const Case cases[] = {
        {{2019, 2, 25}, "5", "2019-03-02"},  {{2019, 3, 1}, "-1", "2019-02-28"}, {{2020, 3, 1}, "-1", "2020-02-29"},
        {{2019, 3, 1}, "", "2019-03-01"},     {{2019, 3, 1}, "abc", "2019-03-01"}, {{2019, 3, 1}, "1.5", "2019-03-01"},
        {{2019, 12, 31}, "1", "2020-01-01"}, {{2019, 3, 1}, " 3 ", "2019-03-04"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(kalendarz::wynik(c.calendar, QString::fromLatin1(c.days)), QString::fromLatin1(c.shown)) << c.days;
}

TEST(DatePicker, PickedTextBackToAnEntryDate)
{
    const auto picked = kalendarz::odczytaj(QStringLiteral("2019-03-02"));
    ASSERT_TRUE(picked);
    EXPECT_EQ(kalendarz::doWpisu(*picked), QStringLiteral("2019.03.02"));
    for (const char* bad : {"2019-02-30", "19-03-02", "2019-__-__", ""})
        EXPECT_FALSE(kalendarz::odczytaj(QString::fromLatin1(bad))) << bad;
    EXPECT_EQ(kalendarz::zWpisu(QStringLiteral("2019.02.25")), QDate(2019, 2, 25));
    EXPECT_FALSE(kalendarz::zWpisu(QStringLiteral("2019.02.30")));
    EXPECT_FALSE(kalendarz::zWpisu(QStringLiteral("2019-02-25")));
}
