#pragma once

#include "program/Program.h"

namespace velorin {

// The four help and information pages, each closed with Enter.
void showHelp(Program& program);

}  // namespace velorin
