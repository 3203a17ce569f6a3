// Rasterising lines, boxes, ellipse arcs and flood fills on a page.
//
// Every coordinate is rounded to a pixel first and kept as a double until it is known to lie on or
// near the page, so huge or undefined values never reach an integer conversion. Work is bounded by
// the page, not by the figure: a line is clipped before it is stepped, an ellipse is sampled only
// in the page's columns and rows.
//
// Ellipses are sampled twice: once per column (the upper and lower point of the curve there) and
// once per row (the left and right point). Along the curve, every integer x and every integer y is
// then a sample, so two consecutive samples always lie in one unit square of the pixel grid and
// round to the same or 8-adjacent pixels: the outline is 8-connected at any size, and a 4-connected
// fill cannot pass through it.

#include "ega/Draw.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>
#include <utility>
#include <vector>

#include "text/FatalError.h"

namespace velorin {

namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;
// Beyond this, coordinates are clipped in floating point before they are stepped in integers.
constexpr double kExactLimit = 1 << 28;

[[noreturn]] void illegalCall() { throw FatalError(fatal::kIllegalFunctionCall); }

bool onPage(double x, double y) {
    return x >= 0 && x < kPageWidth_px && y >= 0 && y < kPageHeight_px;
}

// roundHalfEven as an integer, for values of magnitude below 2^52. Written without branches:
// the pixels of a curve round up or down at random, which branches would keep mispredicting.
std::int64_t nearestInteger(double value) {
    const auto towardsZero = static_cast<std::int64_t>(value);
    const std::int64_t lower = towardsZero - (static_cast<double>(towardsZero) > value);
    const double fraction = value - static_cast<double>(lower);  // exact
    return lower + ((fraction > 0.5) | ((fraction == 0.5) & ((lower & 1) != 0)));
}

// The index in a page's pixels of the pixel nearest to (x, y), or -1 when that is off the page.
inline int nearestPixelIndex(double x, double y) {
    // Outside these bounds (or undefined) no rounding lands on the page.
    if (!(x > -1 && x < kPageWidth_px && y > -1 && y < kPageHeight_px)) return -1;
    const std::int64_t px = nearestInteger(x);
    const std::int64_t py = nearestInteger(y);
    if (px < 0 || px >= kPageWidth_px || py < 0 || py >= kPageHeight_px) return -1;
    return static_cast<int>(py * kPageWidth_px + px);
}

// Plots the pixel nearest to (x, y) when it lies on the page.
void plotNearest(Page& page, double x, double y, Attribute colour) {
    if (const int index = nearestPixelIndex(x, y); index >= 0) {
        page.pixels[static_cast<std::size_t>(index)] = colour;
    }
}

// Pixels x0..x1 of row y (rounded pixel coordinates, in any order), clipped.
void horizontalSpan(Page& page, double y, double x0, double x1, Attribute colour) {
    if (std::isnan(y) || std::isnan(x0) || std::isnan(x1) || y < 0 || y >= kPageHeight_px) return;
    if (x0 > x1) std::swap(x0, x1);
    x0 = std::max(x0, 0.0);
    x1 = std::min(x1, kPageWidth_px - 1.0);
    if (x0 > x1) return;
    auto row = page.pixels.begin() + static_cast<int>(y) * kPageWidth_px;
    std::fill(row + static_cast<int>(x0), row + static_cast<int>(x1) + 1, colour);
}

void verticalSpan(Page& page, double x, double y0, double y1, Attribute colour) {
    if (std::isnan(x) || std::isnan(y0) || std::isnan(y1) || x < 0 || x >= kPageWidth_px) return;
    if (y0 > y1) std::swap(y0, y1);
    y0 = std::max(y0, 0.0);
    y1 = std::min(y1, kPageHeight_px - 1.0);
    if (y0 > y1) return;
    for (int y = static_cast<int>(y0); y <= static_cast<int>(y1); ++y) {
        page.pixels[static_cast<std::size_t>(y) * kPageWidth_px + static_cast<std::size_t>(x)] =
            colour;
    }
}

// floor(a / b) for b > 0.
std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
    const std::int64_t q = a / b;
    return (a % b != 0 && a < 0) ? q - 1 : q;
}

// The pixels nearest to the straight line between two pixels, one per step along the major axis,
// both ends included. Measured from the left (or top) end and halves rounded towards +y (+x), so
// the line is the same in either direction. Only the steps inside the page are taken.
//
// The minor coordinate of step `major` is y1 + floor((2 (major - x1) dy + dx) / (2 dx)). It is
// divided out once at the first step; after that the numerator grows by 2 dy per step, and since
// |dy| <= dx its remainder leaves [0, 2 dx) by at most one multiple of 2 dx per step.
void steppedLine(Page& page, std::int64_t x1, std::int64_t y1, std::int64_t x2, std::int64_t y2,
                 Attribute colour) {
    const bool xMajor = std::abs(x2 - x1) >= std::abs(y2 - y1);
    if (!xMajor) {
        std::swap(x1, y1);
        std::swap(x2, y2);
    }
    if (x1 > x2) {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    const std::int64_t dx = x2 - x1;
    const std::int64_t dy = y2 - y1;
    const std::int64_t limit = xMajor ? kPageWidth_px - 1 : kPageHeight_px - 1;
    const std::int64_t first = std::max<std::int64_t>(x1, 0);
    const std::int64_t last = std::min<std::int64_t>(x2, limit);
    if (first > last) return;
    Attribute* const pixels = page.pixels.data();
    if (dy == 0) {
        if (xMajor) {
            if (y1 < 0 || y1 >= kPageHeight_px) return;
            std::fill(pixels + y1 * kPageWidth_px + first, pixels + y1 * kPageWidth_px + last + 1,
                      colour);
        } else {
            if (y1 < 0 || y1 >= kPageWidth_px) return;
            for (std::int64_t y = first; y <= last; ++y) pixels[y * kPageWidth_px + y1] = colour;
        }
        return;
    }
    const std::int64_t twoDx = 2 * dx;
    const std::int64_t numerator = 2 * (first - x1) * dy + dx;
    std::int64_t minor = y1 + floorDiv(numerator, twoDx);
    std::int64_t remainder = numerator - (minor - y1) * twoDx;
    const std::int64_t minorLimit = xMajor ? kPageHeight_px : kPageWidth_px;
    for (std::int64_t major = first; major <= last; ++major) {
        if (minor >= 0 && minor < minorLimit) {
            const std::int64_t index =
                xMajor ? minor * kPageWidth_px + major : major * kPageWidth_px + minor;
            pixels[index] = colour;
        }
        remainder += 2 * dy;
        if (remainder >= twoDx) {
            remainder -= twoDx;
            ++minor;
        } else if (remainder < 0) {
            remainder += twoDx;
            --minor;
        }
    }
}

// Cuts the segment to the rectangle [xMin, xMax] x [yMin, yMax]: each end beyond an edge moves
// along the segment onto that edge, the edge coordinate set exactly, so axis-parallel and
// moderately slanted lines stay exact however long. False when no part of it lies inside.
bool clipSegment(double& x1, double& y1, double& x2, double& y2, double xMin, double xMax,
                 double yMin, double yMax) {
    auto clipAxis = [](double& u1, double& v1, double& u2, double& v2, double uMin, double uMax) {
        if (u1 > u2) {
            std::swap(u1, u2);
            std::swap(v1, v2);
        }
        if (u2 < uMin || u1 > uMax) return false;
        const double du = u2 - u1;
        const double dv = v2 - v1;
        if (u1 < uMin) {
            v1 += (uMin - u1) / du * dv;
            u1 = uMin;
        }
        if (u2 > uMax) {
            v2 -= (u2 - uMax) / du * dv;
            u2 = uMax;
        }
        return true;
    };
    if (!clipAxis(x1, y1, x2, y2, xMin, xMax) || !clipAxis(y1, x1, y2, x2, yMin, yMax)) {
        return false;
    }
    // Rounding may leave an end a little outside; a segment that passes the corner by is out.
    for (double* x : {&x1, &x2}) {
        if (!(*x >= xMin - 1 && *x <= xMax + 1)) return false;
        *x = std::clamp(*x, xMin, xMax);
    }
    return true;
}

// A plain line between two rounded pixel positions (doubles, possibly far off the page).
void plainLine(Page& page, double x1, double y1, double x2, double y2, Attribute colour) {
    if (!std::isfinite(x1) || !std::isfinite(y1) || !std::isfinite(x2) || !std::isfinite(y2)) {
        return;
    }
    const double largest = std::max({std::abs(x1), std::abs(y1), std::abs(x2), std::abs(y2)});
    if (largest > kExactLimit) {
        // Far beyond the page only the direction matters; a margin keeps the visible part whole.
        if (!clipSegment(x1, y1, x2, y2, -2, kPageWidth_px + 1, -2, kPageHeight_px + 1)) return;
        x1 = roundHalfEven(x1);
        y1 = roundHalfEven(y1);
        x2 = roundHalfEven(x2);
        y2 = roundHalfEven(y2);
    }
    steppedLine(page, static_cast<std::int64_t>(x1), static_cast<std::int64_t>(y1),
                static_cast<std::int64_t>(x2), static_cast<std::int64_t>(y2), colour);
}

// --- ellipses ---

// An arc as directions on the unit circle of the ellipse's parameter, so that membership is
// decided with cross products instead of an arc tangent per pixel.
struct ArcRange {
    double start_rad = 0;  // 0 .. 2 pi (a little beyond, from single precision)
    double end_rad = 0;
    bool line_to_start = false;
    bool line_to_end = false;
    double start_x = 1, start_y = 0;  // unit directions of start, end and the arc's middle
    double end_x = 1, end_y = 0;
    double middle_x = 1, middle_y = 0;
    bool wide = false;  // longer than half a turn
};

ArcRange arcRange(const Arc& arc) {
    constexpr float kLimit = static_cast<float>(kTwoPi);
    for (const float angle : {arc.start_rad, arc.end_rad}) {
        if (!(std::abs(angle) <= kLimit)) illegalCall();
    }
    ArcRange range;
    range.start_rad = std::abs(double{arc.start_rad});
    range.end_rad = std::abs(double{arc.end_rad});
    range.line_to_start = arc.start_rad < 0;
    range.line_to_end = arc.end_rad < 0;
    double span = range.end_rad - range.start_rad;
    if (span < 0) span += kTwoPi;
    range.wide = span > std::numbers::pi;
    range.start_x = std::cos(range.start_rad);
    range.start_y = std::sin(range.start_rad);
    range.end_x = std::cos(range.end_rad);
    range.end_y = std::sin(range.end_rad);
    range.middle_x = std::cos(range.start_rad + span / 2);
    range.middle_y = std::sin(range.start_rad + span / 2);
    return range;
}

// Whether the unit direction (u, v) lies on the counter-clockwise arc, ends included.
bool onArc(double u, double v, const ArcRange& r) {
    constexpr double kSlack = 1e-9;  // about as many radians
    auto cross = [](double ax, double ay, double bx, double by) { return ax * by - ay * bx; };
    if (!r.wide) {
        return cross(r.start_x, r.start_y, u, v) >= -kSlack &&
               cross(u, v, r.end_x, r.end_y) >= -kSlack && u * r.middle_x + v * r.middle_y >= 0;
    }
    // Off a wide arc means strictly inside the short arc from end to start.
    return !(cross(r.end_x, r.end_y, u, v) > kSlack && cross(u, v, r.start_x, r.start_y) > kSlack);
}

// Finds the pixels of an ellipse (or arc) outline as indices into a page's pixels; a pixel may be
// found more than once.
class EllipseTracer {
public:
    EllipseTracer(double cx, double cy, EllipseAxes axes, const std::optional<ArcRange>& arc,
                  std::vector<int>& pixels)
        : cx_(cx),
          cy_(cy),
          a_(axes.horizontal_px),
          b_(axes.vertical_px),
          arc_(arc),
          pixels_(pixels) {}

    void trace() {
        const double firstColumn = std::max(std::ceil(cx_ - a_), 0.0);
        const double lastColumn = std::min(std::floor(cx_ + a_), kPageWidth_px - 1.0);
        for (double x = firstColumn; x <= lastColumn; ++x) {
            const double dy = b_ * unitHeight(x - cx_, a_);
            point(x - cx_, dy);
            point(x - cx_, -dy);
        }
        const double firstRow = std::max(std::ceil(cy_ - b_), 0.0);
        const double lastRow = std::min(std::floor(cy_ + b_), kPageHeight_px - 1.0);
        for (double y = firstRow; y <= lastRow; ++y) {
            const double up = cy_ - y;
            const double dx = a_ * unitHeight(up, b_);
            point(dx, up);
            point(-dx, up);
        }
    }

    // The point of the ellipse at parameter angle t, relative to the centre, up positive.
    std::pair<double, double> pointAt(double t) const {
        return {a_ * std::cos(t), b_ * std::sin(t)};
    }

private:
    // sqrt(1 - (d / semiAxis)^2), 1 for a degenerate axis, 0 beyond the axis.
    static double unitHeight(double d, double semiAxis) {
        if (semiAxis == 0) return 1;
        const double ratio = d / semiAxis;
        return std::sqrt(std::max(0.0, 1 - ratio * ratio));
    }

    // Takes the curve point (dx, up) relative to the centre, up positive, if it is on the arc.
    void point(double dx, double up) {
        if (arc_) {
            double u = dx;
            double v = up;
            if (a_ > 0 && b_ > 0) {
                u /= a_;
                v /= b_;
            } else if (const double length = std::hypot(dx, up); length > 0) {
                u /= length;
                v /= length;
            } else {
                u = 1;
            }
            if (!onArc(u, v, *arc_)) return;
        }
        if (const int index = nearestPixelIndex(cx_ + dx, cy_ - up); index >= 0) {
            pixels_.push_back(index);
        }
    }

    double cx_;
    double cy_;
    double a_;
    double b_;
    std::optional<ArcRange> arc_;
    std::vector<int>& pixels_;
};

// The last closed outline traced on this thread: a spot is outlined twice in a row, in two
// colours, with the same centre and axes.
struct TracedOutline {
    double cx = 0;
    double cy = 0;
    EllipseAxes axes;
    bool valid = false;
    std::vector<int> pixels;

    bool holds(double x, double y, const EllipseAxes& a) const {
        return valid && cx == x && cy == y && axes.horizontal_px == a.horizontal_px &&
               axes.vertical_px == a.vertical_px;
    }
};

// --- flood fill ---

// Per-thread scratch for region walks. A pixel counts as visited when its stamp equals the
// current walk's generation, so a walk starts without clearing the mask (except once every 255
// walks), whichever page it walks.
struct WalkScratch {
    // Row `y`, columns left..right, may hold unvisited pixels of the region; they are reached from
    // row y - direction, whose pixels in that range are all visited.
    struct Candidate {
        int y;
        int left;
        int right;
        int direction;
    };
    std::vector<std::uint8_t> stamps = std::vector<std::uint8_t>(kPageWidth_px * kPageHeight_px, 0);
    std::uint8_t generation = 0;
    std::vector<Candidate> candidates;

    std::uint8_t nextGeneration() {
        if (++generation == 0) {
            std::fill(stamps.begin(), stamps.end(), std::uint8_t{0});
            generation = 1;
        }
        return generation;
    }
};

// How a walk tells the pixels it has reported: by stamps in the scratch mask, or, when every run
// reported is at once painted in the border attribute, by that attribute alone.
enum class Visited { Stamped, PaintedAsBorder };

// The last column of the run of open pixels (neither `border` nor, when stamped, `visited`) that
// starts at the open column `from` of one row. Runs are long, so it tests eight columns at a time.
template <Visited kVisited>
int lastOpenRightOf(const Attribute* row, const std::uint8_t* stamps, int from, Attribute border,
                    std::uint8_t visited) {
    constexpr std::uint64_t kOnes = 0x0101010101010101;
    constexpr std::uint64_t kHighs = 0x8080808080808080;
    auto hasZeroByte = [](std::uint64_t v) { return ((v - kOnes) & ~v & kHighs) != 0; };
    constexpr bool kStamped = kVisited == Visited::Stamped;
    const std::uint64_t borders = kOnes * border;
    const std::uint64_t stampsVisited = kOnes * visited;
    int x = from + 1;
    while (x + 8 <= kPageWidth_px) {
        std::uint64_t pixelWord = 0;
        std::memcpy(&pixelWord, row + x, 8);
        if (hasZeroByte(pixelWord ^ borders)) break;
        if constexpr (kStamped) {
            std::uint64_t stampWord = 0;
            std::memcpy(&stampWord, stamps + x, 8);
            if (hasZeroByte(stampWord ^ stampsVisited)) break;
        }
        x += 8;
    }
    while (x < kPageWidth_px && row[x] != border && (!kStamped || stamps[x] != visited)) ++x;
    return x - 1;
}

// Calls `span(y, x0, x1)` once for every maximal run of pixels in one row of the region that is
// 4-connected to the on-page start (x, y) through pixels whose attribute is not `border`. The
// start must not be a border pixel. `span` may repaint the run it is given: the walk never
// reads a pixel again once it has reported it, except with Visited::PaintedAsBorder, where
// `span` must paint the run in `border` and the walk reads that back.
//
// A scanline walk: each run found on a row sends the row beyond it on as a candidate in the same
// direction, and sends back only the parts of the run that stick out past the range it was found
// in (the rest of the row it came from is visited already).
template <Visited kVisited, typename SpanFn>
void walkRegion(const Page& page, int x, int y, Attribute border, SpanFn&& span) {
    constexpr bool kStamped = kVisited == Visited::Stamped;
    thread_local WalkScratch scratch;
    const std::uint8_t visited = kStamped ? scratch.nextGeneration() : 0;
    const Attribute* const pixels = page.pixels.data();
    std::uint8_t* const stamps = scratch.stamps.data();
    auto open = [=](int index) {
        return pixels[index] != border && (!kStamped || stamps[index] != visited);
    };
    auto& candidates = scratch.candidates;
    candidates.clear();

    // The run through column `from` of row `y`, which is open; `left` extends it leftwards.
    auto takeRun = [&](int row, int from, bool extendLeft, int& left, int& right) {
        const int base = row * kPageWidth_px;
        left = from;
        if (extendLeft) {
            while (left > 0 && open(base + left - 1)) --left;
        }
        right = lastOpenRightOf<kVisited>(pixels + base, stamps + base, from, border, visited);
        if constexpr (kStamped) std::fill(stamps + base + left, stamps + base + right + 1, visited);
        span(row, left, right);
    };

    int left = 0;
    int right = 0;
    takeRun(y, x, true, left, right);
    candidates.push_back({y - 1, left, right, -1});
    candidates.push_back({y + 1, left, right, +1});
    while (!candidates.empty()) {
        const WalkScratch::Candidate c = candidates.back();
        candidates.pop_back();
        if (c.y < 0 || c.y >= kPageHeight_px) continue;
        const int base = c.y * kPageWidth_px;
        for (int i = c.left; i <= c.right; ++i) {
            if (!open(base + i)) continue;
            takeRun(c.y, i, i == c.left, left, right);
            candidates.push_back({c.y + c.direction, left, right, c.direction});
            if (left < c.left)
                candidates.push_back({c.y - c.direction, left, c.left - 1, -c.direction});
            if (right > c.right) {
                candidates.push_back({c.y - c.direction, c.right + 1, right, -c.direction});
            }
            i = right + 1;
        }
    }
}

}  // namespace

double roundHalfEven(double value) {
    const double lower = std::floor(value);
    const double fraction = value - lower;
    if (fraction > 0.5) return lower + 1;
    if (fraction < 0.5) return lower;
    return std::fmod(lower, 2.0) == 0 ? lower : lower + 1;
}

void drawLine(Page& page, float x1, float y1, float x2, float y2, Attribute colour, LineMode mode) {
    if (std::isnan(x1) || std::isnan(y1) || std::isnan(x2) || std::isnan(y2)) return;
    const double left = roundHalfEven(x1);
    const double top = roundHalfEven(y1);
    const double right = roundHalfEven(x2);
    const double bottom = roundHalfEven(y2);
    switch (mode) {
        case LineMode::Plain:
            plainLine(page, left, top, right, bottom, colour);
            break;
        case LineMode::Box:
            horizontalSpan(page, top, left, right, colour);
            horizontalSpan(page, bottom, left, right, colour);
            verticalSpan(page, left, top, bottom, colour);
            verticalSpan(page, right, top, bottom, colour);
            break;
        case LineMode::FilledBox: {
            if (std::isnan(top) || std::isnan(bottom)) return;
            const double first = std::max(std::min(top, bottom), 0.0);
            const double last = std::min(std::max(top, bottom), kPageHeight_px - 1.0);
            for (double y = first; y <= last; ++y) horizontalSpan(page, y, left, right, colour);
            break;
        }
    }
}

EllipseAxes ellipseAxes(float radius, float aspect) {
    const double r = roundHalfEven(radius);
    if (!(r >= 0) || !(aspect >= 0)) illegalCall();
    if (aspect < 1) return {r, r * roundHalfEven(double{aspect} * 256) / 256};
    return {r * roundHalfEven(256 / double{aspect}) / 256, r};
}

void drawCircle(Page& page, float cx, float cy, float radius, Attribute colour,
                std::optional<Arc> arc, float aspect) {
    const EllipseAxes axes = ellipseAxes(radius, aspect);
    const std::optional<ArcRange> range =
        arc ? std::optional<ArcRange>(arcRange(*arc)) : std::nullopt;
    const double centreX = roundHalfEven(cx);
    const double centreY = roundHalfEven(cy);
    if (!std::isfinite(centreX) || !std::isfinite(centreY) || !std::isfinite(axes.horizontal_px) ||
        !std::isfinite(axes.vertical_px)) {
        return;
    }
    auto paint = [&page, colour](const std::vector<int>& pixels) {
        Attribute* const out = page.pixels.data();
        for (const int index : pixels) out[index] = colour;
    };
    if (!range) {
        thread_local TracedOutline last;
        if (!last.holds(centreX, centreY, axes)) {
            last.pixels.clear();
            EllipseTracer(centreX, centreY, axes, std::nullopt, last.pixels).trace();
            last.cx = centreX;
            last.cy = centreY;
            last.axes = axes;
            last.valid = true;
        }
        paint(last.pixels);
        return;
    }
    thread_local std::vector<int> arcPixels;
    arcPixels.clear();
    EllipseTracer tracer(centreX, centreY, axes, range, arcPixels);
    tracer.trace();
    paint(arcPixels);
    for (const auto& [angle, radiusLine] : {std::pair{range->start_rad, range->line_to_start},
                                            std::pair{range->end_rad, range->line_to_end}}) {
        const auto [dx, up] = tracer.pointAt(angle);
        const double x = roundHalfEven(centreX + dx);
        const double y = roundHalfEven(centreY - up);
        plotNearest(page, x, y, colour);
        if (radiusLine) plainLine(page, centreX, centreY, x, y, colour);
    }
}

void floodFill(Page& page, float x, float y, Attribute paint, Attribute border) {
    const double startX = roundHalfEven(x);
    const double startY = roundHalfEven(y);
    if (!onPage(startX, startY)) return;
    const int sx = static_cast<int>(startX);
    const int sy = static_cast<int>(startY);
    if (page.at(sx, sy) == border) return;
    Attribute* pixels = page.pixels.data();
    auto paintRun = [pixels, paint](int row, int left, int right) {
        std::fill(pixels + row * kPageWidth_px + left, pixels + row * kPageWidth_px + right + 1,
                  paint);
    };
    if (paint == border) {
        walkRegion<Visited::PaintedAsBorder>(page, sx, sy, border, paintRun);
    } else {
        walkRegion<Visited::Stamped>(page, sx, sy, border, paintRun);
    }
}

}  // namespace velorin
