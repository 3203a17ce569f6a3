/*
 * Checks the conversions between calendar fields, day counts from 1970-01-01, POSIX seconds and
 * Julian dates. Fixed dates pin the absolute values, a long sweep checks that the two field
 * conversions undo each other, and unusable input has to give NaN or year 0.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "time/Instant.h"

namespace velorin {
namespace {

TEST(Instant, KnownDatesAndTheirJulianDates) {
    struct Case {
        int year, month, day;
        std::int64_t days;
        double julianDate;
    };
    const Case cases[] = {
        {1970, 1, 1, 0, 2440587.5},      {2000, 1, 1, 10957, 2451544.5},
        {1994, 7, 16, 8962, 2449549.5},  {1900, 3, 1, -25508, 2415079.5},
        {2100, 2, 28, 47540, 2488127.5}, {1969, 12, 31, -1, 2440586.5},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(daysFromCivil(c.year, c.month, c.day), c.days) << c.year << '-' << c.month;
        // Julian days begin at noon, so midnight falls on a half: day 0 gives 2440587.5.
        const JulianDate jd = julianDateOf(posixSecondsFromUtc(c.year, c.month, c.day, 0, 0, 0));
        EXPECT_DOUBLE_EQ(jd.whole + jd.fraction, c.julianDate);
    }
    // Months out of range count on arithmetically.
    EXPECT_EQ(daysFromCivil(1999, 13, 1), daysFromCivil(2000, 1, 1));
    EXPECT_EQ(daysFromCivil(2000, 3, 0), daysFromCivil(2000, 2, 29));
}

TEST(Instant, FieldsRoundTripAcrossDaysAndCenturies) {
    // The step is about 37.3 days, not a whole number, so the time of day shifts along with the
    // date between samples.
    for (double t = -4e9; t < 4e9; t += 86400 * 37.3 + 1234.5) {
        const UtcFields f = utcFieldsFromPosixSeconds(t);
        const double back = posixSecondsFromUtc(static_cast<double>(f.year), f.month, f.day, f.hour,
                                                f.minute, f.second);
        ASSERT_NEAR(back, t, 1e-6) << t;
        ASSERT_TRUE(f.second >= 0 && f.second < 60);
    }
    // 10957 days reach 2000-01-01; 1.5 hours and 0.25 s more make it 01:30:00.25.
    const UtcFields f = utcFieldsFromPosixSeconds(1.5 * 3600 + 86400 * 10957 + 0.25);
    EXPECT_EQ(f.year, 2000);
    EXPECT_EQ(f.hour, 1);
    EXPECT_EQ(f.minute, 30);
    EXPECT_DOUBLE_EQ(f.second, 0.25);
}

TEST(Instant, WildFieldsGiveNanNotOverflow) {
    EXPECT_TRUE(std::isnan(posixSecondsFromUtc(1e300, 1, 1, 0, 0, 0)));
    EXPECT_TRUE(std::isnan(posixSecondsFromUtc(2000, NAN, 1, 0, 0, 0)));
    EXPECT_EQ(utcFieldsFromPosixSeconds(INFINITY).year, 0);
}

}  // namespace
}  // namespace velorin
