#pragma once

#include "program/Program.h"

namespace velorin {

// The transit page of N: the transits of the next 24 hours from the instant on display, in the
// 25-row text grid of the help pages, as many pages as they need, each closed with Enter.
void showTransitPage(Program& program);

}  // namespace velorin
