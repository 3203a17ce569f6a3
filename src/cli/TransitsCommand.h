#pragma once
// `velorin transits`: the transit list of the features of VELORIN5.DAT (and tracks.csv) in the
// given directory, written as text, CSV or iCalendar.

#include <filesystem>
#include <ostream>
#include <string_view>
#include <vector>

namespace velorin {

struct CommandContext {
    std::filesystem::path directory;  // where VELORIN5.DAT and tracks.csv are
    std::ostream& out;
    std::ostream& err;
    double now_s = 0;  // UTC POSIX seconds: the default start and the calendar's stamp
};

// The exit status: 0 done, 1 a data file could not be used, 2 a bad command line (one line on
// `err` says what is wrong).
int runTransitsCommand(const std::vector<std::string_view>& args, const CommandContext& context);

}  // namespace velorin
