#pragma once
// `velorin tonight`: the site's coming night on one screen: twilight, Jupiter's rise, meridian and
// set, and the observable transits of the Great Red Spot and events of the moons.

#include "cli/Subcommands.h"

namespace velorin {

// The exit status: 0 done, 1 a data file could not be used or the output not written, 2 a bad
// command line (one line on `err` says what is wrong).
int runTonightCommand(const std::vector<std::string_view>& args, const CommandContext& context);
// The same in the current directory, on standard output and error, at the system clock's now.
int runTonightCommand(const std::vector<std::string_view>& args);

}  // namespace velorin
