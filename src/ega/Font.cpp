// CP437 glyph sets and painting text cells with them. The glyph sets are built from console
// fonts at build time (tools/glyphs) and compiled in (BuiltinGlyphs.h).

#include "ega/Font.h"

#include <bit>
#include <cassert>

namespace velorin {

namespace {

// For each glyph row byte, the eight pixels it stands for as bytes in page order: 0xFF for ink
// (the most significant bit is the leftmost pixel), 0 for the rest.
constexpr std::array<std::uint64_t, 256> kInkBytes = [] {
    std::array<std::uint64_t, 256> table{};
    for (int bits = 0; bits < 256; ++bits) {
        std::uint64_t word = 0;
        for (int dx = 0; dx < 8; ++dx) {
            if ((bits & (0x80 >> dx)) == 0) continue;
            const int byteInWord = std::endian::native == std::endian::little ? dx : 7 - dx;
            word |= std::uint64_t{0xFF} << (8 * byteInWord);
        }
        table[bits] = word;
    }
    return table;
}();

}  // namespace

Font Font::fromGlyphs(int height_px, std::span<const std::uint8_t> glyphs) {
    assert(height_px > 0 && glyphs.size() == 256 * static_cast<std::size_t>(height_px));
    Font font;
    font.height_px_ = height_px;
    font.glyphs_.assign(glyphs.begin(), glyphs.end());
    font.deriveInkRows();
    return font;
}

void Font::deriveInkRows() {
    inkRows_.clear();
    inkRows_.reserve(glyphs_.size());
    for (const std::uint8_t bits : glyphs_) inkRows_.push_back(kInkBytes[bits]);
}

const std::uint8_t* Font::glyph(std::uint8_t cp437) const {
    return glyphs_.data() + std::size_t{cp437} * static_cast<std::size_t>(height_px_);
}

}  // namespace velorin
