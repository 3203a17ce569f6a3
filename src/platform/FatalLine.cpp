/*
 * Converts a UTF-8 line to code page 437 and prints it on the page the user is looking at, letting
 * no exception out.
 */
#include "platform/FatalLine.h"

#include "platform/Font.h"
#include "platform/Utf8.h"

namespace velorin {

std::string utf8ToCp437(std::string_view utf8) {
    std::string cp437;
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        const std::optional<char32_t> codepoint = decodeUtf8(utf8, pos);
        if (!codepoint) {
            ++pos;
            cp437 += '?';
            continue;
        }
        const int code =
            *codepoint < 0x80 ? static_cast<int>(*codepoint) : unicodeToCp437(*codepoint);
        // Characters without a code become '?', and so does U+0000, whose code is 0.
        cp437 += code > 0 ? static_cast<char>(code) : '?';
    }
    return cp437;
}

void showFatalLine(ScreenServices& screen, std::string_view line) noexcept {
    try {
        const int shown = screen.shownPage();
        // Printing goes to the draw page, so a hidden one is first switched to the shown page.
        if (screen.displayMode() == DisplayMode::Graphics && screen.drawPage() != shown) {
            screen.setGraphicsMode(shown, shown);
        }
        if (screen.cursorColumn() != 1) screen.printText("");
        screen.printText(utf8ToCp437(line));
    } catch (...) {
        // Nothing more can be shown; the caller reports the line elsewhere as well.
    }
}

}  // namespace velorin
