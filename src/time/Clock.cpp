#include "time/Clock.h"

namespace velorin {

// FIXME: not built yet.
void readClock(Program&) {}
void normaliseTime(Program&) {}

}  // namespace velorin
