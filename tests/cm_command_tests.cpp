// `velorin cm`: the times it reads, and the program run as a user runs it.

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "cli/Subcommands.h"
#include "support/RunBinary.h"
#include "time/Instant.h"

namespace velorin {
namespace {

// Checks the cm subcommand in two ways. runProgram starts the built program, so exit status and
// both output streams can be checked; cmAt calls runCmCommand in-process with a chosen current
// instant, which makes the forms that depend on now repeatable. One test holds the three values
// against a reference, and others compare the outputs of two spellings of one instant, so those
// need no reference of their own.
TEST(CmCommand, PrintsTheThreeSystemsToAThousandth) {
    test::TempDir dir;
    // A row of tests/precise_data/meridian_reference.csv: 266.797541, 231.593759, 233.200955.
    const test::BinaryRun run = test::runProgram(dir, {"cm", "2030-11-17 13:41:10"});
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.err, "");
    const std::regex shape(
        "System I: (\\d+\\.\\d{3})\nSystem II: (\\d+\\.\\d{3})\nSystem III: (\\d+\\.\\d{3})\n");
    std::smatch match;
    // regex_match has to cover the whole output, so a stray extra line fails too. ASSERT stops the
    // test here because std::stod would throw on the empty groups of a failed match.
    ASSERT_TRUE(std::regex_match(run.out, match, shape)) << run.out;
    EXPECT_NEAR(std::stod(match[1]), 266.797541, 0.01);
    EXPECT_NEAR(std::stod(match[2]), 231.593759, 0.01);
    EXPECT_NEAR(std::stod(match[3]), 233.200955, 0.01);

    // Without seconds, the whole minute.
    EXPECT_EQ(test::runProgram(dir, {"cm", "2026-03-01 21:30"}).out,
              test::runProgram(dir, {"cm", "2026-03-01 21:30:00"}).out);
}

// The output of `velorin cm ARGS` at the instant `now_s`, run in-process.
std::string cmAt(const std::vector<std::string_view>& args, double now_s) {
    std::ostringstream out, err;
    // The output is returned even when the status is wrong, so the caller's comparison still runs.
    const int status = runCmCommand(args, {".", out, err, now_s});
    EXPECT_EQ(status, 0) << err.str();
    return out.str();
}

TEST(CmCommand, ReadsEveryFormOfTheOneGrammarAndNowWithoutATime) {
    const double now_s = posixSecondsFromUtc(2030, 11, 17, 13, 41, 10);
    // The explicit time is run with now at 0, so a result that leaned on the clock would differ
    // from the two below.
    const std::string expected = cmAt({"2030-11-17 13:41:10"}, 0);
    EXPECT_EQ(cmAt({}, now_s), expected);
    EXPECT_EQ(cmAt({"now"}, now_s), expected);
    // The offsets are subtracted to reach UTC: 14:41:10 less 1:00 and 08:11:10 plus 5:30 both give
    // 13:41:10.
    for (std::string_view same : {"2030-11-17T13:41:10", "2030-11-17T13:41:10Z",
                                  "2030-11-17 14:41:10+01:00", "2030-11-17T08:11:10-05:30"}) {
        EXPECT_EQ(cmAt({same}, 0), expected) << same;
    }
    EXPECT_EQ(cmAt({"2026-03-01"}, 0), cmAt({"2026-03-01 00:00"}, 0));
}

TEST(CmCommand, RefusesABadCommandLineInOneLineWithStatusTwo) {
    // The last argument carries a line feed followed by a plausible result line; echoed raw, it
    // would break the one-line message.
    const std::vector<std::vector<std::string>> cases = {
        {"cm", "2026-03-01 21:30", "extra"},
        {"cm", "tomorrow"},
        {"cm", "--bogus"},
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
