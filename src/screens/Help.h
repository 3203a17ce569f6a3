#pragma once

#include "program/Program.h"

namespace velorin {

// The four help and information pages and the page of the keys beside the menu, each closed
// with Enter.
void showHelp(Program& program);

}  // namespace velorin
