#pragma once
// The glyphs of the two console fonts in CP437 order, as Font::load reads them, one byte per
// glyph row. Defined in a file the build generates (tools/glyph_tables.cpp).

#include <cstdint>

namespace velorin {

extern const std::uint8_t kBuiltinGlyphs8[256 * 8];
extern const std::uint8_t kBuiltinGlyphs14[256 * 14];

}  // namespace velorin
