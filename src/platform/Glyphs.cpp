// The compiled-in fonts and painting a text cell with them.

#include <cassert>

#include "platform/BuiltinGlyphs.h"
#include "platform/Font.h"

namespace velorin {

// Each built-in glyph table is wrapped in a Font on the first request for its cell height and kept
// for the rest of the run. Painting a cell fetches that font by the grid's height and writes the
// cell's pixels into the page.
const Font& fontForCellHeight(int cell_height_px) {
    assert(cell_height_px == 8 || cell_height_px == 14);
    if (cell_height_px == 8) {
        static const Font font8 = Font::fromGlyphs(8, kBuiltinGlyphs8);
        return font8;
    }
    static const Font font14 = Font::fromGlyphs(14, kBuiltinGlyphs14);
    return font14;
}

// Row and column count from 1: with 8 x 14 cells, row 2, column 3 starts at x 16, y 14. Pixels
// without ink are set to attribute 0, so the cell's old content is replaced.
void drawGlyph(Page& page, const TextGrid& grid, int row, int column, std::uint8_t cp437,
               Attribute colour) {
    const Font& font = fontForCellHeight(grid.cell_height_px);
    const std::uint8_t* rows = font.glyph(cp437);
    const int left = (column - 1) * grid.cell_width_px;
    const int top = (row - 1) * grid.cell_height_px;
    for (int dy = 0; dy < grid.cell_height_px; ++dy) {
        const std::uint8_t bits = dy < font.height_px() ? rows[dy] : 0;
        for (int dx = 0; dx < grid.cell_width_px; ++dx) {
            const bool ink = dx < 8 && (bits & (0x80 >> dx)) != 0;
            page.set(left + dx, top + dy, ink ? colour : Attribute{0});
        }
    }
}

}  // namespace velorin
