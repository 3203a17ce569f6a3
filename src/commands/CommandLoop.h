#pragma once

#include "program/Program.h"

namespace velorin {

// The start values: constants, page numbers, label flags and the grid's angle tables.
void setStartValues(ProgramState& state);

// Start-up: the start values, then the title screen and settings, the data file and the
// optional tracks file.
void startUp(Program& program);

// The command loop, from the current-time entry until the exit command has run.
void runCommandLoop(Program& program);

// startUp, then runCommandLoop.
void runProgram(Program& program);

}  // namespace velorin
