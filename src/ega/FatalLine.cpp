#include "ega/FatalLine.h"

#include <string>

#include "text/Cp437.h"

namespace velorin {

namespace {

constexpr std::size_t kColumns = 80;

// Shows the shown page's text where the drawing goes.
void drawOnShownPage(ScreenServices& screen) {
    const int shown = screen.shownPage();
    if (screen.displayMode() == DisplayMode::Graphics && screen.drawPage() != shown) {
        screen.setGraphicsMode(shown, shown);
    }
}

}  // namespace

void showFatalLine(ScreenServices& screen, std::string_view line) noexcept {
    try {
        drawOnShownPage(screen);
        if (screen.cursorColumn() != 1) screen.printText("");
        screen.printText(utf8ToCp437(line));
    } catch (...) {
        // Nothing more can be shown; the caller reports the line elsewhere as well.
    }
}

void showFatalExplanation(ScreenServices& screen, std::string_view text) noexcept {
    try {
        drawOnShownPage(screen);
        if (screen.cursorColumn() != 1) screen.printText("");
        screen.printText("");  // a row between it and the German line
        const std::string rest = utf8ToCp437(text);
        std::size_t start = rest.find_first_not_of(' ');
        while (start != std::string::npos) {
            std::size_t end = start + kColumns;
            if (end >= rest.size()) {
                end = rest.size();
            } else if (rest[end] != ' ') {
                const std::size_t space = rest.rfind(' ', end);
                if (space != std::string::npos && space > start) end = space;
            }
            // A row of 80 leaves the cursor at its end, and the line end moves down once.
            screen.printText(std::string_view(rest).substr(start, end - start));
            start = rest.find_first_not_of(' ', end);
        }
    } catch (...) {
        // As showFatalLine: the caller reports the text elsewhere as well.
    }
}

}  // namespace velorin
