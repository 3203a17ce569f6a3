#pragma once
// The four credit lines of the exit screen and how they are centred. Each line is printed from
// column 17 of the 80-column text screen, after leading spaces of its own that centre its visible
// part on the boundary between columns 41 and 42; a visible part of odd length stands half a
// column to the left, centred on column 41.

#include <array>
#include <string>
#include <string_view>

namespace velorin {

inline constexpr int kCreditsColumn = 17;
inline constexpr std::size_t kMaxCreditLength = 50;  // longest visible part that fits from there

// Author, institution, contact and release date, in this order.
inline constexpr std::array<std::string_view, 4> kCreditLines = {
    "VELORIN 5.0 by the VELORIN developers",
    "an open-source project",
    "Contact: the project's issue tracker",
    "December 2026",
};

// `visible` with the leading spaces that centre it when printed from kCreditsColumn; at most
// kMaxCreditLength characters.
inline std::string centredCreditText(std::string_view visible) {
    const int firstColumn = 42 - static_cast<int>((visible.size() + 1) / 2);
    const int spaces = firstColumn > kCreditsColumn ? firstColumn - kCreditsColumn : 0;
    return std::string(static_cast<std::size_t>(spaces), ' ') + std::string(visible);
}

}  // namespace velorin
