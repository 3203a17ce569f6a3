#pragma once

#include "program/Program.h"

namespace velorin {

// Fills featureTable, impactTable, featureCount and impactCount from VELORIN5.DAT.
void readDataFile(Program& program);

}  // namespace velorin
