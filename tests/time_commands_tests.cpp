// Transcripts through the headless host for the commands that set the time: D, I, A, the stepping
// keys, and the way the key that stops the animation falls through to its own command.

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "support/Session.h"
#include "time/Calendar.h"

namespace velorin {
namespace {

// Eleven empty header lines, as many as kMinimalData has before its feature count.
const char* const kHeader = "\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n";

// Runs the program with `keys` after the Enter that keeps the settings' UT offset. The first
// impact is 16 July 22:10 UT unless `withImpact` is false.
test::Session run(const std::string& keys, LocalTime clock, double utOffsetHours = 0,
                  bool withImpact = true) {
    std::ostringstream settings;
    // The offset is the number of hours taken from UT to get local time: 5 turns 02:30 UT into
    // 21:30 of the day before, and -3 turns 22:10 UT into 01:10 of the next day.
    settings << "Zone\r\n" << utOffsetHours << "\r\n";
    std::string data = std::string(kHeader) + "1,F\r\nGRS,-22,40,48,06/94\r\nI\r\n";
    // The count line goes with the records after it: 1 and the A record, or 0 and none.
    data += withImpact ? "1,I\r\nA,16,22,10,-44,113,12,07/94\r\n" : "0,I\r\n";
    test::Session r(settings.str(), data);
    r.run("\r" + keys, clock);
    // The directory goes to the caller with the session, so dump files can still be read after
    // this function returns.
    return r;
}

// The fields are doubles because a fractional step leaves its fraction in the minute: three steps
// of 0.5 give minute 1.5.
struct Instant {
    double year, month, day, hour, minute, second;
};

// EXPECT and not ASSERT, so that one wrong field does not hide the others; `what` names the table
// case in the message.
void expectLocal(const ProgramState& s, const Instant& t, const std::string& what) {
    EXPECT_EQ(s.localYear, t.year) << what;
    EXPECT_EQ(s.localMonth, t.month) << what;
    EXPECT_EQ(s.localDay, t.day) << what;
    EXPECT_EQ(s.localHour, t.hour) << what;
    EXPECT_EQ(s.localMinute, t.minute) << what;
    EXPECT_EQ(s.localSecond, t.second) << what;
}

// UT is compared down to the hour only. QuarterHourOffsets checks the UT minutes through the text
// of the status block.
struct UtFields {
    double year, month, day, hour;
};

void expectUt(const ProgramState& s, const UtFields& t, const std::string& what) {
    EXPECT_EQ(s.utYear, t.year) << what;
    EXPECT_EQ(s.utMonth, t.month) << what;
    EXPECT_EQ(s.utDay, t.day) << what;
    EXPECT_EQ(s.utHour, t.hour) << what;
}

// The 12 seconds tell two paths apart: the commands that set the time leave second 0, while a view
// that follows the clock again shows 12.
const LocalTime kJuly16Evening{1994, 7, 16, 20, 0, 12.0};

enum class Impacts { One, None };

// atEvening and stepFrom fill these fields by position, so a change of order here needs the same
// change in both.
struct CommandCase {
    const char* what;
    LocalTime clock;
    double utOffsetHours;
    Impacts impacts;
    const char* keys;
    Instant local;
    UtFields ut;
    // 1 after a command has set the time, 0 once C has gone back to the clock.
    double manualTime;
};

// A case at 16 July 1994 20:00:12 with the first impact in the data file.
CommandCase atEvening(const char* what, double utOffsetHours, const char* keys, Instant local,
                      UtFields ut) {
    return {what, kJuly16Evening, utOffsetHours, Impacts::One, keys, local, ut, 1};
}

// A stepping key from the clock at `clock`, offset 0.
CommandCase stepFrom(const char* what, LocalTime clock, const char* keys, Instant local,
                     UtFields ut) {
    return {what, clock, 0, Impacts::One, keys, local, ut, 1};
}

// M, T and H add 1 minute, 10 minutes and 1 hour; the small letters take as much away. The seconds
// become 0. So MMMTtHhmh from 20:00:12 is +3 +10 -10 +60 -60 -1 -60 minutes, 58 back in all, and
// ends at 19:02:00.
TEST(TimeCommands, SetTheInstant) {
    CommandCase withoutImpacts =
        atEvening("I without impact records", 0, "i", {1994, 6, 30, 0, 0, 0}, {1994, 6, 30, 0});
    withoutImpacts.impacts = Impacts::None;
    CommandCase backToClock = atEvening("C returns to the clock", 0, "M{wait 300}C{idle 2}",
                                        {1994, 7, 16, 20, 5, 12}, {1994, 7, 16, 20});
    // The clock has moved on 300 seconds behind the manual time, from 20:00:12 to 20:05:12, and C
    // brings that into view.
    backToClock.manualTime = 0;
    // Dates out of range carry until they settle: 70 July less 31 days is 39 August, and less 31
    // again is 8 September. Day 0 of month 0 of year 0 goes the other way: month 0 is December of
    // year -1, and the day before its first is 30 November. The program's calendar has a 29
    // February in 2100, which the Gregorian one has not, so an hour after 28 February 23:30 is
    // still in February.
    const CommandCase cases[] = {
        atEvening("D with offset 5", 5, "D7\r16\r1994\r2\r30\r", {1994, 7, 15, 21, 30, 0},
                  {1994, 7, 16, 2}),
        atEvening("D refuses a non-number", 0, "D7\rx\r16\r1994\r2\r30\r", {1994, 7, 16, 2, 30, 0},
                  {1994, 7, 16, 2}),
        atEvening("D with empty entries: day 0 of month 0 of year 0", 0, "D\r\r\r\r\r",
                  {-1, 11, 30, 0, 0, 0}, {-1, 11, 30, 0}),
        atEvening("D with a day beyond one carry", 0, "D7\r70\r1994\r12\r0\r",
                  {1994, 9, 8, 12, 0, 0}, {1994, 9, 8, 12}),
        atEvening("I with offset -3", -3, "I", {1994, 7, 17, 1, 10, 0}, {1994, 7, 16, 22}),
        withoutImpacts,
        stepFrom("M at the end of July", {1994, 7, 31, 23, 59, 45.0}, "M", {1994, 8, 1, 0, 0, 0},
                 {1994, 8, 1, 0}),
        stepFrom("m at new year", {1995, 1, 1, 0, 0, 10.0}, "m", {1994, 12, 31, 23, 59, 0},
                 {1994, 12, 31, 23}),
        stepFrom("T over the hour", {1994, 12, 31, 23, 55, 20.0}, "T", {1995, 1, 1, 0, 5, 0},
                 {1995, 1, 1, 0}),
        stepFrom("t back over midnight", {1994, 7, 16, 0, 5, 0.0}, "t", {1994, 7, 15, 23, 55, 0},
                 {1994, 7, 15, 23}),
        stepFrom("H into 29 February 2100", {2100, 2, 28, 23, 30, 0.0}, "H",
                 {2100, 2, 29, 0, 30, 0}, {2100, 2, 29, 0}),
        stepFrom("h back into February 1996", {1996, 3, 1, 0, 10, 0.0}, "h",
                 {1996, 2, 29, 23, 10, 0}, {1996, 2, 29, 23}),
        atEvening("stepping keys add up", 0, "MMMTtHhmh", {1994, 7, 16, 19, 2, 0},
                  {1994, 7, 16, 19}),
        atEvening("the clock no longer moves the view", 0, "M{wait 300}{idle 3}",
                  {1994, 7, 16, 20, 1, 0}, {1994, 7, 16, 20}),
        backToClock,
    };
    for (const CommandCase& c : cases) {
        const test::Session r = run(c.keys, c.clock, c.utOffsetHours, c.impacts == Impacts::One);
        // ASSERT leaves the whole test at the first run that fails; the EXPECTs below let the
        // remaining cases go on.
        ASSERT_EQ(r.result().exitStatus, 0) << c.what << ": " << r.result().error;
        const ProgramState& s = r.result().state;
        expectLocal(s, c.local, c.what);
        expectUt(s, c.ut, c.what);
        EXPECT_EQ(s.manualTime, c.manualTime) << c.what;
        // The offsets in this table are whole hours (5, 0 and -3), so the local minute is the UT
        // minute too.
        EXPECT_EQ(s.ephMinute, s.localMinute) << c.what;
        // Both ends of the range count, so exactly 360 passes.
        EXPECT_TRUE(s.cmLongitude >= 0 && s.cmLongitude <= 360) << c.what;
    }
}

// After a command the ephemeris has run for the new instant: I at the first impact gives the
// longitude of 16 July 1994 22:10 UT.
TEST(TimeCommands, CentralMeridianFollows) {
    const test::Session impact = run("I", kJuly16Evening, -3);
    const test::Session typed = run("D7\r16\r1994\r22\r10\r", kJuly16Evening, 0);
    // No tolerance: one run reaches 22:10 UT through local 01:10 of the next day, the other with
    // no offset, and the longitudes must still be identical.
    EXPECT_EQ(impact.result().state.cmLongitude, typed.result().state.cmLongitude);
    const test::Session example = run("D7\r16\r1994\r20\r0\r", kJuly16Evening, 0);
    // The comparison of two runs would pass if both were wrong by the same amount; a fixed value
    // would not. 5e-8 is half a unit of its seventh decimal.
    EXPECT_NEAR(example.result().state.cmLongitude, 2.8152905, 5e-8);
}

// With an offset in quarter hours the typed UT time and the first impact become local time to the
// minute, the status block shows the UT entered, and the ephemeris gets the same instant as
// without an offset.
TEST(TimeCommands, QuarterHourOffsets) {
    // Hours and minutes have to carry together here. At -5.75, 31 July 23:50 UT plus 5:45 is 1
    // August 05:35; at 3.5, 16 July 00:15 UT less 3:30 is 15 July 20:45. The expected UT texts pad
    // numbers below 10 with a blank, as in " 2:10: 0".
    const struct {
        const char* what;
        double utOffsetHours;
        const char* keys;
        Instant local;
        const char* utDate;
        const char* utTime;
    } cases[] = {
        {"D at -5.5",
         -5.5,
         "D7\r16\r1994\r2\r10\r",
         {1994, 7, 16, 7, 40, 0},
         " 7/16/1994",
         " 2:10: 0"},
        {"D at 3.5 after UT midnight",
         3.5,
         "D7\r16\r1994\r0\r15\r",
         {1994, 7, 15, 20, 45, 0},
         " 7/16/1994",
         " 0:15: 0"},
        {"D at -5.75 before UT midnight",
         -5.75,
         "D7\r31\r1994\r23\r50\r",
         {1994, 8, 1, 5, 35, 0},
         " 7/31/1994",
         "23:50: 0"},
        {"I at -5.5", -5.5, "I", {1994, 7, 17, 3, 40, 0}, " 7/16/1994", "22:10: 0"},
        {"I at -5.75", -5.75, "I", {1994, 7, 17, 3, 55, 0}, " 7/16/1994", "22:10: 0"},
        {"I at 3.5", 3.5, "I", {1994, 7, 16, 18, 40, 0}, " 7/16/1994", "22:10: 0"},
    };
    for (const auto& c : cases) {
        // The dump directive stands after the command's keys, so view.txt shows the screen with
        // the new time.
        const test::Session r =
            run(std::string(c.keys) + "{text view.txt}", kJuly16Evening, c.utOffsetHours);
        ASSERT_EQ(r.result().exitStatus, 0) << c.what << ": " << r.result().error;
        expectLocal(r.result().state, c.local, c.what);
        // dumpRow returns everything from column 3 to the end of the line, so stray text to the
        // right of the value fails too.
        EXPECT_EQ(r.dumpRow("view.txt", 7, 3), std::string("Univ. Date : ") + c.utDate) << c.what;
        EXPECT_EQ(r.dumpRow("view.txt", 9, 3), std::string("Univ. Time :  ") + c.utTime) << c.what;
        const test::Session utOnly = run(c.keys, kJuly16Evening, 0);
        // Close and not identical, unlike the whole-hour case above: this leaves room for rounding
        // on the way through local time.
        EXPECT_NEAR(r.result().state.cmLongitude, utOnly.result().state.cmLongitude, 1e-9)
            << c.what;
    }
}

// stepMinutes is the step the program ends up with, not the one typed: a typed 0 is expected back
// as 1.
struct AnimationCase {
    const char* what;
    const char* keys;
    double stepMinutes;
    Instant local;
};

// Each idle frame adds the step once. Three frames of -10 take 20:00 back to 19:30, and two of 125
// add 250 minutes, which ends at 00:10 on the 17th. The clock's 12 seconds are gone even in the
// case without a frame.
TEST(Animation, StepsPerFrame) {
    const AnimationCase cases[] = {
        {"default step", "A\r{idle 3}\r", 1, {1994, 7, 16, 20, 3, 0}},
        {"zero becomes one", "A0\r{idle 2}\r", 1, {1994, 7, 16, 20, 2, 0}},
        {"backwards", "A-10\r{idle 3}\r", -10, {1994, 7, 16, 19, 30, 0}},
        {"fractional", "A0.5\r{idle 3}\r", 0.5, {1994, 7, 16, 20, 1.5, 0}},
        {"steps of hours, normalised fully", "A125\r{idle 2}\r", 125, {1994, 7, 17, 0, 10, 0}},
        {"a key already waiting: no frame", "a\r\r", 1, {1994, 7, 16, 20, 0, 0}},
    };
    for (const AnimationCase& c : cases) {
        // The first Enter in `keys` ends the step entry and the last one stops the animation.
        const test::Session r = run(c.keys, kJuly16Evening);
        ASSERT_EQ(r.result().exitStatus, 0) << c.what << ": " << r.result().error;
        const ProgramState& s = r.result().state;
        EXPECT_EQ(s.stepMinutes, c.stepMinutes) << c.what;
        expectLocal(s, c.local, c.what);
        EXPECT_EQ(s.animating, 0) << c.what;
        EXPECT_EQ(s.manualTime, 1) << c.what;
        EXPECT_EQ(s.keyText, "\r") << c.what;
    }
}

// The stopping key stays in keyText and meets the commands after A in the same pass.
TEST(Animation, StoppingKeyFallsThrough) {
    const test::Session exit = run("A\r{idle 2}x", kJuly16Evening);
    EXPECT_EQ(exit.result().exitStatus, 0);
    // Text mode shows that the one x both stopped the animation and left the program.
    EXPECT_EQ(exit.result().mode, DisplayMode::Text);
    EXPECT_EQ(exit.result().state.localMinute, 2);

    const test::Session step = run("A\r{idle 2}M", kJuly16Evening);
    // Two frames give minute 2, and the M that stops them adds the third.
    EXPECT_EQ(step.result().state.localMinute, 3);
    EXPECT_EQ(step.result().state.keyText, "M");

    const test::Session labels = run("A\r{idle 2}L", kJuly16Evening);
    EXPECT_EQ(labels.result().state.labelFlag, 1);
    EXPECT_EQ(labels.result().state.localMinute, 2);

    const test::Session again = run("A\r{idle 1}A", kJuly16Evening);  // only stops
    // One frame gives minute 1, and the stopping A does not start a second animation.
    EXPECT_EQ(again.result().state.localMinute, 1);
    EXPECT_EQ(again.result().state.animating, 0);
}

TEST(Prompts, AnimateAndDateEntryLayout) {
    // The dump is taken while the prompt waits, before the two Enters answer it and stop the
    // animation.
    const test::Session a = run("A{text a.txt}\r\r", kJuly16Evening);
    // An empty result fits a row that ends before column 30 as well as an absent one; the text
    // expected in rows 5 and 6 shows that the dump was written.
    for (int row : {2, 4, 8, 10}) EXPECT_EQ(a.dumpRow("a.txt", row, 30), "") << row;
    EXPECT_EQ(a.dumpRow("a.txt", 5, 30), "          Enter the time step size");
    EXPECT_EQ(a.dumpRow("a.txt", 6, 30), "          in minutes (Default -> 1):");

    // One run gives two dumps: the first while the month is asked, the second once the Enter after
    // the year has brought up the time entry.
    const test::Session d =
        run("D{text date.txt}7\r16\r1994\r{text time.txt}2\r30\r", kJuly16Evening);
    for (int row : {2, 4, 8, 10, 12}) EXPECT_EQ(d.dumpRow("date.txt", row, 30), "") << row;
    EXPECT_EQ(d.dumpRow("date.txt", 3, 30), "              Enter Universal Date");
    EXPECT_EQ(d.dumpRow("date.txt", 5, 30), "                Month (MM) :");
    EXPECT_EQ(d.dumpRow("time.txt", 3, 30), "          Enter Universal Time");
    EXPECT_EQ(d.dumpRow("time.txt", 5, 30), "                    Hour :");
    // While the hour is being asked, the rows below it are still empty.
    EXPECT_EQ(d.dumpRow("time.txt", 6, 30), "");
    EXPECT_EQ(d.dumpRow("time.txt", 7, 30), "");
}

// Typed values far out of range settle without hanging and leave an angle for the view.
TEST(TimeCommands, AbsurdEntriesSettle) {
    // These are month 14, day 1e12, year 1e300, hour 1e9 and minute -1e15. Adding 1 to a double of
    // 1e300 does not change it, so the test asks only that the fields settle, not for a certain
    // date.
    const test::Session r = run("D14\r1e12\r1e300\r1e9\r-1e15\r", kJuly16Evening);
    ASSERT_EQ(r.result().exitStatus, 0) << r.result().error;
    const ProgramState& s = r.result().state;
    const CalendarFields local{s.localYear, s.localMonth,  s.localDay,
                               s.localHour, s.localMinute, s.localSecond};
    EXPECT_TRUE(isSettled(local, CarryFrom::Second));
    EXPECT_TRUE(s.cmLongitude >= 0 && s.cmLongitude <= 360);
}

}  // namespace
}  // namespace velorin
