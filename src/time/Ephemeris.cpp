#include "time/Ephemeris.h"

namespace velorin {

// FIXME: not built yet.
void computeCentralMeridian(Program&) {}

}  // namespace velorin
