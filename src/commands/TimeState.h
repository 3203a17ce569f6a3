#pragma once
// The routines that carry the state's time fields: the clock reading, the carry and the central
// meridian of the classic ephemeris. The arithmetic itself is pure, in time/.

#include "program/Program.h"

namespace velorin {

// Sets the local date and time fields from one reading of the system clock.
void readClock(Program& program);
// Carries the local fields into range, derives the UT fields and the ephemeris inputs.
void normaliseTime(Program& program);
// Sets cmLongitude from ephYear, ephMonth, ephDay, ephHour and ephMinute.
void computeCentralMeridian(Program& program);

}  // namespace velorin
