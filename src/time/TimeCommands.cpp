/*
 * Carries a changed time through to the screen: normalises it, recomputes the central meridian,
 * then redraws the view, in that order.
 */
#include "time/TimeCommands.h"

#include "time/Clock.h"
#include "time/Ephemeris.h"
#include "view/View.h"

namespace velorin {

void recomputeAndRedraw(Program& program) {
    normaliseTime(program);
    computeCentralMeridian(program);
    drawView(program);
}

// FIXME: not built yet.
void animateTime(Program&) {}
void enterDateAndTime(Program&) {}
void jumpToFirstImpact(Program&) {}

}  // namespace velorin
