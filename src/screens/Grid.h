#pragma once

#include "shell/Program.h"

namespace velorin {

// The 10-degree grid over the shown view, a wait for any key, then the redraw.
void drawGrid(Program& program);

}  // namespace velorin
