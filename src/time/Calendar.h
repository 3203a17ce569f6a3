#pragma once
// Calendar arithmetic on the separate date and time fields of one instant. A month has 30 days
// (4, 6, 9, 11), 28 or 29 (2; leap when the year is divisible by 4, with no century exception)
// or 31 (every other number, also 0, 13 and any out-of-range value). The carry tests each field
// once against its range and moves one unit into or out of the next larger field; it is the
// program's whole date arithmetic, fractions included. Values one carry cannot settle (a typed
// day of 70, an animation step of hours, an offset of 24 hours or more) are normalised fully.

#include <string>

namespace velorin {

// Fields of one instant. The UT set uses only year, month, day and hour: its minute and second
// are the local ones, and an offset with a fraction of an hour leaves that fraction in its hour.
struct CalendarFields {
    double year = 0, month = 0, day = 0;
    double hour = 0, minute = 0, second = 0;
};

// Which fields a carry starts from: the local set from its seconds, the UT set from its hours.
enum class CarryFrom { Second, Hour };

// Days in month number `month` of `year`, by the rule above.
double monthLength(double month, double year);

// One pass of the carry, each test once and in its fixed order: second, minute, hour, then the
// day against the month's length (taken before the day moves), the day against the length of
// the month before (taken after), then the month. With CarryFrom::Hour the second and minute are
// neither tested nor changed.
CalendarFields carryOnce(CalendarFields fields, CarryFrom from);

// True when a pass of the carry leaves `fields` as they are: second and minute in [0, 60), hour
// in [0, 24), month in [1, 13) and day in [1, length + 1). The upper ends beyond 59, 23, 12 and
// the month's length are reached by fractions only (day 31.5 of July is its last noon), which
// the carry keeps.
bool isSettled(const CalendarFields& fields, CarryFrom from);

// One pass of the carry when that settles the fields (the result is then exactly that pass's);
// otherwise the instant the fields mean, worked out arithmetically: seconds into minutes into
// hours into days, the month into 1..12 of its year, then the day counted on from the first of
// that month (day 70 of July is 8 September; month 14 is February of the next year). Fractions
// stay. Fields that are not finite are left as one pass leaves them.
CalendarFields normaliseFields(CalendarFields fields, CarryFrom from);

// The UT instant the ephemeris takes: UT date and hour, the shared minute. Seconds play no part.
struct UtInstant {
    double year = 0, month = 0, day = 0, hour = 0, minute = 0;
};

struct NormalisedTime {
    CalendarFields local;  // carried local fields
    CalendarFields ut;     // carried UT date and hour; minute and second copied from `local`
    UtInstant ephemeris;   // the UT instant handed to the ephemeris
};

// The local fields carried, the UT fields derived by adding `utOffsetHours` to the local hour and
// carried from the hour on, and the ephemeris instant copied from them.
NormalisedTime normalisedTime(CalendarFields local, double utOffsetHours);

// An offset in hours split into whole hours (its floor) and the rest in whole minutes (0..59).
// The rest is rounded to the nearest minute; a rest that rounds to 60 counts as the next hour.
struct OffsetParts {
    double hours = 0;
    double minutes = 0;
};
OffsetParts splitOffset(double utOffsetHours);

// True when the offset has no fraction of an hour (NaN and infinities count as whole: they have
// no minutes to move).
bool isWholeHours(double utOffsetHours);

// The UT date and time that a clock set to UT shows at the carried local instant `local`. With a
// whole-hour offset these are the derived UT fields `ut` (date and hour) with the local minute and
// second, as they are. With a fraction of an hour, the local fields moved by the offset's whole
// hours and its minutes (splitOffset) and carried, so that the fraction lands in the minutes and
// the date follows the minutes across midnight.
CalendarFields utClockReading(const CalendarFields& local, const CalendarFields& ut,
                              double utOffsetHours);

struct HourAndMinute {
    double hour = 0;
    double minute = 0;
};

// The local hour and minute of a UT hour and minute, for the carry to settle: a whole-hour offset
// is taken from the hour alone, the minute as it is; an offset with a fraction gives its whole
// hours to the hour and its minutes to the minute.
HourAndMinute localFromUt(double utHour, double utMinute, double utOffsetHours);

// The local fields of one clock reading, digit by digit at their character positions of
// "MM-DD-YYYY" and "HH:MM:SS" (each digit is its code minus 48; a position beyond the text
// counts 0). The hour may be 24 in the last half second before midnight.
CalendarFields fieldsFromClockTexts(const std::string& dateText, const std::string& timeText);

}  // namespace velorin
