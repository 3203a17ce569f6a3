#pragma once
// Drawing primitives over one page. Coordinates arrive as single-precision values and become
// pixels by rounding to nearest, halves to even; anything may lie off the page, only pixels on it
// are drawn, and no input makes a primitive loop for long.

#include <optional>

#include "platform/Page.h"

namespace velorin {

enum class LineMode { Plain, Box, FilledBox };

// Rounds to the nearest integer, halves to the even neighbour.
double roundHalfEven(double value);

void drawLine(Page& page, float x1, float y1, float x2, float y2, Attribute colour, LineMode mode);

// Angles in radians, counter-clockwise from the positive x axis as seen on the screen.
struct Arc {
    float start_rad = 0;
    float end_rad = 0;
};

inline constexpr float kDefaultAspect = 187.0f / 256.0f;  // makes a circle round at 4:3

// An ellipse, or an arc of it. Aspect below 1: `radius` is the horizontal semi-axis and the
// vertical one is radius x aspect; otherwise `radius` is the vertical semi-axis. The radius is
// rounded to a whole pixel and the aspect (or its reciprocal when above 1) to 256ths. A negative
// or undefined radius throws the fatal "Unzulässiger Funktionsaufruf". The outline is
// 8-connected, so a 4-connected fill never leaks through it.
void drawCircle(Page& page, float cx, float cy, float radius, Attribute colour,
                std::optional<Arc> arc = std::nullopt, float aspect = kDefaultAspect);

// Paints every pixel 4-connected to (x, y) through pixels whose attribute is not `border`.
// Nothing happens when the start pixel has the border attribute or lies off the page.
void floodFill(Page& page, float x, float y, Attribute paint, Attribute border);

}  // namespace velorin
