#pragma once
// Everything of the main view that is not the planet: the status box and the command box along
// the top, the caption and value of the central meridian's longitude with its marker bar above
// the pole, the limb labels, and in the right margin either the band names (labels on) or the
// pointer to where impact sites come into view (labels off), never both. Drawn after the spots;
// its text cells lie in the margins and above the disk.

#include "program/Program.h"

namespace velorin {

// Draws on the current drawing page and moves the text cursor; expects text colour 15 and leaves
// it at 15. While `animating` is 1 the command box holds only the prompt that stops the animation.
void drawFrameTexts(Program& program);

}  // namespace velorin
