/*
 * Copies printable characters and writes the rest as visible escapes, one code point at a time.
 * decodeUtf8 moves the position past a good sequence and leaves it in place at a bad one;
 * terminalSafe relies on both.
 */
#include "text/TerminalText.h"

#include <cstdio>
#include <optional>

#include "text/Utf8.h"

namespace velorin {

namespace {

bool isBidiControl(char32_t c) {
    return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) ||
           (c >= 0x2066 && c <= 0x2069);
}

std::string hexEscape(const char* format, unsigned value) {
    char buffer[12];
    std::snprintf(buffer, sizeof buffer, format, value);
    return buffer;
}

}  // namespace

std::string terminalSafe(std::string_view text) {
    std::string safe;
    safe.reserve(text.size());
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t start = pos;
        const std::optional<char32_t> c = decodeUtf8(text, pos);
        if (!c) {
            safe += hexEscape("\\x%02x", static_cast<unsigned char>(text[pos]));
            // Only one byte is skipped, so a valid character right after a broken lead byte is
            // still shown.
            ++pos;
        } else if (*c == '\t') {
            safe += "\\t";
        } else if (*c == '\n') {
            safe += "\\n";
        } else if (*c == '\r') {
            safe += "\\r";
        } else if (*c < 0x20 || *c == 0x7F) {
            safe += hexEscape("\\x%02x", static_cast<unsigned>(*c));
        } else if ((*c >= 0x80 && *c <= 0x9F) || isBidiControl(*c)) {
            safe += hexEscape("\\u%04x", static_cast<unsigned>(*c));
        } else {
            safe.append(text, start, pos - start);
        }
    }
    return safe;
}

}  // namespace velorin
