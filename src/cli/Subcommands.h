#pragma once
// The batch tools over the core: `velorin cm`, `velorin transits` and `velorin track` here,
// `velorin moons` and `velorin tonight` in cli/MoonsCommand.h and cli/TonightCommand.h. Each takes
// the arguments after its name and returns the exit status: 0 done, 1 a fatal error with a data
// file or an output that could not be written, 2 an unusable command line (one line on `err` says
// what is wrong).

#include <filesystem>
#include <ostream>
#include <string_view>
#include <vector>

namespace velorin {

struct CommandContext {
    std::filesystem::path directory;  // where VELORIN5.DAT and tracks.csv are
    std::ostream& out;
    std::ostream& err;
    double now_s = 0;  // UTC POSIX seconds: what "now" means, the calendar's stamp
};

int runCmCommand(const std::vector<std::string_view>& args, const CommandContext& context);
int runTransitsCommand(const std::vector<std::string_view>& args, const CommandContext& context);
// `velorin track add`: a timed transit added to tracks.csv in the context's directory.
int runTrackCommand(const std::vector<std::string_view>& args, const CommandContext& context);

// The same in the current directory, on standard output and error, at the system clock's now.
int runCmCommand(const std::vector<std::string_view>& args);
int runTransitsCommand(const std::vector<std::string_view>& args);
int runTrackCommand(const std::vector<std::string_view>& args);

}  // namespace velorin
