#pragma once

#include "program/Program.h"

namespace velorin {

void recomputeAndRedraw(Program& program);  // normaliseTime, computeCentralMeridian, drawView
void animateTime(Program& program);         // A
void enterDateAndTime(Program& program);    // D
void jumpToFirstImpact(Program& program);   // I

}  // namespace velorin
