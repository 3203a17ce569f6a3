#pragma once
// The two ways numbers become text on screen and in files: the plain form of every unformatted
// numeric output, and printing through a field mask.

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace velorin {

// A minus sign or a space, the shortest decimal form with at most 16 significant digits (no
// trailing zeros, ".5" for one half), then one space: 0 -> " 0 ", -2 -> "-2 ".
std::string formatPlainNumber(double value);

using FieldItem = std::variant<double, std::string>;

// Numeric fields (runs of '#' with at most one '.'), '!' (first character), '&' (whole text) and
// backslash fields (n spaces between two backslashes: n + 2 characters). Printing stops at the
// next field once the items run out; the mask restarts while items remain.
std::string formatWithMask(std::string_view mask, const std::vector<FieldItem>& items);

// The spellings the numeric entry and numeric file items accept: optional spaces around an
// optional sign, digits with at most one decimal point, an optional exponent (E or D, optional
// sign, digits). Empty text is not a number here; callers decide what an empty entry means.
std::optional<double> parseNumber(std::string_view text);

}  // namespace velorin
