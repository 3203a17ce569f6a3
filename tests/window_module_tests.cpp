// The window host is a module of the program's own, loaded only to open the window: runs without
// a window never load SDL, and a program whose module is missing refuses the window clearly.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/RunBinary.h"
#include "support/Session.h"

namespace velorin {
namespace {

TEST(WindowModule, RunsWithoutAWindowLoadNoSdl) {
    test::TempDir dir;
    dir.write("velorin5.cfg", test::kZeroOffsetSettings);
    dir.write("VELORIN5.DAT", test::kMinimalData);
    const std::vector<std::vector<std::string>> commands = {
        {"--help"},
        {"--version"},
        {"--headless", "--keys", "\\r{idle 2}", "--clock", "1994-07-16 20:00:00"},
        {"cm", "2026-03-01 21:30"},
        {"transits", "--from", "2026-03-18 06:00", "--days", "1"},
        {"--bad-option"},
    };
    for (const std::vector<std::string>& args : commands) {
        // The dynamic loader names every library it loads on standard error.
        const test::BinaryRun run = test::runProgram(dir, args, {"LD_DEBUG=libs"});
        EXPECT_NE(run.exitStatus, -1) << args[0];
        EXPECT_NE(run.err.find("libstdc++"), std::string::npos) << args[0];  // the report is there
        EXPECT_EQ(run.err.find("libSDL2"), std::string::npos) << args[0];
        EXPECT_EQ(run.err.find("velorin-window"), std::string::npos) << args[0];
    }
}

TEST(WindowModule, ProgramWithoutItsModuleRefusesTheWindow) {
    test::TempDir dir;
    const std::filesystem::path alone = dir.path() / "velorin";
    std::filesystem::copy_file(VELORIN_BINARY, alone);
    const test::BinaryRun run = test::runProgram(dir, {}, {}, alone.string());
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_NE(run.err.find("velorin: cannot open the window: the window module cannot be loaded"),
              std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find((dir.path() / "velorin-window.so").string()), std::string::npos)
        << run.err;
    // The headless run needs no module.
    dir.write("velorin5.cfg", test::kZeroOffsetSettings);
    dir.write("VELORIN5.DAT", test::kMinimalData);
    EXPECT_EQ(test::runProgram(dir, {"--headless", "--keys", "\\r"}, {}, alone.string()).exitStatus,
              0);
}

}  // namespace
}  // namespace velorin
