#pragma once
// The line of a fatal error on the screen, where the cursor stands, as the error line of a DOS
// program stood below its last output. Used by both hosts' entry points. The window, where no
// terminal shows standard error, adds the English explanation below it.

#include <string>
#include <string_view>

#include "ega/ScreenServices.h"

namespace velorin {

// Prints `line` (UTF-8) on a row of its own on the shown page. Never throws: when the screen
// cannot show it (a second failure), the screen stays as it is.
void showFatalLine(ScreenServices& screen, std::string_view line) noexcept;

// Prints `text` (UTF-8) from the second row below the cursor on, broken at its spaces into rows of at most
// 80 columns (a word longer than a row goes on over the next), scrolling as the text grid does.
// Never throws, as showFatalLine.
void showFatalExplanation(ScreenServices& screen, std::string_view text) noexcept;

}  // namespace velorin
