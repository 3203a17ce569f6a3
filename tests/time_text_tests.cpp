// The one grammar of typed times: what it reads, why a time of its shape does not exist, and
// what it refuses.

#include <gtest/gtest.h>

#include <cmath>

#include "time/Instant.h"
#include "time/TimeText.h"

namespace velorin {
namespace {

// An offset is taken away to reach UT: 07:51-04:30 is 12:21, and 00:30+05:45 on 1 January is 18:45
// on 31 December of the year before. A time without a zone counts as UT, and a date alone as its
// midnight.
TEST(TimeText, ReadsEveryFormToItsInstant) {
    const struct {
        const char* text;
        double expected;
    } cases[] = {
        {"2026-03-01 21:30", posixSecondsFromUtc(2026, 3, 1, 21, 30, 0)},
        {"2000-02-29 23:59:59", posixSecondsFromUtc(2000, 2, 29, 23, 59, 59)},
        {"1950-01-01", posixSecondsFromUtc(1950, 1, 1, 0, 0, 0)},
        {"0000-12-31 00:00", posixSecondsFromUtc(0, 12, 31, 0, 0, 0)},
        {"2026-03-01T21:30", posixSecondsFromUtc(2026, 3, 1, 21, 30, 0)},
        {"2026-03-18T12:21:05Z", posixSecondsFromUtc(2026, 3, 18, 12, 21, 5)},
        {"2026-03-18 13:21:05+01:00", posixSecondsFromUtc(2026, 3, 18, 12, 21, 5)},
        {"2026-03-18T07:51-04:30", posixSecondsFromUtc(2026, 3, 18, 12, 21, 0)},
        {"2026-01-01T00:30+05:45", posixSecondsFromUtc(2025, 12, 31, 18, 45, 0)},
        {"2026-03-01 21:30:00.25", posixSecondsFromUtc(2026, 3, 1, 21, 30, 0.25)},
    };
    for (const auto& c : cases) {
        const TimeTextParse parsed = parseTimeText(c.text);
        ASSERT_TRUE(parsed.time) << c.text << ": " << parsed.whyNot;
        EXPECT_FALSE(parsed.time->now) << c.text;
        // The 0 is the current time handed in. A written time must not depend on it, whereas `now`
        // below gives back the 1234.5 it gets.
        EXPECT_EQ(instantOf(*parsed.time, 0), c.expected) << c.text;
    }
    const TimeTextParse now = parseTimeText("now");
    ASSERT_TRUE(now.time);
    EXPECT_TRUE(now.time->now);
    EXPECT_EQ(instantOf(*now.time, 1234.5), 1234.5);

    // The fields as written, the fraction of the second kept, the zone apart.
    const TimeTextParse zoned = parseTimeText("1994-07-16T20:13:05.125-05:00");
    ASSERT_TRUE(zoned.time);
    EXPECT_EQ(zoned.time->civil.year, 1994);
    // Still 20 and not shifted by the zone; the -05:00 shows up only as -300 minutes.
    EXPECT_EQ(zoned.time->civil.hour, 20);
    EXPECT_EQ(zoned.time->civil.second, 5.125);
    EXPECT_EQ(zoned.time->zoneOffset_min, -300);
    EXPECT_FALSE(parseTimeText("1994-07-16 20:13").time->zoneOffset_min);
    // The nearest double to 59.99999999999999999 is 60, a second that does not exist, so a plain
    // conversion would break the range.
    EXPECT_LT(parseTimeText("1994-07-16 20:13:59.99999999999999999").time->civil.second, 60);
}

// A text of the right shape with an impossible value keeps shapeIsWrong false and gives its reason
// in whyNot, so a caller can tell it from a text that is no time at all.
TEST(TimeText, SaysWhyADateOrTimeDoesNotExist) {
    const struct {
        const char* text;
        const char* why;
    } cases[] = {
        {"2026-02-29 12:00", "February 2026 has 28 days"},
        {"1900-02-29", "February 1900 has 28 days"},  // no leap day in a century...
        {"2026-04-31 12:00", "April 2026 has 30 days"},
        {"2026-00-10 12:00", "there is no month 0"},
        {"2026-13-10 12:00", "there is no month 13"},
        {"2026-01-00 12:00", "there is no day 0"},
        {"2026-01-01 24:00", "hours run from 00 to 23"},
        {"2026-01-01 12:60", "minutes run from 00 to 59"},
        {"2016-12-31 23:59:60", "seconds run from 00 to 59"},  // a leap second has no instant
        {"2026-01-01 12:00+24:00", "an offset from UT runs from -23:59 to +23:59"},
        {"2026-01-01 12:00-01:60", "an offset from UT runs from -23:59 to +23:59"},
    };
    for (const auto& c : cases) {
        const TimeTextParse parsed = parseTimeText(c.text);
        EXPECT_FALSE(parsed.time) << c.text;
        EXPECT_FALSE(parsed.shapeIsWrong) << c.text;
        EXPECT_EQ(parsed.whyNot, c.why) << c.text;
    }
    // 2000 divides by 400, so it keeps the leap day that 1900 lacks.
    EXPECT_TRUE(parseTimeText("2000-02-29 12:00").time);  // ...but in every fourth one
}

// The whole text has to match. A second blank, a blank at either end, a one-digit month, a small z
// or an offset without its colon makes another shape. A date may stand alone, but not with a zone
// and no time, as in "2026-03-01Z".
TEST(TimeText, RefusesOtherShapes) {
    for (const char* text :
         {"", "2026", "2026-3-01 21:30", "2026-03-01  21:30", "2026-03-01 21", "2026-03-01 21:30:0",
          "2026-03-01 21:30 ", " 2026-03-01 21:30", "2026-03-01 21:30:00.", "-026-03-01 21:30",
          "2026/03/01 21:30", "2026-03-01 2a:30", "2026-03-01T", "2026-03-01Z",
          "2026-03-01 21:30+01", "2026-03-01 21:30+0100", "2026-03-01 21:30 Z", "2026-03-01 21:30z",
          "2026-03-01 21:30ZZ", "Now", "now ", "18.03.2026", "2026-03-01_21:30"}) {
        const TimeTextParse parsed = parseTimeText(text);
        EXPECT_TRUE(parsed.shapeIsWrong) << '"' << text << '"';
        EXPECT_FALSE(parsed.time) << '"' << text << '"';
    }
}

}  // namespace
}  // namespace velorin
