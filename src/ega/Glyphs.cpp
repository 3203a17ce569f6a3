// The compiled-in fonts and painting a text cell with them.

#include <algorithm>
#include <array>
#include <cassert>
#include <cstring>

#include "ega/BuiltinGlyphs.h"
#include "ega/Font.h"

namespace velorin {

// Each font is built at the first request for its height and kept until the program ends, so
// callers may hold the reference. With assertions compiled out, any height other than 8 gets the
// 14-row font.
const Font& fontForCellHeight(int cell_height_px) {
    assert(cell_height_px == 8 || cell_height_px == 14);
    if (cell_height_px == 8) {
        static const Font font8 = Font::fromGlyphs(8, kBuiltinGlyphs8);
        return font8;
    }
    static const Font font14 = Font::fromGlyphs(14, kBuiltinGlyphs14);
    return font14;
}

void drawGlyph(Page& page, const Font& font, const TextGrid& grid, int row, int column,
               std::uint8_t cp437, Attribute colour) {
    // The 1LL carries the arithmetic out in 64 bits, so a row or column far off the page cannot
    // overflow before it is clipped. Row 2, column 3 of the 8 x 14 grid starts at pixel (16, 14).
    const long long left = (column - 1LL) * grid.cell_width_px;
    const long long top = (row - 1LL) * grid.cell_height_px;
    const long long firstX = std::max(left, 0LL);
    const long long lastX = std::min(left + grid.cell_width_px, 0LL + kPageWidth_px);
    const long long firstY = std::max(top, 0LL);
    const long long lastY = std::min(top + grid.cell_height_px, 0LL + kPageHeight_px);
    if (firstX >= lastX || firstY >= lastY) return;
    // Locals, as every store through the page's bytes could otherwise alias them.
    const long long fontHeight = font.height_px();
    Attribute* const pixels = page.pixels.data();
    // Only the columns must be whole for this path; a cell cut at the top or bottom is handled by
    // the range of y, with dy then starting above 0.
    if (grid.cell_width_px == 8 && firstX == left && lastX == left + 8) {
        const std::uint64_t* const rows = font.inkRows(cp437);
        // The product puts the colour into each of the eight bytes, 4 becoming 0x0404040404040404.
        // Masked with a row's 0xFF and 0 bytes, it leaves the colour on ink and attribute 0
        // elsewhere.
        const std::uint64_t ink = 0x0101010101010101 * colour;
        for (long long y = firstY; y < lastY; ++y) {
            const long long dy = y - top;
            const std::uint64_t row = dy < fontHeight ? rows[dy] & ink : 0;
            std::memcpy(pixels + y * kPageWidth_px + left, &row, 8);
        }
        return;
    }
    const std::uint8_t* const rows = font.glyph(cp437);
    for (long long y = firstY; y < lastY; ++y) {
        const long long dy = y - top;
        const std::uint8_t bits = dy < fontHeight ? rows[dy] : 0;
        for (long long x = firstX; x < lastX; ++x) {
            const long long dx = x - left;
            // Glyphs are eight pixels wide, so further columns of a wider cell become attribute 0.
            pixels[y * kPageWidth_px + x] =
                dx < 8 && (bits & (0x80 >> dx)) != 0 ? colour : Attribute{0};
        }
    }
}

void drawGlyphs(Page& page, const Font& font, const TextGrid& grid, int row, int column,
                std::string_view cp437, Attribute colour) {
    const auto count = static_cast<long long>(cp437.size());
    const long long left = (column - 1LL) * grid.cell_width_px;
    const long long top = (row - 1LL) * grid.cell_height_px;
    // A run that passes has at most 640 / 8 = 80 characters, which is what bounds the array below.
    // Three characters from column 78 span pixels 616 to 640 and pass; four do not.
    const bool onPage = grid.cell_width_px == 8 && left >= 0 && top >= 0 &&
                        left + 8 * count <= kPageWidth_px &&
                        top + grid.cell_height_px <= kPageHeight_px;
    if (!onPage) {
        // Each cell is clipped by itself, so the part of the run that lies on the page still
        // appears.
        for (long long i = 0; i < count; ++i) {
            drawGlyph(page, font, grid, row, column + static_cast<int>(i),
                      static_cast<std::uint8_t>(cp437[i]), colour);
        }
        return;
    }
    // Row by row, so that the stores run along the page's memory.
    std::array<const std::uint64_t*, kPageWidth_px / 8> glyphs;  // the run fits on a row
    for (long long i = 0; i < count; ++i) {
        glyphs[static_cast<std::size_t>(i)] = font.inkRows(static_cast<std::uint8_t>(cp437[i]));
    }
    const std::uint64_t ink = 0x0101010101010101 * colour;
    const long long fontHeight = font.height_px();
    Attribute* out = page.pixels.data() + top * kPageWidth_px + left;
    for (long long dy = 0; dy < grid.cell_height_px; ++dy, out += kPageWidth_px) {
        // A cell taller than the font is blanked below the glyph: with 8-row glyphs in 14-row
        // cells, rows 8 to 13 are cleared.
        if (dy >= fontHeight) {
            std::fill(out, out + 8 * count, Attribute{0});
            continue;
        }
        for (long long i = 0; i < count; ++i) {
            const std::uint64_t pixels = glyphs[static_cast<std::size_t>(i)][dy] & ink;
            std::memcpy(out + 8 * i, &pixels, 8);
        }
    }
}

void drawGlyph(Page& page, const TextGrid& grid, int row, int column, std::uint8_t cp437,
               Attribute colour) {
    drawGlyph(page, fontForCellHeight(grid.cell_height_px), grid, row, column, cp437, colour);
}

}  // namespace velorin
