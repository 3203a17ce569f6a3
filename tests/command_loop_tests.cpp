// Start-up and the command loop, through the headless host with the shipped data. Every redraw
// exchanges the two pages, so the parity of frontPage at the end tells how many redraws ran.

#include <gtest/gtest.h>

#include <string>

#include "commands/CommandLoop.h"
#include "ega/ScreenServices.h"
#include "support/FakeHost.h"
#include "support/Session.h"

namespace velorin {
namespace {

HeadlessResult run(const std::string& keys, LocalTime clock) {
    test::Session session = test::Session::withShippedData();
    return session.run("\r" + keys, clock);  // Enter keeps the offset at the title screen
}

constexpr LocalTime kEvening{1994, 7, 20, 21, 0, 0.0};
constexpr LocalTime kMidnight{1994, 7, 20, 0, 0, 0.0};

TEST(StartUp, ConstantsFlagsAndAngleTables) {
    const HeadlessResult r = run("", kEvening);
    ASSERT_EQ(r.exitStatus, 0) << r.error;
    const ProgramState& s = r.state;
    EXPECT_EQ(s.pi, 3.141593327);
    EXPECT_EQ(s.degToRad, 3.141593327 / 180);
    EXPECT_EQ(s.labelFlag, 0);
    EXPECT_EQ(s.labelFlagOther, 1);
    EXPECT_EQ(s.longitudeAngleTable[0], 0);
    EXPECT_EQ(s.longitudeAngleTable[36], 2 * 3.141593327 * 36 / 36);
    EXPECT_EQ(s.longitudeAngleTable[37], 0);
    EXPECT_EQ(s.latitudeAngleTable[8], 0);
    EXPECT_EQ(s.latitudeAngleTable[9], 3.141593327 * 9 / 18);
    EXPECT_EQ(s.latitudeAngleTable[18], 3.141593327);
    EXPECT_EQ(s.manualTime, 0);
}

TEST(CommandLoop, RedrawCountsOfThePasses) {
    struct Case {
        const char* name;
        std::string keys;
        LocalTime clock;
        int redraws;  // including the first drawing of the current-time entry
    };
    const Case cases[] = {
        // lastHour and lastMinute start at 0: the first change test draws again.
        {"first pass", "{idle 1}", kEvening, 2},
        {"first pass at midnight", "{idle 1}", kMidnight, 1},
        {"clock minute changes", "{idle 1}{wait 60}{idle 1}", kEvening, 3},
        {"keys matching no command", "{idle 1}q{F1}\r{idle 1}", kEvening, 2},
        {"C redraws at once", "{idle 1}c{idle 1}", kEvening, 3},
        // C leaves its pass before the change test, so the pass after it compares the clock's
        // 21:00 with the 21:01 that M left.
        {"C after a step", "{idle 1}Mc{idle 1}", kEvening, 5},
        {"labels", "{idle 1}lL{idle 1}", kEvening, 4},
        {"help", "{idle 1}?\r\r\r\r\r{idle 1}", kEvening, 3},
    };
    for (const Case& c : cases) {
        const HeadlessResult r = run(c.keys, c.clock);
        ASSERT_EQ(r.exitStatus, 0) << c.name << ": " << r.error;
        EXPECT_EQ(r.state.frontPage, c.redraws % 2) << c.name;
        EXPECT_EQ(r.state.backPage, 1 - c.redraws % 2) << c.name;
    }
}

TEST(CommandLoop, SteppingKeysTakeTheTimeOverAndCarry) {
    struct Case {
        std::string keys;
        double hour, minute;
    };
    const Case cases[] = {
        {"M", 21, 1}, {"m", 20, 59}, {"T", 21, 10},    {"t", 20, 50},
        {"H", 22, 0}, {"h", 20, 0},  {"MMmT", 21, 11},
    };
    for (const Case& c : cases) {
        const HeadlessResult r =
            run("{idle 1}" + c.keys + "{wait 120}{idle 2}", LocalTime{1994, 7, 20, 21, 0, 30.0});
        ASSERT_EQ(r.exitStatus, 0) << c.keys << ": " << r.error;
        EXPECT_EQ(r.state.manualTime, 1) << c.keys;
        EXPECT_EQ(r.state.localSecond, 0) << c.keys;
        EXPECT_EQ(r.state.localHour, c.hour) << c.keys;  // the clock no longer moves it
        EXPECT_EQ(r.state.localMinute, c.minute) << c.keys;
        EXPECT_EQ(r.state.lastMinute, c.minute) << c.keys;
    }
}

TEST(CommandLoop, CurrentReturnsToTheClock) {
    const HeadlessResult r = run("{idle 1}HHc{wait 60}{idle 1}", kEvening);
    ASSERT_EQ(r.exitStatus, 0) << r.error;
    EXPECT_EQ(r.state.manualTime, 0);
    EXPECT_EQ(r.state.localHour, 21);
    EXPECT_EQ(r.state.localMinute, 1);
}

// A pass that finds no key waits, while the time follows the clock, until the status time next
// changes; once the time is set by hand, for a key however long that takes.
TEST(CommandLoop, IdleWaitsForTheClockOnlyWhileFollowingIt) {
    test::TempDir dir;
    dir.write("velorin5.cfg", test::kZeroOffsetSettings);
    dir.write("VELORIN5.DAT", test::kMinimalData);
    test::FakeHost host({"\r", "", "M", ""});
    host.clock = {1994, 7, 20, 21, 0, 12.25};
    ScreenServices screen(host, dir.path());
    Program program{ProgramState{}, screen};
    EXPECT_THROW(runProgram(program), EndOfInput);
    EXPECT_EQ(host.timeouts, (std::vector<int>{250, kNoTimeout}));
}

}  // namespace
}  // namespace velorin
