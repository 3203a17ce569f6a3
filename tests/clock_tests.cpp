// The calendar carry, the UT derivation and the clock reading.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "commands/TimeState.h"
#include "ega/ScreenServices.h"
#include "support/FakeHost.h"
#include "time/Calendar.h"
#include "time/Instant.h"

namespace velorin {
namespace {

std::string show(const CalendarFields& f) {
    char text[160];
    std::snprintf(text, sizeof text, "%.17g-%.17g-%.17g %.17g:%.17g:%.17g", f.year, f.month, f.day,
                  f.hour, f.minute, f.second);
    return text;
}

bool sameFields(const CalendarFields& a, const CalendarFields& b) {
    return a.year == b.year && a.month == b.month && a.day == b.day && a.hour == b.hour &&
           a.minute == b.minute && a.second == b.second;
}

// Minutes since 1 January of year 0 under the program's leap rule (every year divisible by 4),
// worked out independently of the carry. Months must be 1..12.
double serialMinutes(const CalendarFields& f) {
    static const int kDaysBeforeMonth[] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
    const int month = static_cast<int>(f.month);
    const bool leap = std::fmod(f.year, 4) == 0;
    double days = 365 * f.year + std::floor((f.year + 3) / 4) + kDaysBeforeMonth[month - 1] +
                  (leap && month > 2 ? 1 : 0) + f.day - 1;
    return (days * 24 + f.hour) * 60 + f.minute + f.second / 60;
}

struct UtFields {
    double year, month, day, hour;
};

struct CarryCase {
    const char* what;
    CalendarFields local;
    double utOffsetHours;
    CalendarFields expectedLocal;
    UtFields expectedUt;
};

TEST(Carry, TableOfCases) {
    const CarryCase cases[] = {
        {"into March", {1995, 2, 28, 24, 30, 0}, 0, {1995, 3, 1, 0, 30, 0}, {1995, 3, 1, 0}},
        {"1996 leap", {1996, 2, 28, 24, 30, 0}, 0, {1996, 2, 29, 0, 30, 0}, {1996, 2, 29, 0}},
        {"2100 leap", {2100, 2, 28, 24, 30, 0}, 0, {2100, 2, 29, 0, 30, 0}, {2100, 2, 29, 0}},
        {"1900 too", {1900, 2, 29, 24, 0, 0}, 0, {1900, 3, 1, 0, 0, 0}, {1900, 3, 1, 0}},
        {"back into Feb", {1996, 3, 1, -1, 10, 0}, 0, {1996, 2, 29, 23, 10, 0}, {1996, 2, 29, 23}},
        {"back a year", {1995, 1, 1, 0, -1, 0}, 0, {1994, 12, 31, 23, 59, 0}, {1994, 12, 31, 23}},
        {"UT new year", {1994, 12, 31, 22, 0, 0}, 5, {1994, 12, 31, 22, 0, 0}, {1995, 1, 1, 3}},
        {"UT old year", {1995, 1, 1, 5, 0, 0}, -10, {1995, 1, 1, 5, 0, 0}, {1994, 12, 31, 19}},
        {"24:00:00", {1994, 7, 31, 24, 0, 0}, 0, {1994, 8, 1, 0, 0, 0}, {1994, 8, 1, 0}},
        {"second 60", {1994, 7, 16, 20, 59, 60}, 0, {1994, 7, 16, 21, 0, 0}, {1994, 7, 16, 21}},
        {"second -1", {1994, 7, 16, 20, 0, -1}, 0, {1994, 7, 16, 19, 59, 59}, {1994, 7, 16, 19}},
        {"minute 69", {1994, 7, 16, 20, 69, 0}, 0, {1994, 7, 16, 21, 9, 0}, {1994, 7, 16, 21}},
        {"minute -10", {1994, 7, 16, 20, -10, 0}, 0, {1994, 7, 16, 19, 50, 0}, {1994, 7, 16, 19}},
        {"month 0", {1995, 0, 15, 12, 0, 0}, 0, {1994, 12, 15, 12, 0, 0}, {1994, 12, 15, 12}},
        {"day 0 of March", {1996, 3, 0, 12, 0, 0}, 0, {1996, 2, 29, 12, 0, 0}, {1996, 2, 29, 12}},
        {"day 0 of Jan", {1995, 1, 0, 12, 0, 0}, 0, {1994, 12, 31, 12, 0, 0}, {1994, 12, 31, 12}},
        {"31 April", {1994, 4, 31, 12, 0, 0}, 0, {1994, 5, 1, 12, 0, 0}, {1994, 5, 1, 12}},
        {"month 13", {1994, 13, 5, 12, 0, 0}, 0, {1995, 1, 5, 12, 0, 0}, {1995, 1, 5, 12}},
        {"minute 60.5", {1994, 7, 16, 23, 60.5, 0}, 0, {1994, 7, 17, 0, 0.5, 0}, {1994, 7, 17, 0}},
        {"offset 5.5", {1994, 7, 16, 23, 0, 0}, 5.5, {1994, 7, 16, 23, 0, 0}, {1994, 7, 17, 4.5}},
        // Beyond one carry: normalised to the instant meant.
        {"day 70 of July", {1994, 7, 70, 12, 0, 0}, 0, {1994, 9, 8, 12, 0, 0}, {1994, 9, 8, 12}},
        {"hour 50", {1994, 7, 16, 50, 0, 0}, 0, {1994, 7, 18, 2, 0, 0}, {1994, 7, 18, 2}},
        {"minute 130", {1994, 7, 16, 20, 130, 0}, 0, {1994, 7, 16, 22, 10, 0}, {1994, 7, 16, 22}},
        {"month 14", {1994, 14, 10, 12, 0, 0}, 0, {1995, 2, 10, 12, 0, 0}, {1995, 2, 10, 12}},
        {"day -40", {1996, 3, -40, 12, 0, 0}, 0, {1996, 1, 20, 12, 0, 0}, {1996, 1, 20, 12}},
        {"offset 30", {1994, 12, 31, 20, 0, 0}, 30, {1994, 12, 31, 20, 0, 0}, {1995, 1, 2, 2}},
        {"offset -50", {1995, 3, 1, 1, 0, 0}, -50, {1995, 3, 1, 1, 0, 0}, {1995, 2, 26, 23}},
        {"12 years of days",
         {1994, 7, 16 + 1461 * 3, 0, 0, 0},
         0,
         {2006, 7, 16, 0, 0, 0},
         {2006, 7, 16, 0}},
    };
    for (const CarryCase& c : cases) {
        const NormalisedTime t = normalisedTime(c.local, c.utOffsetHours);
        EXPECT_TRUE(sameFields(t.local, c.expectedLocal))
            << c.what << ": " << show(t.local) << " expected " << show(c.expectedLocal);
        EXPECT_EQ(t.ut.year, c.expectedUt.year) << c.what;
        EXPECT_EQ(t.ut.month, c.expectedUt.month) << c.what;
        EXPECT_EQ(t.ut.day, c.expectedUt.day) << c.what;
        EXPECT_EQ(t.ut.hour, c.expectedUt.hour) << c.what;
        EXPECT_EQ(t.ut.minute, t.local.minute) << c.what;
        EXPECT_EQ(t.ephemeris.year, t.ut.year) << c.what;
        EXPECT_EQ(t.ephemeris.month, t.ut.month) << c.what;
        EXPECT_EQ(t.ephemeris.day, t.ut.day) << c.what;
        EXPECT_EQ(t.ephemeris.hour, t.ut.hour) << c.what;
        EXPECT_EQ(t.ephemeris.minute, t.local.minute) << c.what;
    }
}

// One pass tests each field once: what it cannot settle, it leaves (day 70 of July becomes 39
// August), and the month before the day's month decides the underflow.
TEST(Carry, OnePassMovesEachFieldOnce) {
    const CalendarFields day70 = carryOnce({1994, 7, 70, 12, 0, 0}, CarryFrom::Second);
    EXPECT_TRUE(sameFields(day70, {1994, 8, 39, 12, 0, 0})) << show(day70);
    EXPECT_FALSE(isSettled(day70, CarryFrom::Second));

    const CalendarFields hourOnly = carryOnce({1994, 7, 16, 20, 75, 75}, CarryFrom::Hour);
    EXPECT_TRUE(sameFields(hourOnly, {1994, 7, 16, 20, 75, 75})) << show(hourOnly);

    // Hour -1 on 1 March takes the day to 0, then the length of February gives 29.
    const CalendarFields march = carryOnce({1996, 3, 1, -1, 0, 0}, CarryFrom::Second);
    EXPECT_TRUE(sameFields(march, {1996, 2, 29, 23, 0, 0})) << show(march);
}

// Over a grid of out-of-range values, the result is in range and is the same instant, whether
// one pass settled it or the full normalisation did; where one pass settles, it is that pass.
TEST(Carry, NormalisationKeepsTheInstant) {
    const double years[] = {1899, 1900, 1995, 1996};
    const double months[] = {1, 2, 3, 7, 12};
    const double days[] = {-1000, -60, -1, 0, 1, 28, 29, 30, 31, 32, 70, 400, 100000};
    const double hours[] = {-50, -25, -1, 0, 23, 24, 50};
    const double minutes[] = {-130, -61, -1, 0, 59, 60, 125};
    const double seconds[] = {-61, -1, 0, 59, 60, 3600};
    int failures = 0;
    for (double year : years)
        for (double month : months)
            for (double day : days)
                for (double hour : hours)
                    for (double minute : minutes)
                        for (double second : seconds) {
                            const CalendarFields in{year, month, day, hour, minute, second};
                            const CalendarFields out = normaliseFields(in, CarryFrom::Second);
                            const CalendarFields once = carryOnce(in, CarryFrom::Second);
                            const bool ok =
                                isSettled(out, CarryFrom::Second) &&
                                out.month == std::floor(out.month) &&
                                out.day <= monthLength(out.month, out.year) &&
                                serialMinutes(out) == serialMinutes(in) &&
                                (!isSettled(once, CarryFrom::Second) || sameFields(out, once));
                            if (!ok && ++failures <= 5)
                                ADD_FAILURE() << show(in) << " -> " << show(out);
                        }
    EXPECT_EQ(failures, 0);
}

TEST(Carry, FractionsStay) {
    // Half-minute animation steps: the fraction is carried with the minute.
    const CalendarFields minute =
        normaliseFields({1994, 7, 16, 20, 59.5 + 0.5 + 0.5, 0}, CarryFrom::Second);
    EXPECT_TRUE(sameFields(minute, {1994, 7, 16, 21, 0.5, 0})) << show(minute);
    // A fractional day past the month's last day is its last afternoon: the carry keeps it.
    const CalendarFields lastNoon = normaliseFields({1994, 7, 31.5, 0, 0, 0}, CarryFrom::Second);
    EXPECT_TRUE(sameFields(lastNoon, {1994, 7, 31.5, 0, 0, 0})) << show(lastNoon);
    const CalendarFields farDay = normaliseFields({1994, 7, 70.25, 0, 0, 0}, CarryFrom::Second);
    EXPECT_TRUE(sameFields(farDay, {1994, 9, 8.25, 0, 0, 0})) << show(farDay);
}

TEST(Carry, ExtremeValuesEndWithoutHanging) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();

    const CalendarFields bigDay{1994, 7, 1e12, 0, 0, 0};
    const CalendarFields day = normaliseFields(bigDay, CarryFrom::Second);
    EXPECT_TRUE(isSettled(day, CarryFrom::Second)) << show(day);
    EXPECT_EQ(serialMinutes(day), serialMinutes(bigDay));

    for (const CalendarFields& in :
         {CalendarFields{1e300, 7, 70, 50, 0, 0}, CalendarFields{1994, 1e300, 1, 0, 0, 0},
          CalendarFields{1994, 7, 16, 0, -1.7e308, 1.7e308}}) {
        const CalendarFields out = normaliseFields(in, CarryFrom::Second);
        EXPECT_TRUE(std::isfinite(out.year) && isSettled(out, CarryFrom::Second)) << show(out);
    }
    // Not finite: one pass, and no more.
    for (const CalendarFields& in :
         {CalendarFields{1994, 7, nan, 0, 0, 0}, CalendarFields{1994, 7, 16, 0, inf, 0},
          CalendarFields{nan, nan, nan, nan, nan, nan}}) {
        const CalendarFields out = normaliseFields(in, CarryFrom::Second);
        const CalendarFields once = carryOnce(in, CarryFrom::Second);
        EXPECT_EQ(show(out), show(once));
    }
}

// The UT reading of a local instant is that instant moved by the whole offset, to the minute, for
// every quarter-hour offset and around the ends of days, months and years; the ephemeris is handed
// the same instant; and a UT hour and minute taken back to local time (the D and I commands) give
// the local instant again.
TEST(UtClockReading, IsTheLocalInstantMovedByTheOffset) {
    const CalendarFields locals[] = {
        {1994, 7, 16, 22, 0, 0},   {1994, 12, 31, 23, 45, 30}, {1995, 1, 1, 0, 0, 0},
        {1996, 2, 29, 23, 59, 59}, {1996, 3, 1, 0, 14, 0},     {1994, 6, 30, 20, 29.5, 0},
        {2026, 12, 31, 12, 30, 0},
    };
    int failures = 0;
    for (const CalendarFields& local : locals) {
        for (double offset = -23.75; offset <= 23.75; offset += 0.25) {
            const NormalisedTime t = normalisedTime(local, offset);
            const CalendarFields reading = utClockReading(t.local, t.ut, offset);
            const double readingSeconds = posixSecondsFromUtc(
                reading.year, reading.month, reading.day, reading.hour, reading.minute, 0);
            const HourAndMinute back = localFromUt(reading.hour, reading.minute, offset);
            const CalendarFields again = normaliseFields(
                {reading.year, reading.month, reading.day, back.hour, back.minute, local.second},
                CarryFrom::Second);
            const bool ok =
                isSettled(reading, CarryFrom::Second) && reading.hour == std::floor(reading.hour) &&
                reading.second == local.second &&
                serialMinutes(reading) == serialMinutes(local) + 60 * offset &&
                readingSeconds == posixSecondsOf(t.ephemeris) && sameFields(again, t.local);
            if (!ok && ++failures <= 5) {
                ADD_FAILURE() << show(local) << " at " << offset << " reads " << show(reading)
                              << ", back " << show(again);
            }
        }
    }
    EXPECT_EQ(failures, 0);
}

TEST(UtClockReading, WholeHoursKeepTheDerivedFields) {
    const CalendarFields local{1994, 12, 31, 22, 7.5, 3};
    for (double offset : {0.0, 5.0, -10.0, 30.0}) {
        const NormalisedTime t = normalisedTime(local, offset);
        const CalendarFields reading = utClockReading(t.local, t.ut, offset);
        EXPECT_TRUE(sameFields(reading, {t.ut.year, t.ut.month, t.ut.day, t.ut.hour, 7.5, 3}))
            << offset << ": " << show(reading);
        const HourAndMinute back = localFromUt(3, 7.5, offset);
        EXPECT_EQ(back.hour, 3 - offset);
        EXPECT_EQ(back.minute, 7.5);
    }
}

// A saved offset may hold any fraction: it is used to the nearest minute, and one that rounds to
// the full hour counts as that hour.
TEST(UtClockReading, OtherFractionsToTheNearestMinute) {
    const struct {
        double offset;
        double hours, minutes;
    } cases[] = {
        {5.3, 5, 18}, {-5.3, -6, 42}, {-0.5, -1, 30}, {2.9999999, 3, 0}, {1e-9, 0, 0},
    };
    for (const auto& c : cases) {
        const OffsetParts parts = splitOffset(c.offset);
        EXPECT_EQ(parts.hours, c.hours) << c.offset;
        EXPECT_EQ(parts.minutes, c.minutes) << c.offset;
    }
    const CalendarFields local{1994, 7, 16, 22, 50, 0};
    const NormalisedTime t = normalisedTime(local, 5.3);
    const CalendarFields reading = utClockReading(t.local, t.ut, 5.3);
    EXPECT_TRUE(sameFields(reading, {1994, 7, 17, 4, 8, 0})) << show(reading);
}

TEST(ClockReading, FieldsByCharacterPosition) {
    const CalendarFields f = fieldsFromClockTexts("07-16-1994", "09:05:03");
    EXPECT_TRUE(sameFields(f, {1994, 7, 16, 9, 5, 3})) << show(f);
    const CalendarFields shortTexts = fieldsFromClockTexts("12-3", "7");
    EXPECT_TRUE(sameFields(shortTexts, {0, 12, 30, 70, 0, 0})) << show(shortTexts);
}

// The last half second of a year: the clock text shows 24:00:00 on 31 December, which the carry
// takes to the new year; UT follows with the offset.
TEST(ClockReading, MidnightRoundingThroughTheRoutines) {
    test::FakeHost host;
    host.clock = {1994, 12, 31, 23, 59, 59.6};
    ScreenServices screen(host);
    Program program{{}, screen};
    program.state.utOffsetHours = -5;
    readClock(program);
    EXPECT_EQ(program.state.localHour, 24);
    EXPECT_EQ(program.state.localDay, 31);
    normaliseTime(program);
    const ProgramState& s = program.state;
    EXPECT_TRUE(sameFields(
        {s.localYear, s.localMonth, s.localDay, s.localHour, s.localMinute, s.localSecond},
        {1995, 1, 1, 0, 0, 0}));
    EXPECT_EQ(s.utYear, 1994);
    EXPECT_EQ(s.utMonth, 12);
    EXPECT_EQ(s.utDay, 31);
    EXPECT_EQ(s.utHour, 19);
    EXPECT_EQ(s.ephYear, 1994);
    EXPECT_EQ(s.ephMonth, 12);
    EXPECT_EQ(s.ephDay, 31);
    EXPECT_EQ(s.ephHour, 19);
    EXPECT_EQ(s.ephMinute, 0);
}

}  // namespace
}  // namespace velorin
