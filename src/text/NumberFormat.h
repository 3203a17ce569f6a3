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
// trailing zeros, ".5" for one half), then one space: 0 -> " 0 ", -2 -> "-2 ". Values whose
// first digit lies at 10^16 or above, or below 10^-17, take exponent form ("1E+16", "-1.5E-20");
// NaN and infinities give " NaN ", " Inf " and "-Inf ".
std::string formatPlainNumber(double value);

using FieldItem = std::variant<double, std::string>;

// Numeric fields (runs of '#' with at most one '.', also opening at a '.' before a '#'), '!' (first
// character), '&' (whole text) and backslash fields (n spaces between two backslashes: n + 2
// characters). Numbers are rounded half away from zero on their shortest decimal form (the fewest
// digits that read back as the same double, so 0.995 gives "1.00" in "#.##"); one too wide for its
// field is printed whole after a '%'. Printing stops at the next field once the items run out; the
// mask restarts while items remain. Throws FatalError "Typen unverträglich" when an item's kind
// does not match its field, and "Unzulässiger Funktionsaufruf" when items are given to a mask
// without a field.
std::string formatWithMask(std::string_view mask, const std::vector<FieldItem>& items);

// The spellings the numeric entry and numeric file items accept: optional leading and trailing
// spaces around an optional sign, digits with at most one decimal point (".5" and "5." too), an
// optional exponent (E, e, D or d, optional sign, digits). A result beyond the double range is
// refused; one below it is zero. Empty text is not a number here; callers decide what an empty
// entry means.
std::optional<double> parseNumber(std::string_view text);

}  // namespace velorin
