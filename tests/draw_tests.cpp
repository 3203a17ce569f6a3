// Lines, boxes, ellipse arcs and flood fills on a page: exact pixels on tiny fixtures, the
// closure of the view's half disk and bands, connectivity of outlines, and inputs far off the
// page or undefined.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <numbers>
#include <set>
#include <utility>
#include <vector>

#include "ega/Draw.h"
#include "support/PagePicture.h"
#include "text/FatalError.h"

namespace velorin {
namespace {

using test::boundsOf;
using test::countPixels;
using test::layPicture;
using test::PixelBox;
using test::windowMatches;

// Checks the drawing primitives by calling them on a fresh page and reading the pixels back, by
// picture, count, bounding box or single pixel. Small pictures pin down rounding and corners,
// while large shapes are checked through properties: outlines must be connected and must stop a
// fill. Lines, arcs and fills are then combined in the order the view needs, since a fill relies
// on the borders drawn before it. Extreme and undefined coordinates have to end in a bounded
// amount of work, and illegal circle arguments in a FatalError with nothing drawn.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();
// Finite, unlike kInf, but the distance from -kHuge to kHuge overflows a float.
constexpr float kHuge = std::numeric_limits<float>::max();

std::unique_ptr<Page> blankPage() { return std::make_unique<Page>(); }

// Whether the pixels of attribute `a` form one 8-connected set.
bool eightConnected(const Page& page, Attribute a) {
    std::vector<char> seen(page.pixels.size(), 0);
    std::vector<std::pair<int, int>> stack;
    int total = 0;
    for (int y = 0; y < kPageHeight_px; ++y)
        for (int x = 0; x < kPageWidth_px; ++x)
            if (page.at(x, y) == a) {
                // The first pixel found in row order becomes the single seed of the walk; the rest
                // are just counted.
                if (stack.empty() && total == 0) {
                    stack.push_back({x, y});
                    seen[y * kPageWidth_px + x] = 1;
                }
                ++total;
            }
    int reached = 0;
    while (!stack.empty()) {
        const auto [x, y] = stack.back();
        stack.pop_back();
        ++reached;
        // The offset (0, 0) needs no exception: the pixel itself is already marked as seen.
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                const int nx = x + dx, ny = y + dy;
                if (!Page::contains(nx, ny) || page.at(nx, ny) != a) continue;
                if (seen[ny * kPageWidth_px + nx]) continue;
                // Marking on push, not on pop, puts a pixel on the stack once, so `reached` can be
                // compared with `total`.
                seen[ny * kPageWidth_px + nx] = 1;
                stack.push_back({nx, ny});
            }
    }
    // Pixels the walk could not reach make the counts differ. A page without the attribute gives 0
    // == 0 and counts as connected.
    return reached == total;
}

TEST(RoundHalfEven, HalvesGoToTheEvenNeighbour) {
    // The row for -0.5 accepts negative zero too, because the two zeros compare equal.
    const std::pair<double, double> cases[] = {
        {0.5, 0},   {1.5, 2},       {2.5, 2},        {3.5, 4},     {-0.5, 0},
        {-1.5, -2}, {-2.5, -2},     {2.4999, 2},     {2.5001, 3},  {-2.5001, -3},
        {7, 7},     {1e300, 1e300}, {314.0009, 314}, {21.498, 21}, {618.502, 619}};
    for (const auto& [value, expected] : cases) EXPECT_EQ(roundHalfEven(value), expected) << value;
    // NaN is unequal to itself, so it cannot be a row of the table.
    EXPECT_TRUE(std::isnan(roundHalfEven(std::nan(""))));
    EXPECT_EQ(roundHalfEven(-INFINITY), -INFINITY);
}

struct LineCase {
    const char* name;
    float x1, y1, x2, y2;
    LineMode mode;
    const char* picture;  // window at (0, 0)
};

TEST(DrawLine, PixelsOfLinesAndBoxes) {
    // In the shallow line y grows by 0.5 per column: 0, 0.5, 1, 1.5, 2 become rows 0, 1, 1, 2, 2.
    // The ends are rounded before that by another rule, halves to even: 0.5, 1.5 and 3.5 become 0,
    // 2 and 4, which gives five pixels on row 2. The clipped box shows its right and bottom edges
    // alone, as the other two lie off the page.
    const LineCase cases[] = {
        {"shallow, halves towards +y", 0, 0, 4, 2, LineMode::Plain, R"(
            F.....
            .FF...
            ...FF.
            ......)"},
        {"steep", 1, 0, 2, 4, LineMode::Plain, R"(
            .F..
            .F..
            ..F.
            ..F.
            ..F.
            ....)"},
        {"single point", 2, 1, 2, 1, LineMode::Plain, R"(
            ....
            ..F.
            ....)"},
        {"ends rounded, halves to even", 0.5f, 1.5f, 3.5f, 1.5f, LineMode::Plain, R"(
            ......
            ......
            FFFFF.
            ......)"},
        {"box outline", 1, 1, 4, 3, LineMode::Box, R"(
            ......
            .FFFF.
            .F..F.
            .FFFF.
            ......)"},
        {"filled box from the other corners", 4, 3, 1, 1, LineMode::FilledBox, R"(
            ......
            .FFFF.
            .FFFF.
            .FFFF.
            ......)"},
        {"box clipped at the page corner", -3, -2, 2, 1, LineMode::Box, R"(
            ..F.
            FFF.
            ....)"},
    };
    for (const LineCase& c : cases) {
        auto page = blankPage();
        drawLine(*page, c.x1, c.y1, c.x2, c.y2, 15, c.mode);
        EXPECT_TRUE(windowMatches(*page, 0, 0, c.picture)) << c.name;
        // The window covers a corner of the page; equal counts on a page with just the picture
        // rule out stray pixels elsewhere.
        auto expected = blankPage();
        layPicture(*expected, 0, 0, c.picture);
        EXPECT_EQ(countPixels(*page, 15), countPixels(*expected, 15))
            << c.name << ": pixels outside the window";
    }
}

TEST(DrawLine, SameLineInEitherDirection) {
    // The first line passes through halves at x 1 and 3. If halves were rounded along the drawing
    // direction, the backward line would pick other pixels there.
    const float lines[][4] = {{0, 0, 4, 2}, {3, 1, 10, 6}, {5, 0, 0, 9}, {2, 7, 9, 0}};
    for (const auto& l : lines) {
        auto forward = blankPage();
        auto backward = blankPage();
        drawLine(*forward, l[0], l[1], l[2], l[3], 1, LineMode::Plain);
        drawLine(*backward, l[2], l[3], l[0], l[1], 1, LineMode::Plain);
        EXPECT_EQ(forward->pixels, backward->pixels) << l[0] << "," << l[1] << " " << l[2];
    }
}

TEST(DrawLine, ClippedLinesKeepTheirVisiblePixels) {
    // A line from far off the page draws exactly the on-page part of the same line.
    auto clipped = blankPage();
    auto whole = blankPage();
    // The slope is 60/120, one half, and the line passes through (0, 0), so its visible part has
    // to equal the shorter line below, halves included.
    drawLine(*clipped, -100, -50, 20, 10, 3, LineMode::Plain);
    drawLine(*whole, 0, 0, 20, 10, 3, LineMode::Plain);
    EXPECT_EQ(clipped->pixels, whole->pixels);

    auto right = blankPage();
    drawLine(*right, 600, 340, 700, 360, 3, LineMode::Plain);
    // At x 639 the line is at 340 + 39/5 = 347.8, so row 348; columns 600 to 639 give the 40
    // pixels.
    EXPECT_EQ(right->at(639, 348), 3);
    EXPECT_EQ(countPixels(*right, 3), 40);
}

TEST(DrawLine, HugeAndUndefinedCoordinates) {
    {
        auto page = blankPage();
        drawLine(*page, -1e30f, 100, 1e30f, 100, 5, LineMode::Plain);
        EXPECT_EQ(countPixels(*page, 5), kPageWidth_px);
        EXPECT_EQ(boundsOf(*page, 5), (PixelBox{0, 100, 639, 100}));
    }
    {
        auto page = blankPage();
        drawLine(*page, -1e9f, -1e9f, 1e9f, 1e9f, 5, LineMode::Plain);
        // The diagonal leaves the page at the bottom, so there is one pixel for each of the 350
        // rows.
        EXPECT_EQ(countPixels(*page, 5), kPageHeight_px);
        for (int y = 0; y < kPageHeight_px; ++y) EXPECT_EQ(page->at(y, y), 5) << y;
    }
    {
        // Where the page lies is below the precision of such ends: any one line will do.
        auto page = blankPage();
        drawLine(*page, -kHuge, -kHuge, kHuge, kHuge, 5, LineMode::Plain);
        // A line has one pixel per step of its longer direction, hence at most the page's width.
        EXPECT_LE(countPixels(*page, 5), kPageWidth_px);
    }
    {
        auto page = blankPage();
        drawLine(*page, -kHuge, -kHuge, kHuge, kHuge, 5, LineMode::FilledBox);
        EXPECT_EQ(countPixels(*page, 5), kPageWidth_px * kPageHeight_px);
    }
    {
        auto page = blankPage();
        drawLine(*page, -1e30f, -1e30f, 10, 10, 5, LineMode::Box);
        // Eleven pixels on each of the two edges, with the shared corner (10, 10) counted once:
        // 21.
        EXPECT_EQ(countPixels(*page, 5), 21);  // only the right and bottom edges are on the page
        EXPECT_EQ(boundsOf(*page, 5), (PixelBox{0, 0, 10, 10}));
    }
    struct Undefined {
        float x1, y1, x2, y2;
        int plain, box, filled;  // pixels drawn in each mode
    };
    // A plain line with an infinite or undefined end draws nothing, while a box accepts infinite
    // ends and is clipped. In the third row the top and bottom edges give 640 pixels each and the
    // left edge 9 more on rows 1 to 9; the right edge is never on the page. Filled, rows 0 to 10
    // give 11 * 640. In the fourth row the box has no height, so its edges fall on one row of 640.
    const Undefined cases[] = {
        {kNaN, 0, 10, 10, 0, 0, 0},
        {0, 0, 10, kNaN, 0, 0, 0},
        {0, 0, kInf, 10, 0, 2 * 640 + 9, 11 * 640},  // a box reaching out to the right
        {-kInf, 5, kInf, 5, 0, 640, 640},
        {700, 0, 900, 349, 0, 0, 0},
        {0, -5, 639, -1, 0, 0, 0}};
    for (const Undefined& c : cases) {
        const std::pair<LineMode, int> modes[] = {
            {LineMode::Plain, c.plain}, {LineMode::Box, c.box}, {LineMode::FilledBox, c.filled}};
        for (const auto& [mode, expected] : modes) {
            auto page = blankPage();
            drawLine(*page, c.x1, c.y1, c.x2, c.y2, 5, mode);
            EXPECT_EQ(countPixels(*page, 5), expected)
                << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2 << " mode "
                << static_cast<int>(mode);
        }
    }
}

// Every combination of extreme values: each call must return (soon) without touching memory
// outside the page; the sanitizer build checks the latter.
TEST(DrawPrimitives, ExtremeValuesInEveryCombination) {
    const float values[] = {-kHuge, -1e9f, -0.5f, 0, 319.5f, 639.5f, 1e9f, kHuge, kInf, kNaN};
    auto page = blankPage();
    for (const float x1 : values)
        for (const float y1 : values)
            for (const float x2 : values)
                for (const float y2 : values)
                    for (const LineMode mode :
                         {LineMode::Plain, LineMode::Box, LineMode::FilledBox})
                        drawLine(*page, x1, y1, x2, y2, 1, mode);

    const float centres[] = {-1e9f, 0, 319.5f, 1e9f, kInf, kNaN};
    // Radii and aspects hold no negative or undefined value, because drawCircle throws on those
    // and the loops would end early. Centres may be undefined.
    const float radii[] = {0, 0.5f, 1, 300, 1e9f, kHuge, kInf};
    const float aspects[] = {0, 1e-6f, kDefaultAspect, 1, 1e6f, kInf};
    const std::optional<Arc> arcs[] = {std::nullopt, Arc{0, 3.1415927f}, Arc{-1, -6.2831855f}};
    for (const float cx : centres)
        for (const float cy : centres)
            for (const float radius : radii)
                for (const float aspect : aspects)
                    for (const auto& arc : arcs) drawCircle(*page, cx, cy, radius, 2, arc, aspect);
    for (const float x : values)
        for (const float y : values) floodFill(*page, x, y, 3, 1);
    // The calls draw with 1, 2 and 3 on a page of zeros, so a larger attribute could not have come
    // from them.
    for (const Attribute a : page->pixels) ASSERT_LE(a, 3);
}

TEST(EllipseAxes, RadiusAndAspectRounding) {
    struct Case {
        float radius, aspect;
        double horizontal, vertical;
    };
    // The aspect is rounded to a 256th before it is used: 0.4 * 256 = 102.4 becomes 102, and 48 *
    // 102 / 256 = 19.125. Above 1 the radius is the vertical axis and the reciprocal is rounded
    // instead, so 256/102.5 gives 102/256 for the horizontal one. The radius is rounded to a whole
    // pixel first, and the axes keep their fractions.
    const Case cases[] = {
        {300, kDefaultAspect, 300, 300 * 187.0 / 256},  // 219.140625
        {48, 0.4f, 48, 48 * 102.0 / 256},               // 19.125
        {48, 0.55f, 48, 48 * 141.0 / 256},
        {10, 102.5f / 256, 10, 10 * 102.0 / 256},  // half of a 256th: to even
        {10, 103.5f / 256, 10, 10 * 104.0 / 256},
        {10, 2, 5, 10},  // above 1: radius is the vertical axis
        {10, 256.0f / 102.5f, 10 * 102.0 / 256, 10},
        {10, 1, 10, 10},
        {2.5f, 1, 2, 2},  // radius halves to even
        {3.5f, 1, 4, 4},
        {-0.3f, 1, 0, 0},  // rounds to zero: not negative
        {10, 0, 10, 0},
        {10, kInf, 0, 10},
    };
    for (const Case& c : cases) {
        const EllipseAxes axes = ellipseAxes(c.radius, c.aspect);
        // Exact comparison works because whole numbers of 256ths have exact binary forms.
        EXPECT_EQ(axes.horizontal_px, c.horizontal) << c.radius << " aspect " << c.aspect;
        EXPECT_EQ(axes.vertical_px, c.vertical) << c.radius << " aspect " << c.aspect;
    }
}

TEST(DrawCircle, IllegalArgumentsAreFatal) {
    auto page = blankPage();
    auto expectIllegal = [&](auto call, const char* what) {
        try {
            call();
            // Reached when the call returns normally. An exception of another type is not caught
            // here and fails the test as well.
            ADD_FAILURE() << what << ": no error";
        } catch (const FatalError& e) {
            EXPECT_EQ(e.message(), fatal::kIllegalFunctionCall) << what;
        }
    };
    expectIllegal([&] { drawCircle(*page, 100, 100, -1, 4); }, "negative radius");
    // The sign is judged after rounding: -0.6 becomes -1 and is refused, whereas -0.3 becomes 0
    // and is accepted, as the axes test shows.
    expectIllegal([&] { drawCircle(*page, 100, 100, -0.6f, 4); }, "radius rounding to -1");
    expectIllegal([&] { drawCircle(*page, 100, 100, kNaN, 4); }, "undefined radius");
    expectIllegal([&] { drawCircle(*page, 100, 100, 10, 4, std::nullopt, -0.5f); },
                  "negative aspect");
    expectIllegal([&] { drawCircle(*page, 100, 100, 10, 4, std::nullopt, kNaN); },
                  "undefined aspect");
    expectIllegal([&] { drawCircle(*page, 100, 100, 10, 4, Arc{0, 7}); }, "angle beyond 2 pi");
    expectIllegal([&] { drawCircle(*page, 100, 100, 10, 4, Arc{kNaN, 1}); }, "undefined angle");
    // The arguments have to be checked before the first pixel is set.
    EXPECT_EQ(countPixels(*page, 4), 0);
}

TEST(DrawCircle, SmallCircleFixture) {
    auto page = blankPage();
    // One column from the centre the height is sqrt(8) = 2.83, rounded to 3, which makes the three
    // pixels on top. At three columns the height is 0 and gives row 5 alone; the pixels on rows 4
    // and 6 come from the same calculation made by rows. Without it the sides would have gaps.
    drawCircle(*page, 5, 5, 3, 4, std::nullopt, 1);
    EXPECT_TRUE(windowMatches(*page, 0, 0, R"(
        ..........
        ..........
        ....444...
        ...4...4..
        ..4.....4.
        ..4.....4.
        ..4.....4.
        ...4...4..
        ....444...
        ..........)"));
    EXPECT_EQ(countPixels(*page, 4), 16);
}

TEST(DrawCircle, ExtentsFollowTheRoundedAxes) {
    struct Case {
        float radius, aspect;
        PixelBox bounds;  // centre (320, 175)
    };
    // The centre plus or minus the unrounded axis is what gets rounded: 175 - 73.05 = 101.95 gives
    // row 102 and 175 + 73.05 = 248.05 gives row 248. For aspect 1.25 the reciprocal 0.8 is 204.8
    // 256ths, rounded to 205.
    const Case cases[] = {
        {100, kDefaultAspect, {220, 102, 420, 248}},  // vertical 73.05
        {48, 0.4f, {272, 156, 368, 194}},             // vertical 19.125
        {40, 2, {300, 135, 340, 215}},                // horizontal 20
        {50, 1.25f, {280, 125, 360, 225}},            // horizontal 50 x 205/256 = 40.04
        {0, kDefaultAspect, {320, 175, 320, 175}},    // a single pixel
        {30, 0, {290, 175, 350, 175}},                // flat
    };
    for (const Case& c : cases) {
        auto page = blankPage();
        drawCircle(*page, 320, 175, c.radius, 4, std::nullopt, c.aspect);
        EXPECT_EQ(boundsOf(*page, 4), c.bounds) << c.radius << " aspect " << c.aspect;
    }
}

// Outlines must stop a 4-connected fill: checked on whole ellipses and on arcs.
TEST(DrawCircle, OutlinesAreEightConnectedAndHoldAFill) {
    const float radii[] = {1, 2, 3, 4.5f, 7, 12, 19.6f, 48, 100, 170, 300};
    const float aspects[] = {kDefaultAspect, 0.4f, 0.5f, 0.55f, 0.1f, 1, 1.7f, 3, 9.5f};
    for (const float radius : radii) {
        for (const float aspect : aspects) {
            const EllipseAxes axes = ellipseAxes(radius, aspect);
            // Larger ellipses would be cut by the page edge, and an open outline says nothing
            // about whether a fill is held.
            if (axes.horizontal_px > 315 || axes.vertical_px > 170) continue;
            auto page = blankPage();
            drawCircle(*page, 320, 175, radius, 4, std::nullopt, aspect);
            EXPECT_TRUE(eightConnected(*page, 4)) << radius << " aspect " << aspect;
            // Nothing else on the page has the border attribute, so a fill that escapes reaches
            // the corner (0, 0). Where the ellipse is so flat that its centre is outline, the fill
            // changes nothing.
            floodFill(*page, 320, 175, 7, 4);
            EXPECT_EQ(page->at(0, 0), 0) << "fill leaked: " << radius << " aspect " << aspect;
        }
    }
    // The second arc starts at 5 and ends at 1, so it runs through angle 0; the third is a full
    // turn.
    const Arc arcs[] = {{0.3f, 2.5f}, {5, 1}, {0, 6.2831855f}, {3, 3.2f}};
    for (const Arc& arc : arcs) {
        auto page = blankPage();
        drawCircle(*page, 320, 175, 120, 4, arc);
        EXPECT_TRUE(eightConnected(*page, 4)) << arc.start_rad << ".." << arc.end_rad;
        const EllipseAxes axes = ellipseAxes(120, kDefaultAspect);
        // An end usually falls between whole columns and rows, so its pixel is worked out from the
        // axes. For angle 0.3 that is 320 + 120 * 0.955 = 434.6 and 175 - 87.66 * 0.296 = 149.1,
        // pixel (435, 149). The sine is subtracted because rows count downwards.
        for (const float angle : {arc.start_rad, arc.end_rad}) {
            const int x =
                static_cast<int>(roundHalfEven(320 + axes.horizontal_px * std::cos(angle)));
            const int y = static_cast<int>(roundHalfEven(175 - axes.vertical_px * std::sin(angle)));
            EXPECT_EQ(page->at(x, y), 4) << "end point at angle " << angle;
        }
    }
}

TEST(DrawCircle, ArcsRunCounterClockwiseFromStartToEnd) {
    auto quadrant = blankPage();
    drawCircle(*quadrant, 320, 175, 100, 4, Arc{0, std::numbers::pi_v<float> / 2}, 1);
    EXPECT_EQ(boundsOf(*quadrant, 4), (PixelBox{320, 75, 420, 175}));  // upper right only

    auto wrapping = blankPage();  // from 3/2 pi through 0 to 1/2 pi: the right half
    drawCircle(*wrapping, 320, 175, 100, 4, Arc{4.712389f, 1.5707964f}, 1);
    EXPECT_EQ(boundsOf(*wrapping, 4), (PixelBox{320, 75, 420, 275}));

    auto radiusLine = blankPage();  // a negative start also draws the radius to the start
    // The sign is a flag and the angle is its magnitude, a quarter turn, so the radius runs
    // straight up from (100, 100) to (100, 80). The end angle is positive and gets no radius.
    drawCircle(*radiusLine, 100, 100, 20, 4, Arc{-std::numbers::pi_v<float> / 2, 3.1415927f}, 1);
    for (int y = 80; y <= 100; ++y) EXPECT_EQ(radiusLine->at(100, y), 4) << y;
    EXPECT_EQ(radiusLine->at(90, 100), 0);  // no line to the end point
}

TEST(DrawCircle, WorkIsBoundedByThePage) {
    auto far = blankPage();
    drawCircle(*far, 320, 175, 1e9f, 4);
    drawCircle(*far, 320, 175, kHuge, 4);
    drawCircle(*far, kHuge, -kHuge, 100, 4);
    // An undefined centre is no error, unlike an undefined radius: nothing is drawn and nothing is
    // thrown.
    drawCircle(*far, kNaN, 100, 100, 4);
    drawCircle(*far, 320, 175, kInf, 4);
    EXPECT_EQ(countPixels(*far, 4), 0);

    // Top of a circle of radius 1e6: on the page it is row 175 from edge to edge.
    auto flat = blankPage();
    // 320 columns from the top the circle has dropped by 320 * 320 / 2000000 = 0.05 pixels, which
    // still rounds to row 175.
    drawCircle(*flat, 320, 175 + 1e6f, 1e6f, 4, std::nullopt, 1);
    EXPECT_EQ(countPixels(*flat, 4), kPageWidth_px);
    EXPECT_EQ(boundsOf(*flat, 4), (PixelBox{0, 175, 639, 175}));
}

// The view's half disk: the arc from 0 to pi (single precision), closed by the equator line,
// then the band boundaries with their exact extents and the belt fills.
TEST(DrawCircle, HalfDiskAndBandsOfTheViewClose) {
    auto page = blankPage();
    // The end angle is slightly more than pi, but that lowers the end by far less than half a
    // pixel, so it stays on row 342. The top is at 342 - 219.14 = 122.86, row 123.
    drawCircle(*page, 320, 342, 300, 4, Arc{0, static_cast<float>(3.141593327)});
    EXPECT_EQ(page->at(620, 342), 4);
    EXPECT_EQ(page->at(20, 342), 4);
    EXPECT_EQ(page->at(320, 123), 4);
    EXPECT_EQ(boundsOf(*page, 4), (PixelBox{20, 123, 620, 342}));
    for (int x = 0; x < kPageWidth_px; ++x) ASSERT_EQ(page->at(x, 122), 0) << x;

    struct Boundary {
        int row, left, right, fillSeedRow;  // seed 0: no fill
    };
    // Listed from the equator upwards, and the fills below depend on that order: the seed on row
    // 262 lies between the line at 260, drawn just before its fill, and the line at 314, drawn in
    // the step before.
    const Boundary bands[] = {{314, 21, 619, 0},   {260, 41, 599, 262}, {237, 57, 583, 0},
                              {212, 78, 562, 214}, {200, 92, 548, 0},   {197, 95, 545, 198}};
    // Each boundary line reaches the outline on both sides; at row 314 the outline lies within
    // the line's extent 21..619.
    for (const Boundary& b : bands) {
        // The starting values -1 and 640 make the checks below fail if a side has no outline pixel
        // on the row.
        int leftLimb = -1, rightLimb = kPageWidth_px;  // innermost outline pixels on the row
        for (int x = 0; x < kPageWidth_px; ++x) {
            if (page->at(x, b.row) != 4) continue;
            if (x < 320) leftLimb = std::max(leftLimb, x);
            if (x > 320) rightLimb = std::min(rightLimb, x);
        }
        // A line that stopped short of the innermost outline pixel would leave a gap for the belt
        // fill to pass through.
        EXPECT_LE(b.left, leftLimb) << "row " << b.row;
        EXPECT_GE(b.right, rightLimb) << "row " << b.row;
    }
    {
        const PixelBox row314 = [&] {
            // boundsOf looks at a whole page, so the row is copied to an otherwise empty one.
            Page only;
            std::copy_n(page->pixels.begin() + 314 * kPageWidth_px, kPageWidth_px,
                        only.pixels.begin() + 314 * kPageWidth_px);
            return boundsOf(only, 4);
        }();
        EXPECT_GE(row314.left, 21);
        EXPECT_LE(row314.right, 619);
    }

    // Joins the two ends of the arc at (20, 342) and (620, 342). Without it the grey fill would
    // run out below the disk.
    drawLine(*page, 20, 342, 620, 342, 4, LineMode::Plain);
    floodFill(*page, 320, 335, 7, 4);
    EXPECT_EQ(page->at(320, 335), 7);
    for (int x = 0; x < kPageWidth_px; ++x) ASSERT_EQ(page->at(x, 343), 0) << x;
    EXPECT_EQ(page->at(5, 200), 0);
    EXPECT_EQ(page->at(630, 340), 0);
    EXPECT_EQ(page->at(320, 122), 0);

    for (const Boundary& b : bands) {
        drawLine(*page, b.left, b.row, b.right, b.row, 4, LineMode::Plain);
        // Paint and border are the same attribute here, so the belt fill is stopped by the outline
        // and the band lines and replaces the grey between them. The line of the same step must be
        // drawn first.
        if (b.fillSeedRow) floodFill(*page, 320, b.fillSeedRow, 4, 4);
    }
    // Belts are brown, zones keep their grey, nothing outside the disk was painted.
    const std::pair<int, int> belts[] = {{261, 313}, {213, 236}, {198, 199}};
    // The ranges leave out the boundary rows, such as 314 and 237, which hold the line's
    // attribute.
    const std::pair<int, int> zones[] = {{315, 341}, {238, 259}, {201, 211}, {124, 196}};
    for (const auto& [first, last] : belts)
        for (int y = first; y <= last; ++y) EXPECT_EQ(page->at(320, y), 4) << "belt row " << y;
    for (const auto& [first, last] : zones)
        for (int y = first; y <= last; ++y) EXPECT_EQ(page->at(320, y), 7) << "zone row " << y;
    EXPECT_EQ(page->at(5, 200), 0);
    EXPECT_EQ(page->at(630, 340), 0);
}

TEST(FloodFill, ClosedOutlineHoldsAndAGapLeaks) {
    const char* closed = R"(
        .1111111
        .1.....1
        .1.....1
        .1.....1
        .1111111)";
    auto page = blankPage();
    layPicture(*page, 0, 0, closed);
    floodFill(*page, 3, 2, 2, 1);
    // The window is one column and one row larger than the outline, so a leak beside it would
    // show.
    EXPECT_TRUE(windowMatches(*page, 0, 0, R"(
        .1111111.
        .1222221.
        .1222221.
        .1222221.
        .1111111.
        .........)"));
    EXPECT_EQ(countPixels(*page, 2), 15);

    // A diagonal step in the border does not let a 4-connected fill through.
    auto diagonal = blankPage();
    layPicture(*diagonal, 0, 0, R"(
        ..111.
        .1...1
        1....1
        .1..1.
        ..11..)");
    floodFill(*diagonal, 2, 2, 2, 1);
    // Three, four and two pixels on rows 1 to 3 make nine; a step across a corner would have let
    // the fill out.
    EXPECT_EQ(countPixels(*diagonal, 2), 9);
    EXPECT_EQ(diagonal->at(0, 0), 0);

    auto gap = blankPage();
    layPicture(*gap, 0, 0, R"(
        .1111111
        .1.....1
        .1......
        .1.....1
        .1111111)");
    // The gap is at (7, 2). Once outside, the fill covers the entire page except the border
    // pixels.
    floodFill(*gap, 3, 2, 2, 1);
    EXPECT_EQ(gap->at(600, 300), 2);
    EXPECT_EQ(gap->at(0, 0), 2);
    EXPECT_EQ(countPixels(*gap, 2), kPageWidth_px * kPageHeight_px - countPixels(*gap, 1));
}

TEST(FloodFill, WindingRegionsFillCompletely) {
    // The fill runs down one arm and has to come back up the next, on either side.
    const char* winding = R"(
        111111111
        1.1.....1
        1.1.111.1
        1.1.1.1.1
        1...1...1
        111111111)";
    const char* mirrored = R"(
        111111111
        1.....1.1
        1.111.1.1
        1.1.1.1.1
        1...1...1
        111111111)";
    // The pictures are nine columns wide, so column 1 mirrors to column 7.
    for (const auto& [picture, startX] : {std::pair{winding, 1}, std::pair{mirrored, 7}}) {
        auto page = blankPage();
        layPicture(*page, 0, 0, picture);
        floodFill(*page, static_cast<float>(startX), 1, 2, 1);
        // The open pixels on rows 1 to 4 are 6, 3, 4 and 6, together 19. From column 1 the way
        // goes down, up, across and down again before it climbs to (5, 3), its last pixel.
        EXPECT_EQ(countPixels(*page, 2), 19) << "start x " << startX;
        EXPECT_EQ(page->at(5, 3), 2) << "start x " << startX;
    }
}

TEST(FloodFill, StartOnBorderOrOffPageChangesNothing) {
    auto page = blankPage();
    layPicture(*page, 0, 0, R"(
        1111
        1..1
        1111)");
    const std::vector<Attribute> before = page->pixels;
    floodFill(*page, 0, 0, 2, 1);
    floodFill(*page, -1, 1, 2, 1);
    floodFill(*page, 640, 1, 2, 1);
    floodFill(*page, 1, 350, 2, 1);
    floodFill(*page, kNaN, 1, 2, 1);
    floodFill(*page, 1, -kHuge, 2, 1);
    EXPECT_EQ(page->pixels, before);
    floodFill(*page, 1.5f, 1.5f, 2, 1);  // rounds to (2, 2): on the border
    EXPECT_EQ(page->pixels, before);
    // 1.4 rounds to 1, inside the outline. That this fill works shows that the starting points
    // above, not the picture, kept the others from painting.
    floodFill(*page, 1.4f, 1.4f, 2, 1);
    EXPECT_TRUE(windowMatches(*page, 0, 0, "1111\n1221\n1111"));
}

TEST(FloodFill, PixelsAlreadyInThePaintColour) {
    // paint == border: pixels of that colour inside are border, so the fill stops at them.
    auto same = blankPage();
    layPicture(*same, 0, 0, R"(
        2222222
        2..2..2
        2.232.2
        2..2..2
        2222222)");
    // The fill reaches five pixels on the left. The column of 2s cuts off the right half and also
    // encloses the 3 in the middle.
    floodFill(*same, 1, 1, 2, 2);
    EXPECT_TRUE(windowMatches(*same, 0, 0, R"(
        2222222
        2222..2
        22232.2
        2222..2
        2222222)"));

    // paint != border: the walk passes through pixels that already have the paint colour, and
    // it does so from a start pixel of that colour too.
    const char* walled = R"(
        1111111
        1..2..1
        1.323.1
        1..2..1
        1111111)";
    const char* filled = R"(
        1111111
        1222221
        1222221
        1222221
        1111111)";
    // Column 3 consists of paint-coloured pixels from wall to wall, so the right half can be
    // reached only through them. A walk that took such pixels for already visited would leave it
    // unpainted, and from x 3 would not even start.
    for (const int startX : {1, 3}) {
        auto page = blankPage();
        layPicture(*page, 0, 0, walled);
        floodFill(*page, static_cast<float>(startX), 1, 2, 1);
        EXPECT_TRUE(windowMatches(*page, 0, 0, filled)) << "start x " << startX;
    }
}

TEST(FloodFill, ManyFillsOnTwoPagesInTurn) {
    // More walks than the visited mask has generations, alternating between two pages.
    auto a = blankPage();
    auto b = blankPage();
    const char* ring = "111\n1.1\n111";
    for (int i = 0; i < 600; ++i) {
        Page& page = i % 2 ? *b : *a;
        // The remainders keep the three-pixel ring and the pixel beside it on the page: x + 3 is
        // at most 602 and y + 2 at most 301.
        const int x = (i * 7) % 600;
        const int y = (i * 3) % 300;
        layPicture(page, x, y, ring);
        // The paint runs through 2 to 6 and so never equals the border attribute 1.
        floodFill(page, x + 1, y + 1, static_cast<Attribute>(2 + i % 5), 1);
        ASSERT_EQ(page.at(x + 1, y + 1), 2 + i % 5) << "fill " << i;
        // This pixel lies just outside the ring's right wall and shows that the fill was held.
        ASSERT_EQ(page.at(x + 3, y + 1), 0) << "fill " << i;
    }
}

}  // namespace
}  // namespace velorin
