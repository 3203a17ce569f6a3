#pragma once
// Text bound for a terminal (standard error, standard output) that may hold bytes from a file or
// a command line. A terminal acts on control characters (an escape byte starts a command that can
// clear the screen or retitle the window) and shows broken UTF-8 as garbage, so such bytes are
// written as visible escapes instead.

#include <string>
#include <string_view>

namespace velorin {

// `text` with every byte that is not part of valid UTF-8 written as \xNN (lower-case hex), the
// C0 controls, DEL and the C1 controls as \t, \n, \r or \xNN / \u0085, and the bidirectional
// formatting characters (which reorder what follows them on the line) as \u202e and the like.
// Printable UTF-8, backslashes included, passes unchanged.
std::string terminalSafe(std::string_view text);

}  // namespace velorin
