#include <iostream>

#include "cli/Subcommands.h"

namespace velorin {

int runCmCommand(const std::vector<std::string_view>&) {
    std::cerr << "velorin cm: not built yet\n";
    return 2;
}

}  // namespace velorin
