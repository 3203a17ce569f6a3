/*
 * Converts between POSIX seconds and Gregorian fields through a day number, in both directions and
 * without shared state. Years are counted from 1 March, so the leap day comes last, and grouped
 * into eras of 400 years, each 146097 days long. Days are counted in integers, while the time of
 * day stays in doubles.
 */
#include "time/Instant.h"

#include <cmath>

namespace velorin {

namespace {
constexpr double kSecondsPerDay = 86400;
constexpr double kJulianDateOfPosixEpoch = 2440587.5;

// Division rounding down, where C++ rounds towards zero: -1 by 12 gives -1, not 0. Dates before
// year 0 or the epoch depend on it.
std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
    std::int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}
}  // namespace

// Howard Hinnant's days_from_civil, with the month brought into 1..12 first.
std::int64_t daysFromCivil(std::int64_t year, std::int64_t month, std::int64_t day) {
    // Month 14 adds one year and becomes 2; month 0 takes one off and becomes 12.
    year += floorDiv(month - 1, 12);
    month = month - 1 - 12 * floorDiv(month - 1, 12) + 1;
    year -= month <= 2;
    const std::int64_t era = floorDiv(year, 400);
    const std::int64_t yearOfEra = year - era * 400;
    const std::int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

// The month indexes the array directly, so it must already be in 1..12.
int daysInGregorianMonth(std::int64_t year, int month) {
    constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : kDays[month - 1];
}

UtcFields utcFieldsFromPosixSeconds(double posixSeconds) {
    // Written as a negation so that NaN is caught too; the bound keeps the day number castable.
    if (!(std::abs(posixSeconds) < 1e16)) return {};
    const double dayNumber = std::floor(posixSeconds / kSecondsPerDay);
    double secondOfDay = posixSeconds - dayNumber * kSecondsPerDay;
    if (secondOfDay >= kSecondsPerDay) secondOfDay = 0;  // rounding at the day's end
    const std::int64_t z = static_cast<std::int64_t>(dayNumber) + 719468;
    const std::int64_t era = floorDiv(z, 146097);
    // Taking out the leap days first keeps a leap day in its own year: day 1460 gives 1459 / 365 =
    // 3, not 4.
    const std::int64_t dayOfEra = z - era * 146097;
    const std::int64_t yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    // Months from March: day 31 gives 157 / 153 = 1, April, whose first day it is.
    const std::int64_t mp = (5 * dayOfYear + 2) / 153;
    UtcFields f;
    f.day = static_cast<int>(dayOfYear - (153 * mp + 2) / 5 + 1);
    f.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    f.year = yearOfEra + era * 400 + (f.month <= 2);
    const int wholeSeconds = static_cast<int>(secondOfDay);
    f.hour = wholeSeconds / 3600;
    f.minute = wholeSeconds / 60 % 60;
    f.second = secondOfDay - (f.hour * 3600 + f.minute * 60);
    return f;
}

double posixSecondsFromUtc(double year, double month, double day, double hour, double minute,
                           double second) {
    // Beyond these the integer day count could overflow; no caller means such a date.
    if (!(std::abs(year) < 1e6 && std::abs(month) < 1e7 && std::abs(day) < 1e9))
        return std::nan("");
    // The fraction of the day is added back as seconds: day 31.5 is day 31 plus 43200 s.
    const double wholeDay = std::floor(day);
    const auto days = static_cast<double>(daysFromCivil(static_cast<std::int64_t>(year),
                                                        static_cast<std::int64_t>(month),
                                                        static_cast<std::int64_t>(wholeDay)));
    return (days + (day - wholeDay)) * kSecondsPerDay + hour * 3600 + minute * 60 + second;
}

double posixSecondsOf(const UtInstant& instant) {
    return posixSecondsFromUtc(instant.year, instant.month, instant.day, instant.hour,
                               instant.minute, 0);
}

JulianDate julianDateOf(double posixSeconds) {
    const double days = std::floor(posixSeconds / kSecondsPerDay);
    return {kJulianDateOfPosixEpoch + days,
            (posixSeconds - days * kSecondsPerDay) / kSecondsPerDay};
}

}  // namespace velorin
