#pragma once

#include "program/Program.h"

namespace velorin {

// The title screen and the settings file: sets utOffsetHours, leaves both pages cleared, 80 x 43
// cells and " Working..." shown.
void runTitleScreen(Program& program);

}  // namespace velorin
