#pragma once
// UT dates and times typed on the command line: YYYY-MM-DD, optionally followed by a space and
// HH:MM, optionally followed by :SS, on the proleptic Gregorian calendar.

#include <optional>
#include <string>
#include <string_view>

namespace velorin {

struct UtcText {
    std::optional<double> posixSeconds;  // nothing when the text is not a UT time
    bool shapeIsWrong = false;           // not of the form above at all
    std::string whyNot;                  // of the form but not a real instant: the reason
    bool hasTime = false, hasSeconds = false;
};

UtcText parseUtcText(std::string_view text);

}  // namespace velorin
