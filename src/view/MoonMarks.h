#pragma once
// The shadows of Jupiter's moons on the disk, and the moons themselves while in transit, drawn on
// the view when S has turned them on (or --shadows started with them): each where the point of
// the surface under its centre falls in the view's projection, as an ellipse foreshortened
// towards the limb as spots are, the shadow black at the size of the umbra there, the moon white
// at its own size. Only what lies on the southern half the view shows is drawn.

#include "program/Program.h"

namespace velorin {

void drawMoonMarks(Program& program);

}  // namespace velorin
