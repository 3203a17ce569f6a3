/*
 * Trims, compares and quotes short texts byte by byte, folding case for A to Z alone, whatever the
 * locale.
 */
#include "text/Words.h"

#include "text/TerminalText.h"

namespace velorin {

namespace {

char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

std::string_view trimmed(std::string_view text, std::string_view blanks) {
    const std::size_t first = text.find_first_not_of(blanks);
    // Text made only of blanks ends here, because substr would throw on npos.
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

bool equalsCaseless(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (lowerAscii(a[i]) != lowerAscii(b[i])) return false;
    }
    return true;
}

bool endsWithCaseless(std::string_view text, std::string_view suffix) {
    // The size test must come first, or the subtraction would wrap around.
    return text.size() >= suffix.size() &&
           equalsCaseless(text.substr(text.size() - suffix.size()), suffix);
}

std::string quotedWord(std::string_view word) {
    constexpr std::size_t kMostShown_bytes = 80;
    if (word.size() <= kMostShown_bytes) return "'" + terminalSafe(word) + "'";
    // The word is longer than 80 bytes, so word[cut] exists. A two-byte character at 79 and 80
    // moves the cut back to 79.
    std::size_t cut = kMostShown_bytes;
    // Not inside a UTF-8 sequence, which would show as a broken byte.
    while (cut > 0 && (static_cast<unsigned char>(word[cut]) & 0xC0) == 0x80) --cut;
    return "'" + terminalSafe(word.substr(0, cut)) + "...'";
}

}  // namespace velorin
