/*
 * Gives each batch command a form that takes only its arguments, by calling the form with a
 * CommandContext. The context is built anew for every call, so "now" is read once at the start of
 * a command and stays fixed while it runs.
 */
#include "cli/Subcommands.h"

#include <chrono>
#include <iostream>

#include "cli/MoonsCommand.h"
#include "cli/TonightCommand.h"

namespace velorin {

namespace {

CommandContext standardContext() {
    const double now_s =
        std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
    // The context holds references to the standard streams, which outlive it.
    return {".", std::cout, std::cerr, now_s};
}

}  // namespace

int runCmCommand(const std::vector<std::string_view>& args) {
    return runCmCommand(args, standardContext());
}

int runTransitsCommand(const std::vector<std::string_view>& args) {
    return runTransitsCommand(args, standardContext());
}

int runMoonsCommand(const std::vector<std::string_view>& args) {
    return runMoonsCommand(args, standardContext());
}

int runTonightCommand(const std::vector<std::string_view>& args) {
    return runTonightCommand(args, standardContext());
}

int runTrackCommand(const std::vector<std::string_view>& args) {
    return runTrackCommand(args, standardContext());
}

}  // namespace velorin
