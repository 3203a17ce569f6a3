/*
 * Brings date and time fields that have run out of range back into it, and converts between local
 * time and UT. normaliseFields first tries carryOnce, one carry per field; if that leaves finite
 * fields unsettled, it starts again from the original ones with normaliseArithmetically, which
 * takes out whole units at once. normalisedTime settles the local time before adding the offset,
 * then settles the result from the hour upwards.
 */
#include "time/Calendar.h"

#include <cmath>

namespace velorin {

namespace {

// Leaves `value` in [0, unit) and returns the whole units taken out of it. fmod is exact, so the
// remainder keeps every bit of a fraction; the count is exact while it is below 2^53.
double takeWholeUnits(double& value, double unit) {
    double remainder = std::fmod(value, unit);
    if (remainder < 0) remainder += unit;
    if (remainder >= unit) remainder = 0;  // a tiny negative value rounded up to `unit`
    // For -5 seconds and a unit of 60 the remainder is 55 and the count (-5 - 55) / 60 = -1, a
    // borrow from the next field.
    const double count = std::round((value - remainder) / unit);
    value = remainder;
    return count;
}

bool isFinite(const CalendarFields& f) {
    return std::isfinite(f.year) && std::isfinite(f.month) && std::isfinite(f.day) &&
           std::isfinite(f.hour) && std::isfinite(f.minute) && std::isfinite(f.second);
}

// Any 48 consecutive months span four years and repeat after them (the leap rule has a period
// of four years), so whole runs of their days can be taken out of a day count at once.
constexpr int kMonthsPerCycle = 48;

// Whole months and years give 1461 in the ordinary range. The sum is counted out because
// monthLength treats a fractional month or year differently.
double daysInCycleFrom(double month, double year) {
    double days = 0;
    for (int i = 0; i < kMonthsPerCycle; ++i) {
        days += monthLength(month, year);
        month += 1;
        if (month >= 13) {
            month -= 12;
            year += 1;
        }
    }
    return days;
}

CalendarFields normaliseArithmetically(CalendarFields f, CarryFrom from) {
    if (from == CarryFrom::Second) {
        f.minute += takeWholeUnits(f.second, 60);
        f.hour += takeWholeUnits(f.minute, 60);
    }
    f.day += takeWholeUnits(f.hour, 24);

    // The month is settled before the day, whose limit depends on it. Counting from zero makes the
    // division fit: month 14 gives 13, so one year and month 2; month 0 gives -1, so month 12 of
    // the year before.
    double monthsFromJanuary = f.month - 1;
    f.year += takeWholeUnits(monthsFromJanuary, 12);
    f.month = monthsFromJanuary + 1;

    // Day 1500 of January 2001 is 1499 days after the first: one cycle of 1461 leads to 2005 and
    // leaves 38, day 39 of January, which the loop turns into 8 February.
    double daysFromFirst = f.day - 1;
    f.year += 4 * takeWholeUnits(daysFromFirst, daysInCycleFrom(f.month, f.year));
    f.day = daysFromFirst + 1;
    // At most one cycle of months is left to walk; the bound only matters for years so large
    // that adding one no longer changes them.
    for (int i = 0; i <= kMonthsPerCycle; ++i) {
        const double length = monthLength(f.month, f.year);
        // Days may carry a fraction, so 31.5 still belongs to a month of 31 days.
        if (f.day < length + 1) break;
        f.day -= length;
        f.month += 1;
        if (f.month >= 13) {
            f.month -= 12;
            f.year += 1;
        }
    }
    return f;
}

}  // namespace

double monthLength(double month, double year) {
    if (month == 4 || month == 6 || month == 9 || month == 11) return 30;
    // Each year divisible by four is a leap year here, centuries included.
    if (month == 2) return year / 4 == std::floor(year / 4) ? 29 : 28;
    // Month 0, which carryOnce asks for when the month is January, also ends here and gets the 31
    // days of December.
    return 31;
}

// Moves each field by at most one unit, lower fields first so that their carry is seen by the
// next. Hour 50 becomes 26 and is left for the caller to notice.
CalendarFields carryOnce(CalendarFields f, CarryFrom from) {
    if (from == CarryFrom::Second) {
        if (f.second >= 60) {
            f.second -= 60;
            f.minute += 1;
        }
        if (f.second < 0) {
            f.second += 60;
            f.minute -= 1;
        }
        if (f.minute >= 60) {
            f.minute -= 60;
            f.hour += 1;
        }
        if (f.minute < 0) {
            f.minute += 60;
            f.hour -= 1;
        }
    }
    double length = monthLength(f.month, f.year);
    if (f.hour >= 24) {
        f.hour -= 24;
        f.day += 1;
    }
    if (f.hour < 0) {
        f.hour += 24;
        f.day -= 1;
    }
    if (f.day > length) {
        f.day -= length;
        f.month += 1;
    }
    // Taken again because the month may just have moved: day 0 of March needs the length of
    // February. Day 31.5 of January goes forward to 0.5 of February and is brought back here.
    length = monthLength(f.month - 1, f.year);
    if (f.day < 1) {
        f.day += length;
        f.month -= 1;
    }
    if (f.month > 12) {
        f.month -= 12;
        f.year += 1;
    }
    if (f.month < 1) {
        f.month += 12;
        f.year -= 1;
    }
    return f;
}

bool isSettled(const CalendarFields& f, CarryFrom from) {
    if (from == CarryFrom::Second &&
        !(f.second >= 0 && f.second < 60 && f.minute >= 0 && f.minute < 60))
        return false;
    // The upper bounds lie one past the last month and day to admit fractions. A NaN fails these
    // comparisons.
    return f.hour >= 0 && f.hour < 24 && f.month >= 1 && f.month < 13 && f.day >= 1 &&
           f.day < monthLength(f.month, f.year) + 1;
}

CalendarFields normaliseFields(CalendarFields fields, CarryFrom from) {
    const CalendarFields once = carryOnce(fields, from);
    // Infinite and NaN fields would not settle by arithmetic either, so they keep the single
    // carry.
    if (isSettled(once, from) || !isFinite(fields)) return once;
    return normaliseArithmetically(fields, from);
}

NormalisedTime normalisedTime(CalendarFields local, double utOffsetHours) {
    NormalisedTime t;
    t.local = normaliseFields(local, CarryFrom::Second);
    CalendarFields ut = t.local;
    // The offset is what must be added to local time to get UT. It may leave a fraction in the
    // hour, while minute and second stay as in local time.
    ut.hour = t.local.hour + utOffsetHours;
    t.ut = normaliseFields(ut, CarryFrom::Hour);
    t.ephemeris = {t.ut.year, t.ut.month, t.ut.day, t.ut.hour, t.local.minute};
    return t;
}

bool isWholeHours(double utOffsetHours) {
    // Values that are not finite count as whole, so splitOffset passes them on without rounding.
    return !std::isfinite(utOffsetHours) || utOffsetHours == std::floor(utOffsetHours);
}

OffsetParts splitOffset(double utOffsetHours) {
    if (isWholeHours(utOffsetHours)) return {utOffsetHours, 0};
    // Rounding down keeps the minutes from being negative: -3.5 becomes -4 hours and 30 minutes.
    // An offset of 5.999 rounds to 60 minutes, which the carry below turns into 6 hours.
    const double hours = std::floor(utOffsetHours);
    OffsetParts parts{hours, std::round((utOffsetHours - hours) * 60)};
    if (parts.minutes >= 60) {
        parts.hours += 1;
        parts.minutes -= 60;
    }
    return parts;
}

CalendarFields utClockReading(const CalendarFields& local, const CalendarFields& ut,
                              double utOffsetHours) {
    if (isWholeHours(utOffsetHours)) {
        return {ut.year, ut.month, ut.day, ut.hour, local.minute, local.second};
    }
    const OffsetParts offset = splitOffset(utOffsetHours);
    // Starts from local time, since the hour in `ut` may hold a fraction. Local 22:45 with offset
    // 5.5 becomes 27 hours 75 minutes, carried to 4:15 on the next day.
    CalendarFields reading = local;
    reading.hour += offset.hours;
    reading.minute += offset.minutes;
    return normaliseFields(reading, CarryFrom::Second);
}

// The result is not carried: UT 1:10 with offset 5.5 gives hour -4 and minute -20, which stand for
// 19:40 the day before.
HourAndMinute localFromUt(double utHour, double utMinute, double utOffsetHours) {
    if (isWholeHours(utOffsetHours)) return {utHour - utOffsetHours, utMinute};
    const OffsetParts offset = splitOffset(utOffsetHours);
    return {utHour - offset.hours, utMinute - offset.minutes};
}

CalendarFields fieldsFromClockTexts(const std::string& dateText, const std::string& timeText) {
    auto digit = [](const std::string& text, std::size_t position) {
        // Positions count from 1, and one past the end of a short text reads as zero.
        if (position > text.size()) return 0.0;
        return static_cast<double>(static_cast<unsigned char>(text[position - 1])) - 48;
    };
    CalendarFields f;
    // The date is read as month, day and four-digit year at fixed places; the separators at
    // positions 3 and 6 are not looked at.
    f.month = 10 * digit(dateText, 1) + digit(dateText, 2);
    f.day = 10 * digit(dateText, 4) + digit(dateText, 5);
    f.year = 1000 * digit(dateText, 7) + 100 * digit(dateText, 8) + 10 * digit(dateText, 9) +
             digit(dateText, 10);
    f.hour = 10 * digit(timeText, 1) + digit(timeText, 2);
    f.minute = 10 * digit(timeText, 4) + digit(timeText, 5);
    f.second = 10 * digit(timeText, 7) + digit(timeText, 8);
    return f;
}

}  // namespace velorin
