#pragma once
// Instants of Coordinated Universal Time as POSIX seconds: seconds since 1970-01-01 00:00 UTC,
// every day 86,400 seconds long (leap seconds not counted), on the proleptic Gregorian calendar.
// A double keeps such an instant to better than a microsecond for any year of interest.

#include <cstdint>

#include "time/Calendar.h"

namespace velorin {

// Days from 1970-01-01 to the given Gregorian date (negative before it). Any month and day are
// taken arithmetically: month 13 is January of the next year, day 0 the last of the month before.
std::int64_t daysFromCivil(std::int64_t year, std::int64_t month, std::int64_t day);

// Days in month 1..12 of a year of the proleptic Gregorian calendar (a century is a leap year
// only when divisible by 400).
int daysInGregorianMonth(std::int64_t year, int month);

// The UTC fields of an instant; second keeps its fraction, 0 <= second < 60.
struct UtcFields {
    std::int64_t year = 0;
    int month = 0, day = 0, hour = 0, minute = 0;
    double second = 0;
};

// An instant that is not finite or lies beyond some 300 million years gives all zeros.
UtcFields utcFieldsFromPosixSeconds(double posixSeconds);

// The instant of UTC fields; hour, minute and second may hold fractions or lie out of range.
// Fields that are not finite, or a date millions of years away, give NaN.
double posixSecondsFromUtc(double year, double month, double day, double hour, double minute,
                           double second);

// The instant the classic ephemeris is given (UT date, hour and minute; no seconds).
double posixSecondsOf(const UtInstant& instant);

// Julian date (UTC, as ERFA splits it: whole part and fraction) of an instant.
struct JulianDate {
    double whole = 0;     // 2440587.5 + whole days
    double fraction = 0;  // of a day, 0 <= fraction < 1
};
JulianDate julianDateOf(double posixSeconds);

}  // namespace velorin
