#pragma once
// Small text helpers shared by the parsers of command lines and files: blanks trimmed, ASCII
// letters compared without case, and a word of a command line quoted for a message.

#include <string>
#include <string_view>

namespace velorin {

// `text` without the `blanks` at either end.
std::string_view trimmed(std::string_view text, std::string_view blanks = " ");

// Equal when ASCII capitals are taken as small letters; other bytes must match exactly.
bool equalsCaseless(std::string_view a, std::string_view b);
bool endsWithCaseless(std::string_view text, std::string_view suffix);

// A word of a command line as a message shows it: in single quotes, terminal-safe (a control
// character or a broken UTF-8 byte becomes a visible escape, so the message stays one line), and
// a long one cut after 80 bytes with "...".
std::string quotedWord(std::string_view word);

}  // namespace velorin
