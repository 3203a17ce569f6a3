#include <iostream>

#include "cli/Subcommands.h"

namespace velorin {

int runTransitsCommand(const std::vector<std::string_view>&) {
    std::cerr << "velorin transits: not built yet\n";
    return 2;
}

}  // namespace velorin
