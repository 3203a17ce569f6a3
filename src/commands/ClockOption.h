#pragma once
// The time a clock stands still at (--clock, the web page's ?clock=), in the one grammar of typed
// times (time/TimeText.h). Without a zone it is the computer's local time as written, fraction of
// the second included; with a zone (Z, +HH:MM) it is that instant, and "now" this one, each as
// the computer's local clock reads then.

#include <optional>
#include <string>
#include <string_view>

#include "ega/Host.h"

namespace velorin {

// Nothing when the text is no such time; `whyNot` then gets the reason when it is given.
std::optional<LocalTime> parseClockOption(std::string_view text, std::string* whyNot = nullptr);

}  // namespace velorin
