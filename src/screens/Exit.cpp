// The exit screen: the plain 80 x 25 text display with the credits on rows 11 to 14 and the
// cursor left on row 23, as the operating system finds the screen when the program has ended.

#include "screens/Exit.h"

#include "screens/Credits.h"

namespace velorin {

void exitProgram(Program& program) {
    ScreenServices& screen = program.screen;
    screen.setTextMode();
    screen.setTextRows(25);
    screen.clearScreen();
    screen.moveCursor(11, 1);
    for (std::string_view line : kCreditLines) {
        screen.printTab(kCreditsColumn);
        screen.printText(centredCreditText(line));
    }
    for (int i = 0; i < 8; ++i) screen.printText("");
    program.ended = true;
}

}  // namespace velorin
