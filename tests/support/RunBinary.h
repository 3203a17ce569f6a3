#pragma once
// The built program run as a user runs it, in a directory of a test's own, for the batch tools.

#include <string>
#include <vector>

#include "support/TempDir.h"

namespace velorin::test {

struct BinaryRun {
    int exitStatus = -1;  // -1 when the program did not exit normally
    std::string out, err;
};

// Runs the program with `args` in `directory`, standard input empty.
BinaryRun runProgram(const TempDir& directory, const std::vector<std::string>& args);

}  // namespace velorin::test
