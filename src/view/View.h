#pragma once

#include "shell/Program.h"

namespace velorin {

// Draws the whole main view on the hidden page and shows it, exchanging frontPage and backPage.
void drawView(Program& program);

}  // namespace velorin
