#pragma once
// Code page 437, the PC's character set, and Unicode: every text on the screen is CP437 bytes;
// text from outside arrives as UTF-8 and dumps leave as UTF-8.

#include <cstdint>
#include <string>
#include <string_view>

namespace velorin {

// The degree sign: its code on the screen, and in UTF-8 for a terminal or a file.
inline constexpr char kDegreeSignCp437 = '\xF8';
inline constexpr const char* kDegreeSignUtf8 = "\xC2\xB0";

// Unicode code point of each CP437 code (0 is U+0000, drawn blank; 1..31 and 127 the graphic
// symbols).
char32_t cp437ToUnicode(std::uint8_t code);
// The CP437 code of a code point, or -1 when CP437 has none.
int unicodeToCp437(char32_t codepoint);
// Code 0 becomes a space, so a dump never holds a NUL.
std::string cp437ToUtf8(std::string_view cp437);
// `utf8` in code page 437; a character CP437 lacks becomes "?".
std::string utf8ToCp437(std::string_view utf8);

}  // namespace velorin
