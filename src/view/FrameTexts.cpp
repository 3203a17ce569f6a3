/*
 * Draws the texts and boxes around the planet from fixed tables of text rows and columns, mixed
 * with lines in pixels. Two state flags choose the content: labelFlag decides what the right
 * margin holds, animating what the command box holds. Text takes the current colour, so the
 * margin, the one part here that changes it, sets it back before the rest is printed.
 */
#include "view/FrameTexts.h"

#include "view/Status.h"

namespace velorin {
namespace {

struct PlacedText {
    int row;
    int column;
    const char* text;
};

// The start column is 81 minus the length of the name: SSTZ starts at 77, EZ at 79.
struct BandName {
    int row;
    int column;
    int colour;  // belts as brown as on the disk, zones light grey
    const char* text;
    NewLine newline = NewLine::Yes;
};

// Each name ends in column 80, beside its band.
constexpr BandName kBandNames[] = {
    {19, 78, 7, "SPR"}, {24, 77, 7, "SSTZ"}, {25, 77, 4, "SSTB"}, {26, 78, 7, "STZ"},
    {29, 78, 4, "STB"}, {32, 77, 7, "STrZ"}, {37, 78, 4, "SEB"},  {42, 79, 7, "EZ", NewLine::No},
};

constexpr PlacedText kCommandSummary[] = {
    {2, 30, "? - Help       M/m - Forward/Reverse by 1 minute"},
    {4, 30, "X - Exit       T/t - Forward/Reverse by 10 minutes"},
    {6, 30, "D - Date       H/h - Forward/Reverse by 1 hour"},
    {8, 30, "C - Current      I - Date and Time of First Impact"},
    {10, 30, "L - Label        A - Animate       G - Grid"},
};

constexpr PlacedText kLimbLabels[] = {
    {15, 62, "Following"},
    {16, 62, "  Limb"},
    {15, 9, "Preceding"},
    {16, 9, "  Limb"},
};

void printAt(ScreenServices& screen, int row, int column, const char* text,
             NewLine newline = NewLine::Yes) {
    screen.moveCursor(row, column);
    screen.printText(text, newline);
}

void drawRightMargin(Program& program) {
    ScreenServices& screen = program.screen;
    // Zero selects the pointer; every other value selects the band names.
    if (program.state.labelFlag == 0) {
        printAt(screen, 20, 68, "Impact Sites");
        printAt(screen, 21, 68, "Appear Here");
        screen.drawLine(580, 170, 543, 187, 15);
    } else {
        for (const BandName& band : kBandNames) {
            screen.setTextColour(band.colour);
            printAt(screen, band.row, band.column, band.text, band.newline);
        }
    }
    // The command box, status block and limb labels follow and rely on this colour.
    screen.setTextColour(15);
}

}  // namespace

void drawFrameTexts(Program& program) {
    ScreenServices& screen = program.screen;
    screen.drawLine(0, 3, 213, 83, 15, LineMode::Box);
    printAt(screen, 12, 30, "System II Longitude of");
    printAt(screen, 13, 30, " the Central Meridian ");
    drawRightMargin(program);
    // Text columns are 8 pixels wide, so text at column 30 starts at x = 232, inside this box.
    screen.drawLine(220, 3, 639, 83, 15, LineMode::Box);
    // The prompt shares row 6 with a line of the summary, so only one of the two may be printed.
    if (program.state.animating == 1) {
        printAt(screen, 6, 40, "Press <Enter> to stop.");
    } else {
        for (const PlacedText& line : kCommandSummary)
            printAt(screen, line.row, line.column, line.text);
    }
    printStatusBlock(program);
    // The bar ends at row 122, just above the pole, which lies at 342 - 300 / 1.38, about row
    // 124.6.
    screen.drawLine(320, 113, 321, 122, 15, LineMode::FilledBox);
    for (const PlacedText& label : kLimbLabels)
        printAt(screen, label.row, label.column, label.text);
}

}  // namespace velorin
