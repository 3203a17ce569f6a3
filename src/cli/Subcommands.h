#pragma once
// The batch tools over the core: `velorin cm` and `velorin transits`. Each takes the arguments
// after its name and returns the exit status: 0 done, 1 a fatal error with a data file, 2 an
// unusable command line.

#include <string_view>
#include <vector>

namespace velorin {

int runCmCommand(const std::vector<std::string_view>& args);
int runTransitsCommand(const std::vector<std::string_view>& args);

}  // namespace velorin
