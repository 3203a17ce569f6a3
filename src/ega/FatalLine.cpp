#include "ega/FatalLine.h"

#include "text/Cp437.h"

namespace velorin {

void showFatalLine(ScreenServices& screen, std::string_view line) noexcept {
    try {
        const int shown = screen.shownPage();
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
