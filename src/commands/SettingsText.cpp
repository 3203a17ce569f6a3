/*
 * Reads the typed offset by hand and prepares the label for writing. Spaces, sign, whole hours and
 * fraction are taken off in that order, and the first part that does not fit refuses the whole
 * answer.
 */
#include "commands/SettingsText.h"

#include <optional>

namespace velorin {

namespace {

// The hour's fraction of the digits after a decimal point: a quarter, a half or three quarters
// (trailing zeros allowed), or none when they are all zeros. Nothing for any other fraction.
std::optional<double> quarterOfDigits(std::string_view digits) {
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos)
        return std::nullopt;
    // "50" becomes "5"; for "00" nothing is found, npos + 1 wraps to 0 and the text becomes empty.
    digits = digits.substr(0, digits.find_last_not_of('0') + 1);
    if (digits.empty()) return 0.0;
    if (digits == "25") return 0.25;
    if (digits == "5") return 0.5;
    if (digits == "75") return 0.75;
    return std::nullopt;
}

}  // namespace

OffsetAnswer parseOffsetAnswer(std::string_view answer) {
    const std::size_t first = answer.find_first_not_of(' ');
    if (first == std::string_view::npos) return {OffsetAnswer::Kind::Keep, 0};
    answer = answer.substr(first, answer.find_last_not_of(' ') - first + 1);

    const OffsetAnswer refused{OffsetAnswer::Kind::Refuse, 0};
    double sign = 1;
    if (answer.front() == '+' || answer.front() == '-') {
        if (answer.front() == '-') sign = -1;
        answer.remove_prefix(1);
    }
    const std::size_t point = answer.find('.');
    const std::string_view whole = answer.substr(0, point);
    if (whole.empty()) return refused;
    double hours = 0;
    for (char c : whole) {
        if (c < '0' || c > '9') return refused;
        hours = hours * 10 + (c - '0');
        // Checked after each digit, so a long row of digits is refused before it can overflow, and
        // the largest value with a fraction is 23.75.
        if (hours >= kMaxOffset_hours) return refused;
    }
    if (point != std::string_view::npos) {
        const std::optional<double> quarter = quarterOfDigits(answer.substr(point + 1));
        if (!quarter) return refused;
        hours += *quarter;
    }
    // Adding 0.0 turns the negative zero that "-0" yields into plain 0; "-5.75" stays -5.75.
    return {OffsetAnswer::Kind::Use, sign * hours + 0.0};
}

std::string labelLine(std::string_view label) {
    const bool needsQuotes = label.find_first_of(",\r\n") != std::string_view::npos ||
                             (!label.empty() && label.front() == ' ');
    if (!needsQuotes) return std::string(label);
    return std::string(1, '"').append(label).append(1, '"');
}

}  // namespace velorin
