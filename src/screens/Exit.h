#pragma once

#include "program/Program.h"

namespace velorin {

// The credits screen in the plain text display; marks the program as ended.
void exitProgram(Program& program);

}  // namespace velorin
