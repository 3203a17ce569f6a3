#pragma once
// The two texts of the settings file that the program works out itself: the value of the answer
// to the offset question, and the written form of the label it keeps.

#include <string>
#include <string_view>

namespace velorin {

inline constexpr double kMaxOffset_hours = 24;  // an offset must be smaller than this in size

struct OffsetAnswer {
    enum class Kind {
        Keep,    // empty or only spaces: keep the saved offset, do not rewrite the file
        Use,     // hours below 24 in size, whole or in quarters: use them and rewrite the file
        Refuse,  // anything else: ask again
    };
    Kind kind = Kind::Keep;
    double hours = 0;  // for Use
};

// Spaces around the answer are ignored; then an optional "+" or "-" and one or more digits,
// weighed as decimal digits ("007" is 7, "-0" is 0), optionally followed by a decimal point and
// the digits of a quarter, half or three quarters of an hour ("-5.5", "-5.75", "3.50"; "5.0" is
// 5). No time zone is off UT by any other fraction, so "5.3" is refused, as are "5." and ".5".
OffsetAnswer parseOffsetAnswer(std::string_view answer);

// The label as line 1 of the rewritten file, so that reading it again gives the same label: as
// read, or in double quotes when it holds a comma or a line end or begins with a space (which
// only a quoted label can hold).
std::string labelLine(std::string_view label);

}  // namespace velorin
