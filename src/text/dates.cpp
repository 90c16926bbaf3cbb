#include "text/dates.h"

namespace lurm::dates {

bool isValid(std::int64_t dayNumber) {
    return dayNumber >= firstDay && dayNumber <= lastDay;
}

std::int64_t dayNumber(QDate date) {
    if (!date.isValid())
        return 0;
    const std::int64_t n = date.toJulianDay();
    return isValid(n) ? n : 0;
}

QDate toDate(std::int64_t dayNumber) {
    return isValid(dayNumber) ? QDate::fromJulianDay(dayNumber) : QDate();
}

std::int64_t today() {
    return dayNumber(QDate::currentDate());
}

std::int64_t date(std::int64_t m, std::int64_t d, std::int64_t y) {
    if (m < 1 || d < 1 || d > lastDay || y < 1 || y > 9999)
        return 0;
    // Month overflow: whole years first, so that the first of the month is a real date.
    const std::int64_t year = y + (m - 1) / 12;
    if (year > 9999)
        return 0;
    const QDate first(int(year), int((m - 1) % 12) + 1, 1);
    // Day overflow: count on from the first of the month.
    const std::int64_t n = first.toJulianDay() + (d - 1);
    return isValid(n) ? n : 0;
}

int day(std::int64_t dayNumber) {
    return isValid(dayNumber) ? toDate(dayNumber).day() : 0;
}

int month(std::int64_t dayNumber) {
    return isValid(dayNumber) ? toDate(dayNumber).month() : 0;
}

int year(std::int64_t dayNumber) {
    return isValid(dayNumber) ? toDate(dayNumber).year() : 0;
}

} // namespace lurm::dates
