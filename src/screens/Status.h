#pragma once

#include "shell/Program.h"

namespace velorin {

void printStatusBlock(Program& program);  // the five masked fields, unconditionally
void refreshStatus(Program& program);     // prints when the clock text changed or time is manual

}  // namespace velorin
