#pragma once
// `velorin tonight`: the site's coming night on one screen: twilight, Jupiter's rise, meridian and
// set, and the observable transits of the Great Red Spot and events of the moons.

#include <string_view>
#include <vector>

#include "cli/TransitsCommand.h"

namespace velorin {

// The exit status: 0 done, 1 a data file could not be used, 2 a bad command line.
int runTonightCommand(const std::vector<std::string_view>& args, const CommandContext& context);
int runTonightCommand(const std::vector<std::string_view>& args);

}  // namespace velorin
