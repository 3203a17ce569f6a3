#pragma once

#include "shell/Program.h"

namespace velorin {

// Start-up: constants, page numbers, label flags and angle tables, then the title screen and
// settings and the data file.
void startUp(Program& program);

// The command loop, from the current-time entry until the exit command has run.
void runCommandLoop(Program& program);

// startUp, then runCommandLoop.
void runProgram(Program& program);

}  // namespace velorin
