#pragma once
// The time a clock stands still at (--clock, the web page's ?clock=), in the one grammar of typed
// times (time/TimeText.h). Without a zone it is the local time as written, fraction of the second
// included; with a zone (Z, +HH:MM) it is that instant, and "now" this one, each as the local
// clock reads then: the computer's, or the one a host gives.

#include <optional>
#include <string>
#include <string_view>

#include "ega/Host.h"

namespace velorin {

// A local clock's reading at a UTC POSIX instant (seconds); nothing when it has none for it.
using LocalClockAt = std::optional<LocalTime> (*)(double posix_s);

// Nothing when the text is no such time; `whyNot` then gets the reason when it is given.
// `localAt`: the clock a zoned time and "now" are read on; null: the computer's (TZ).
std::optional<LocalTime> parseClockOption(std::string_view text, std::string* whyNot = nullptr,
                                          LocalClockAt localAt = nullptr);

}  // namespace velorin
