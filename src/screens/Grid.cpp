// The 10-degree grid drawn straight onto the shown view. Each cell of 10 x 10 degrees contributes
// the piece of its parallel towards the next longitude and the piece of its meridian towards the
// equator, so 9 latitude rows x 19 longitude columns make every parallel from 10 to 90 degrees
// south (the one at the pole shrinks to a dot) and every meridian from the left limb to the right
// one. The parallels run one column past the right limb; that last piece lies on the far side
// and falls on the one before it. The menu makes way for a prompt; any key ends the wait and is
// dropped (the command loop then draws a fresh view over the grid).

#include "screens/Grid.h"

#include <string>

#include "screens/GridProjection.h"

namespace velorin {

namespace {

constexpr int kFirstLatitudeIndex = 10;  // 100 degrees from the north pole: 10 degrees south
constexpr int kLastLatitudeIndex = 18;   // the south pole
constexpr int kLastLongitudeIndex = 18;  // the cell from 180 to 190 degrees
constexpr int kGridColour = 15;

constexpr int kMenuRows[] = {2, 4, 6, 8, 10};
constexpr int kMenuColumn = 30;
constexpr int kMenuWidth = 50;

}  // namespace

void drawGrid(Program& program) {
    ProgramState& s = program.state;
    ScreenServices& screen = program.screen;
    const int front = static_cast<int>(s.frontPage);
    screen.setGraphicsMode(front, front);

    for (int a = kFirstLatitudeIndex; a <= kLastLatitudeIndex; ++a) {
        for (int b = 0; b <= kLastLongitudeIndex; ++b) {
            // Corners (0, 0), (1, 0): one step in longitude; (0, -1): one step towards the equator.
            for (int c = 0; c <= 1; ++c) {
                for (int d = -1; d <= 0; ++d) {
                    if (c == 1 && d == -1) continue;
                    const GridPoint corner =
                        projectGridPoint(s.latitudeAngleTable[a + d], s.longitudeAngleTable[b + c]);
                    s.gridCornerX(c, d) = corner.x;
                    s.gridCornerY(c, d) = corner.y;
                }
            }
            screen.drawLine(s.gridCornerX(0, 0), s.gridCornerY(0, 0), s.gridCornerX(1, 0),
                            s.gridCornerY(1, 0), kGridColour);
            screen.drawLine(s.gridCornerX(0, 0), s.gridCornerY(0, 0), s.gridCornerX(0, -1),
                            s.gridCornerY(0, -1), kGridColour);
        }
    }

    const std::string blank(kMenuWidth, ' ');
    for (int row : kMenuRows) {
        screen.moveCursor(row, kMenuColumn);
        screen.printText(blank);
    }
    screen.moveCursor(5, 40);
    screen.printText("Press <Enter> to continue.");

    screen.waitKey();
}

}  // namespace velorin
