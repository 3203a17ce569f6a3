#pragma once

#include "shell/Program.h"

namespace velorin {

// Sets the local date and time fields from one reading of the system clock.
void readClock(Program& program);
// Carries the local fields into range, derives the UT fields and the ephemeris inputs.
void normaliseTime(Program& program);

}  // namespace velorin
