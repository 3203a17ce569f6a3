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

// Runs the program with `args` in `directory`, standard input empty, with the variables of
// `environment` ("NAME=value") added; `binary` is another copy of the program to run.
BinaryRun runProgram(const TempDir& directory, const std::vector<std::string>& args,
                     const std::vector<std::string>& environment = {},
                     const std::string& binary = VELORIN_BINARY);

}  // namespace velorin::test
