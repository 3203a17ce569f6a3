#pragma once
// Console fonts (PSF 1 or 2 with a Unicode table, gzip'd or not) to CP437 glyph sets, for the
// build step that compiles the glyphs in. A PSF file holds glyphs in its own order and a Unicode
// table that names the code points each glyph stands for; loading builds the inverse (code point
// -> glyph) and then picks, for each of the 256 CP437 codes, the glyph of its code point. Code 0
// is always blank. Any other code the font has no glyph for gets the font's "?" (blank if even
// that is missing).

#include <filesystem>

#include "ega/Font.h"

namespace velorin {

// Throws FatalError when the file cannot be read as such a font.
Font loadPsfFont(const std::filesystem::path& path);

}  // namespace velorin
