#pragma once
// Dates as the tables and the filters keep them: a day number per calendar day
// (QDate::toJulianDay()), so that differences are days; 0 means "no date".
//
// Valid dates are those of the years 1 to 9999 of the Gregorian calendar. Every
// function here gives 0 (no date, or no part) for anything outside that range, so a
// blank date stays blank when it is taken apart and rebuilt.

#include <QDate>
#include <cstdint>

namespace lurm::dates {

inline constexpr std::int64_t firstDay = 1721426; // 1 January of the year 1
inline constexpr std::int64_t lastDay = 5373484;  // 31 December 9999

// True for the day numbers of the years 1 to 9999.
bool isValid(std::int64_t dayNumber);
// The day number of a date; 0 for an invalid date or one outside the years 1 to 9999.
std::int64_t dayNumber(QDate date);
// The calendar date of a day number; an invalid QDate for 0 and out-of-range numbers.
QDate toDate(std::int64_t dayNumber);
// Today's day number from the system clock.
std::int64_t today();

// The day number of day `d` of month `m` of year `y`, the way the filter function
// date(m, d, y) builds it. A month after December runs into the following years
// (date(13, 1, 1999) is 1 January 2000) and a day after the month's last into the
// following months (date(2, 30, 1999) is 2 March 1999). A month, day or year below 1,
// a year after 9999, or a result after the year 9999 gives 0.
std::int64_t date(std::int64_t m, std::int64_t d, std::int64_t y);
// Day of the month 1..31, month 1..12 and year of a day number; 0 for an invalid one.
int day(std::int64_t dayNumber);
int month(std::int64_t dayNumber);
int year(std::int64_t dayNumber);

} // namespace lurm::dates
