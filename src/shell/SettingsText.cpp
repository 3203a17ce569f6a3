/*
 * Turns a typed hour offset into keep, refuse or use with a signed whole number, and puts quotes
 * around a label whose characters call for them.
 */
#include "shell/SettingsText.h"

namespace velorin {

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
    if (answer.empty()) return refused;
    double hours = 0;
    for (char c : answer) {
        if (c < '0' || c > '9') return refused;
        hours = hours * 10 + (c - '0');
        // Tested after each digit, so a long run of digits is refused before hours can grow large.
        if (hours >= kMaxOffset_hours) return refused;
    }
    // "-0" gives -1 * 0 = -0.0; adding 0.0 makes that a plain 0.
    return {OffsetAnswer::Kind::Use, sign * hours + 0.0};
}

std::string labelLine(std::string_view label) {
    const bool needsQuotes = label.find_first_of(",\r\n") != std::string_view::npos ||
                             (!label.empty() && label.front() == ' ');
    if (!needsQuotes) return std::string(label);
    return "\"" + std::string(label) + "\"";
}

}  // namespace velorin
