// `velorin cm`: the UT time it reads, and the program run as a user runs it.

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <string>
#include <vector>

#include "cli/UtcText.h"
#include "support/RunBinary.h"
#include "time/Instant.h"

namespace velorin {
namespace {

TEST(UtcText, ReadsTheThreeFormsOfRealInstants) {
    const struct {
        const char* text;
        double expected;
        bool hasTime, hasSeconds;
    } cases[] = {
        {"2026-03-01 21:30", posixSecondsFromUtc(2026, 3, 1, 21, 30, 0), true, false},
        {"2000-02-29 23:59:59", posixSecondsFromUtc(2000, 2, 29, 23, 59, 59), true, true},
        {"1950-01-01", posixSecondsFromUtc(1950, 1, 1, 0, 0, 0), false, false},
        {"0000-12-31 00:00", posixSecondsFromUtc(0, 12, 31, 0, 0, 0), true, false},
    };
    for (const auto& c : cases) {
        const UtcText parsed = parseUtcText(c.text);
        ASSERT_TRUE(parsed.posixSeconds) << c.text << ": " << parsed.whyNot;
        EXPECT_EQ(*parsed.posixSeconds, c.expected) << c.text;
        EXPECT_EQ(parsed.hasTime, c.hasTime) << c.text;
        EXPECT_EQ(parsed.hasSeconds, c.hasSeconds) << c.text;
    }
}

TEST(UtcText, SaysWhyADateOrTimeDoesNotExist) {
    const struct {
        const char* text;
        const char* why;
    } cases[] = {
        {"2026-02-29 12:00", "February 2026 has 28 days"},
        {"1900-02-29 12:00", "February 1900 has 28 days"},  // no leap day in a century...
        {"2026-04-31 12:00", "April 2026 has 30 days"},
        {"2026-00-10 12:00", "there is no month 0"},
        {"2026-13-10 12:00", "there is no month 13"},
        {"2026-01-00 12:00", "there is no day 0"},
        {"2026-01-01 24:00", "hours run from 00 to 23"},
        {"2026-01-01 12:60", "minutes run from 00 to 59"},
        {"2016-12-31 23:59:60", "seconds run from 00 to 59"},  // a leap second has no instant
    };
    for (const auto& c : cases) {
        const UtcText parsed = parseUtcText(c.text);
        EXPECT_FALSE(parsed.posixSeconds) << c.text;
        EXPECT_FALSE(parsed.shapeIsWrong) << c.text;
        EXPECT_EQ(parsed.whyNot, c.why) << c.text;
    }
    EXPECT_TRUE(parseUtcText("2000-02-29 12:00").posixSeconds);  // ...but in every fourth one
}

TEST(UtcText, RefusesOtherShapes) {
    for (const char* text :
         {"", "2026", "2026-3-01 21:30", "2026-03-01  21:30", "2026-03-01T21:30", "2026-03-01 21",
          "2026-03-01 21:30:0", "2026-03-01 21:30 ", " 2026-03-01 21:30", "2026-03-01 21:30:00.5",
          "-026-03-01 21:30", "2026/03/01 21:30", "2026-03-01 2a:30"}) {
        const UtcText parsed = parseUtcText(text);
        EXPECT_TRUE(parsed.shapeIsWrong) << '"' << text << '"';
        EXPECT_FALSE(parsed.posixSeconds) << '"' << text << '"';
    }
}

TEST(CmCommand, PrintsTheThreeSystemsToAThousandth) {
    test::TempDir dir;
    // A row of tests/precise_data/meridian_reference.csv: 266.797541, 231.593759, 233.200955.
    const test::BinaryRun run = test::runProgram(dir, {"cm", "2030-11-17 13:41:10"});
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.err, "");
    const std::regex shape(
        "System I: (\\d+\\.\\d{3})\nSystem II: (\\d+\\.\\d{3})\nSystem III: (\\d+\\.\\d{3})\n");
    std::smatch match;
    ASSERT_TRUE(std::regex_match(run.out, match, shape)) << run.out;
    EXPECT_NEAR(std::stod(match[1]), 266.797541, 0.01);
    EXPECT_NEAR(std::stod(match[2]), 231.593759, 0.01);
    EXPECT_NEAR(std::stod(match[3]), 233.200955, 0.01);

    // Without seconds, the whole minute.
    EXPECT_EQ(test::runProgram(dir, {"cm", "2026-03-01 21:30"}).out,
              test::runProgram(dir, {"cm", "2026-03-01 21:30:00"}).out);
}

TEST(CmCommand, RefusesABadCommandLineInOneLineWithStatusTwo) {
    const std::vector<std::vector<std::string>> cases = {
        {"cm"},
        {"cm", "2026-03-01 21:30", "extra"},
        {"cm", "2026-03-01"},
        {"cm", "tomorrow"},
        {"cm", "2026-02-29 21:30"},
        {"cm", "2026-03-01 21:30\nSystem II: 1.000"},
    };
    test::TempDir dir;
    for (const auto& args : cases) {
        const test::BinaryRun run = test::runProgram(dir, args);
        const std::string shown = args.size() > 1 ? args[1] : "";
        EXPECT_EQ(run.exitStatus, 2) << shown;
        EXPECT_EQ(run.out, "") << shown;
        EXPECT_EQ(run.err.rfind("velorin cm: ", 0), 0u) << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    }
    EXPECT_NE(
        test::runProgram(dir, {"cm", "2026-02-29 21:30"}).err.find("February 2026 has 28 days"),
        std::string::npos);
}

}  // namespace
}  // namespace velorin
