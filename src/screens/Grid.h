#pragma once

#include "program/Program.h"

namespace velorin {

// The 10-degree grid over the shown view, then a wait for any key. The caller redraws the view.
void drawGrid(Program& program);

}  // namespace velorin
