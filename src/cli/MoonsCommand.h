#pragma once
// `velorin moons`: the contacts of the Galilean moons (transits, shadow transits, eclipses and
// occultations) as text, CSV or iCalendar.

#include "cli/Subcommands.h"

namespace velorin {

// The exit status: 0 done, 1 the output could not be written, 2 a bad command line (one line on
// `err` says what is wrong).
int runMoonsCommand(const std::vector<std::string_view>& args, const CommandContext& context);
// The same in the current directory, on standard output and error, at the system clock's now.
int runMoonsCommand(const std::vector<std::string_view>& args);

}  // namespace velorin
