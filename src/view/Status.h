#pragma once
// The status readout: the local and universal date and time and the central meridian's System II
// longitude, five masked fields at fixed cells of the 80 x 43 grid. The universal time prints
// `utHour` with the local minute and second, which it shares; an offset with a fraction of an hour
// moves that fraction into the minutes, and the date with them.

#include <array>
#include <string>

#include "program/Program.h"

namespace velorin {

struct StatusLine {
    int row = 0;
    int column = 0;
    std::string text;  // CP437; the longitude ends in the degree sign, code 248
};

// The five lines as they stand in `state`: dates and times in fields padded with spaces, the
// longitude to two decimals. A value too wide for its field prints whole after "%".
std::array<StatusLine, 5> statusLines(const ProgramState& state);

// Prints the five lines on the drawing page in the current text colour, each followed by a line
// end; nothing else changes.
void printStatusBlock(Program& program);

// Prints the block when the clock time text differs from `lastClockText` or the time is manual,
// then stores the clock time text, read anew, in `lastClockText`.
void refreshStatus(Program& program);

}  // namespace velorin
