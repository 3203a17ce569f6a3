#pragma once
// Drawing primitives over one page. Coordinates arrive as single-precision values and become
// pixels by rounding to nearest, halves to even; anything may lie off the page, only pixels on it
// are drawn, and no input makes a primitive loop for long.

#include <optional>

#include "ega/Page.h"

namespace velorin {

enum class LineMode { Plain, Box, FilledBox };

// Rounds to the nearest integer, halves to the even neighbour.
double roundHalfEven(double value);

void drawLine(Page& page, float x1, float y1, float x2, float y2, Attribute colour, LineMode mode);

// Angles in radians, counter-clockwise from the positive x axis as seen on the screen (up is
// positive), magnitudes up to 2 pi. They are angles of the ellipse's parameter, so at the default
// aspect they are the angles seen on a 4:3 display. The arc runs counter-clockwise from start to
// end, through 0 when start is greater; both end points are drawn. A negative angle stands for
// its magnitude and also draws a line from the centre to that end point; an angle beyond 2 pi or
// undefined throws the fatal "Unzulässiger Funktionsaufruf".
struct Arc {
    float start_rad = 0;
    float end_rad = 0;
};

inline constexpr float kDefaultAspect = 187.0f / 256.0f;  // makes a circle round at 4:3

// The semi-axes drawCircle uses for `radius` and `aspect`, in pixels, after the rounding it
// describes (0.4 is 102/256, so radius 48 gives 48 x 19.125). An aspect of 0 gives a flat
// ellipse, an infinite one a vertical segment. A negative or undefined radius or aspect throws
// the fatal "Unzulässiger Funktionsaufruf".
struct EllipseAxes {
    double horizontal_px = 0;
    double vertical_px = 0;
};
EllipseAxes ellipseAxes(float radius, float aspect);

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
