#pragma once

#include "shell/Program.h"

namespace velorin {

// Sets cmLongitude from ephYear, ephMonth, ephDay, ephHour and ephMinute.
void computeCentralMeridian(Program& program);

}  // namespace velorin
