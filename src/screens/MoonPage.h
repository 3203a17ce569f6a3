#pragma once

#include "program/Program.h"

namespace velorin {

// The moons' page of J: the contacts of Jupiter's four great moons in the next 24 hours from the
// instant on display, in the manner of the transit page of N: the 25-row text grid, as many
// pages as they need, each closed with Enter.
void showMoonPage(Program& program);

}  // namespace velorin
