// The primitives against plain per-pixel references kept here: one division per line pixel, an
// ellipse plotted point by point as it is sampled (no outline kept for the next call), a flood
// fill that visits one pixel at a time, and glyphs painted bit by bit. Many random cases from fixed
// seeds, most of them reaching over the page's edges.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "ega/Draw.h"
#include "ega/Font.h"
#include "ega/Page.h"

namespace velorin {
namespace {

// Where two pages first differ, for the failure message.
::testing::AssertionResult samePixels(const Page& expected, const Page& actual) {
    for (int y = 0; y < kPageHeight_px; ++y) {
        for (int x = 0; x < kPageWidth_px; ++x) {
            if (expected.at(x, y) != actual.at(x, y)) {
                return ::testing::AssertionFailure()
                       << "first difference at x " << x << ", y " << y << ": expected "
                       << int{expected.at(x, y)} << ", found " << int{actual.at(x, y)};
            }
        }
    }
    return ::testing::AssertionSuccess();
}

// Random values from a fixed seed, mapped by hand so that every library gives the same cases.
class Cases {
public:
    explicit Cases(std::uint32_t seed) : random_(seed) {}
    int between(int low, int high) {  // both included
        return low + static_cast<int>(random_() % static_cast<std::uint32_t>(high - low + 1));
    }
    bool chance(int percent) { return between(1, 100) <= percent; }
    // A coordinate on whole or half pixels, so that the rounding of halves is taken often.
    float coordinate(int low, int high) { return between(2 * low, 2 * high) / 2.0f; }

private:
    std::mt19937 random_;
};

// --- lines ---

std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
    const std::int64_t q = a / b;
    return (a % b != 0 && a < 0) ? q - 1 : q;
}

// The pixel nearest to the line for each step along the major axis, halves towards +minor,
// measured from the left (top) end.
void referenceLine(Page& page, std::int64_t x1, std::int64_t y1, std::int64_t x2, std::int64_t y2,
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
    for (std::int64_t major = x1; major <= x2; ++major) {
        const std::int64_t minor = dx == 0 ? y1 : y1 + floorDiv(2 * (major - x1) * dy + dx, 2 * dx);
        const std::int64_t x = xMajor ? major : minor;
        const std::int64_t y = xMajor ? minor : major;
        if (x >= 0 && x < kPageWidth_px && y >= 0 && y < kPageHeight_px) {
            page.set(static_cast<int>(x), static_cast<int>(y), colour);
        }
    }
}

TEST(PrimitivesAgainstReference, PlainLines) {
    Cases cases(1994);
    auto expected = std::make_unique<Page>();
    auto actual = std::make_unique<Page>();
    for (int n = 0; n < 3000; ++n) {
        // Mostly near the page, some far beyond it (long clipped lines), some axis-parallel.
        const int reach = cases.chance(20) ? 3000 : 60;
        float x1 = cases.coordinate(-reach, kPageWidth_px + reach);
        float y1 = cases.coordinate(-reach, kPageHeight_px + reach);
        float x2 = cases.coordinate(-reach, kPageWidth_px + reach);
        float y2 = cases.coordinate(-reach, kPageHeight_px + reach);
        if (cases.chance(15)) y2 = y1;
        if (cases.chance(15)) x2 = x1;
        if (cases.chance(3)) {
            x2 = x1;
            y2 = y1;
        }
        const auto colour = static_cast<Attribute>(cases.between(1, 15));
        drawLine(*actual, x1, y1, x2, y2, colour, LineMode::Plain);
        referenceLine(*expected, static_cast<std::int64_t>(roundHalfEven(x1)),
                      static_cast<std::int64_t>(roundHalfEven(y1)),
                      static_cast<std::int64_t>(roundHalfEven(x2)),
                      static_cast<std::int64_t>(roundHalfEven(y2)), colour);
        ASSERT_TRUE(samePixels(*expected, *actual))
            << "line " << n << ": (" << x1 << ", " << y1 << ")-(" << x2 << ", " << y2 << ")";
    }
}

// --- ellipses ---

double unitHeight(double d, double semiAxis) {
    if (semiAxis == 0) return 1;
    const double ratio = d / semiAxis;
    return std::sqrt(std::max(0.0, 1 - ratio * ratio));
}

void plotNearest(Page& page, double x, double y, Attribute colour) {
    const double px = roundHalfEven(x);
    const double py = roundHalfEven(y);
    if (px >= 0 && px < kPageWidth_px && py >= 0 && py < kPageHeight_px) {
        page.set(static_cast<int>(px), static_cast<int>(py), colour);
    }
}

// The upper and lower curve point of every column the ellipse spans on the page, and the left
// and right one of every row.
void referenceEllipse(Page& page, float cx, float cy, float radius, float aspect,
                      Attribute colour) {
    const EllipseAxes axes = ellipseAxes(radius, aspect);
    const double x0 = roundHalfEven(cx);
    const double y0 = roundHalfEven(cy);
    const double a = axes.horizontal_px;
    const double b = axes.vertical_px;
    if (!std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(a) || !std::isfinite(b)) return;
    for (double x = std::max(std::ceil(x0 - a), 0.0);
         x <= std::min(std::floor(x0 + a), kPageWidth_px - 1.0); ++x) {
        const double dy = b * unitHeight(x - x0, a);
        plotNearest(page, x0 + (x - x0), y0 - dy, colour);
        plotNearest(page, x0 + (x - x0), y0 + dy, colour);
    }
    for (double y = std::max(std::ceil(y0 - b), 0.0);
         y <= std::min(std::floor(y0 + b), kPageHeight_px - 1.0); ++y) {
        const double up = y0 - y;
        const double dx = a * unitHeight(up, b);
        plotNearest(page, x0 + dx, y0 - up, colour);
        plotNearest(page, x0 - dx, y0 - up, colour);
    }
}

TEST(PrimitivesAgainstReference, ClosedEllipses) {
    Cases cases(1610);
    const float aspects[] = {kDefaultAspect, 0.4f, 0.55f, 0.5f, 1, 0, 1e-3f, 2.5f, 40};
    auto expected = std::make_unique<Page>();
    auto actual = std::make_unique<Page>();
    float cx = 0;
    float cy = 0;
    float radius = 0;
    float aspect = 1;
    for (int n = 0; n < 1500; ++n) {
        // Now and then the same ellipse again (as a spot's second outline), or one whose radius
        // differs by less than the rounding; now and then one centred far beyond the page.
        if (!cases.chance(15)) {
            const bool far = cases.chance(5);
            cx = far ? 1e9f + cases.coordinate(0, 100) : cases.coordinate(-300, 940);
            cy = cases.coordinate(-300, 650);
            radius = far ? 1e9f : cases.coordinate(0, cases.chance(70) ? 60 : 500);
            aspect = cases.chance(30) ? cases.between(1, 3000) / 1000.0f
                                      : aspects[cases.between(0, std::size(aspects) - 1)];
        } else if (cases.chance(50)) {
            radius += 0.25f;
        }
        const auto colour = static_cast<Attribute>(cases.between(1, 15));
        drawCircle(*actual, cx, cy, radius, colour, std::nullopt, aspect);
        referenceEllipse(*expected, cx, cy, radius, aspect, colour);
        ASSERT_TRUE(samePixels(*expected, *actual))
            << "ellipse " << n << ": centre (" << cx << ", " << cy << "), radius " << radius
            << ", aspect " << aspect;
    }
}

// --- flood fills ---

void referenceFill(Page& page, float x, float y, Attribute paint, Attribute border) {
    const double sx = roundHalfEven(x);
    const double sy = roundHalfEven(y);
    if (!(sx >= 0 && sx < kPageWidth_px && sy >= 0 && sy < kPageHeight_px)) return;
    std::vector<bool> seen(page.pixels.size(), false);
    std::vector<std::pair<int, int>> stack{{static_cast<int>(sx), static_cast<int>(sy)}};
    while (!stack.empty()) {
        const auto [px, py] = stack.back();
        stack.pop_back();
        if (!Page::contains(px, py)) continue;
        const auto index = static_cast<std::size_t>(py * kPageWidth_px + px);
        if (seen[index] || page.pixels[index] == border) continue;
        seen[index] = true;
        stack.insert(stack.end(), {{px + 1, py}, {px - 1, py}, {px, py + 1}, {px, py - 1}});
    }
    for (std::size_t i = 0; i < seen.size(); ++i)
        if (seen[i]) page.pixels[i] = paint;
}

// Scattered pixels of the border colour, about `percent` of them, near the density at which
// the open pixels stop forming one region, so the regions wind and hold islands; the rest of
// random other attributes, the paint colour among them.
void scatter(Page& page, Cases& cases, Attribute border, int percent) {
    for (Attribute& a : page.pixels) {
        a = static_cast<Attribute>(cases.chance(percent) ? border
                                                         : (border + cases.between(1, 15)) % 16);
    }
}

TEST(PrimitivesAgainstReference, FloodFills) {
    Cases cases(2024);
    auto expected = std::make_unique<Page>();
    auto actual = std::make_unique<Page>();
    for (int n = 0; n < 120; ++n) {
        const auto border = static_cast<Attribute>(cases.between(0, 15));
        if (n % 4 == 0) {
            scatter(*actual, cases, border, cases.between(30, 55));
            *expected = *actual;
        }
        // Paint and border the same (the belts and spots) or not (the disk and impact sites).
        const Attribute paint =
            cases.chance(50) ? border : static_cast<Attribute>(cases.between(0, 15));
        const float x = cases.coordinate(-5, kPageWidth_px + 5);
        const float y = cases.coordinate(-5, kPageHeight_px + 5);
        floodFill(*actual, x, y, paint, border);
        referenceFill(*expected, x, y, paint, border);
        ASSERT_TRUE(samePixels(*expected, *actual))
            << "fill " << n << " from (" << x << ", " << y << "), paint " << int{paint}
            << ", border " << int{border};
    }
}

// --- glyphs ---

void referenceGlyph(Page& page, const TextGrid& grid, int row, int column, std::uint8_t code,
                    Attribute colour) {
    const Font& font = fontForCellHeight(grid.cell_height_px);
    const std::uint8_t* rows = font.glyph(code);
    for (int dy = 0; dy < grid.cell_height_px; ++dy) {
        for (int dx = 0; dx < grid.cell_width_px; ++dx) {
            const bool ink = dy < font.height_px() && dx < 8 && (rows[dy] & (0x80 >> dx)) != 0;
            page.set((column - 1) * grid.cell_width_px + dx, (row - 1) * grid.cell_height_px + dy,
                     ink ? colour : Attribute{0});
        }
    }
}

TEST(PrimitivesAgainstReference, GlyphsAndRunsOfThem) {
    Cases cases(437);
    auto expected = std::make_unique<Page>();
    for (Attribute& a : expected->pixels) a = static_cast<Attribute>(cases.between(0, 15));
    auto actual = std::make_unique<Page>(*expected);
    for (int n = 0; n < 4000; ++n) {
        const TextGrid& grid = cases.chance(50) ? kGrid43Rows : kGrid25Rows;
        const int row = cases.between(-1, grid.rows + 2);
        const int column = cases.between(-3, grid.columns + 2);
        const auto colour = static_cast<Attribute>(cases.between(0, 15));
        std::string run(static_cast<std::size_t>(cases.between(1, 12)), ' ');
        for (char& c : run) c = static_cast<char>(cases.between(0, 255));
        const Font& font = fontForCellHeight(grid.cell_height_px);
        if (run.size() == 1 && cases.chance(50)) {
            drawGlyph(*actual, grid, row, column, static_cast<std::uint8_t>(run[0]), colour);
        } else {
            drawGlyphs(*actual, font, grid, row, column, run, colour);
        }
        for (std::size_t i = 0; i < run.size(); ++i) {
            referenceGlyph(*expected, grid, row, column + static_cast<int>(i),
                           static_cast<std::uint8_t>(run[i]), colour);
        }
        ASSERT_TRUE(samePixels(*expected, *actual))
            << "glyphs " << n << " at row " << row << ", column " << column << " of the "
            << grid.rows << "-row grid, " << run.size() << " of them";
    }
}

}  // namespace
}  // namespace velorin
