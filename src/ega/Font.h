#pragma once
// Code page 437 glyphs at 8 x 8 and 8 x 14. The build reads them from two console fonts
// (tools/glyphs/PsfFont.h) and compiles them in (BuiltinGlyphs.h), so the program needs no font
// file at run time.

#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "ega/Page.h"

namespace velorin {

class Font {
public:
    // A glyph set already in CP437 order: 256 glyphs of `height_px` bytes each.
    static Font fromGlyphs(int height_px, std::span<const std::uint8_t> glyphs);

    int height_px() const { return height_px_; }
    // One byte per glyph row, most significant bit leftmost.
    const std::uint8_t* glyph(std::uint8_t cp437) const;
    // The same rows as eight bytes each in page order, 0xFF for ink and 0 for the rest.
    const std::uint64_t* inkRows(std::uint8_t cp437) const {
        return inkRows_.data() + std::size_t{cp437} * static_cast<std::size_t>(height_px_);
    }

private:
    void deriveInkRows();

    int height_px_ = 0;
    std::vector<std::uint8_t> glyphs_;    // 256 glyphs in CP437 order, height_px_ bytes each
    std::vector<std::uint64_t> inkRows_;  // the same, a word per row
};

// The compiled-in fonts for the two text grids.
const Font& fontForCellHeight(int cell_height_px);

// Paints the cell at (row, column), both from 1: glyph pixels in `colour`, the rest attribute 0.
// Only the part of the cell on the page is painted.
void drawGlyph(Page& page, const Font& font, const TextGrid& grid, int row, int column,
               std::uint8_t cp437, Attribute colour);
// drawGlyph for each of `cp437` in turn, from (row, column) rightwards.
void drawGlyphs(Page& page, const Font& font, const TextGrid& grid, int row, int column,
                std::string_view cp437, Attribute colour);
// The same with the font for the grid's cell height.
void drawGlyph(Page& page, const TextGrid& grid, int row, int column, std::uint8_t cp437,
               Attribute colour);

}  // namespace velorin
