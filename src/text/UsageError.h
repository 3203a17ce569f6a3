#pragma once
// The one error of a command line that cannot be used (exit status 2): an option or its value,
// a key script, an output named for an input file. what() says why, in one line; the command
// that reports it puts its name before it (cli/CommandLine.h).

#include <stdexcept>

namespace velorin {

class UsageError : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

}  // namespace velorin
