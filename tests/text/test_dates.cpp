// Day numbers and the calendar functions the filters use.

#include "text/dates.h"

#include <gtest/gtest.h>

using namespace lurm;

namespace {
std::int64_t day(int y, int m, int d) {
    return QDate(y, m, d).toJulianDay();
}
} // namespace

TEST(Dates, BuildsDatesWithOverflowIntoFollowingMonthsAndYears) {
    struct Case {
        std::int64_t m, d, y;
        std::int64_t expected;
    };
    const Case cases[] = {
        {3, 5, 1999, 2451243},           // the day number of 5 March 1999
        {2, 29, 2000, day(2000, 2, 29)}, // leap year
        {13, 1, 1999, day(2000, 1, 1)},  // month 13 is January of the next year
        {25, 1, 1999, day(2001, 1, 1)},  // two years on
        {2, 30, 1999, day(1999, 3, 2)},  // 28 days in February 1999, then 2 more
        {2, 29, 1900, day(1900, 3, 1)},  // 1900 is no leap year
        {14, 31, 2023, day(2024, 3, 2)}, // 1 February 2024 + 30 days (29 in February)
        {12, 31, 9999, dates::lastDay},  // the last date there is
        {1, 1, 1, dates::firstDay},      // the first
        {13, 1, 9999, 0},                // past the year 9999
        {12, 32, 9999, 0},
        {0, 1, 1999, 0}, // no month 0, day 0 or year 0
        {1, 0, 1999, 0},
        {1, 1, 0, 0},
        {-1, 1, 1999, 0},
        {1, 1, 10000, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(dates::date(c.m, c.d, c.y), c.expected) << c.m << "/" << c.d << "/" << c.y;
}

TEST(Dates, PartsOfADayNumberAndRebuildingIt) {
    const std::int64_t n = day(1999, 3, 5);
    EXPECT_EQ(dates::day(n), 5);
    EXPECT_EQ(dates::month(n), 3);
    EXPECT_EQ(dates::year(n), 1999);
    // No date and numbers outside the calendar have no parts, so they rebuild to 0.
    for (std::int64_t none : {std::int64_t(0), std::int64_t(-5), dates::lastDay + 1}) {
        EXPECT_EQ(dates::day(none), 0);
        EXPECT_EQ(dates::month(none), 0);
        EXPECT_EQ(dates::year(none), 0);
        EXPECT_FALSE(dates::toDate(none).isValid());
    }
    for (std::int64_t k : {dates::firstDay, n, day(2024, 2, 29), dates::lastDay, std::int64_t(0)})
        EXPECT_EQ(dates::date(dates::month(k), dates::day(k), dates::year(k)), k);
    EXPECT_EQ(dates::dayNumber(QDate()), 0);
    EXPECT_EQ(dates::toDate(n), QDate(1999, 3, 5));
}
