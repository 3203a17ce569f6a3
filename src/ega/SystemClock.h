#pragma once
// The host system's local wall clock, for the hosts.

#include "ega/Host.h"

namespace velorin {

// The local date and time now, with the fraction of the second (clock_gettime + localtime_r).
LocalTime systemLocalTime();

}  // namespace velorin
