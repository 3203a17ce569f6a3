#pragma once

#include "program/Program.h"

namespace velorin {

// Fills featureTable, impactTable, featureCount and impactCount (and keyText, with the last item
// skipped) of `state` from VELORIN5.DAT in the folder of `files`.
void readDataFile(TextFiles& files, ProgramState& state);
// The same for the program's state.
void readDataFile(Program& program);

}  // namespace velorin
