// Glyph sets from PSF fonts (crafted tiny fonts and the installed console fonts), the CP437 <->
// Unicode mapping, and painting glyph cells.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "PsfFont.h"
#include "ega/Font.h"
#include "support/PagePicture.h"
#include "support/TempDir.h"
#include "text/Cp437.h"
#include "text/FatalError.h"

namespace velorin {
namespace {

using test::TempDir;
using namespace std::string_literals;

void put32(std::string& out, std::uint32_t v) {
    // PSF 2 stores its numbers with the low byte first: 32 becomes 20 00 00 00. The shift binds
    // tighter than the &, so each round takes one byte.
    for (int i = 0; i < 4; ++i) out += static_cast<char>(v >> (8 * i) & 0xFF);
}

// A PSF 2 font of glyphs 8 x 2. `table` holds each glyph's Unicode entries, UTF-8 encoded.
std::string psf2(const std::vector<std::string>& glyphs, const std::vector<std::string>& table,
                 std::uint32_t width = 8) {
    // The magic number and the seven fields after it make 4 + 7 * 4 = 32 bytes, the header size
    // written below. The tests that damage single bytes rely on these offsets.
    std::string out = "\x72\xb5\x4a\x86";
    put32(out, 0);
    put32(out, 32);
    // Flag 1 says that a Unicode table follows the glyphs.
    put32(out, 1);
    put32(out, static_cast<std::uint32_t>(glyphs.size()));
    // First the bytes per glyph, then the height in rows. They are equal because a row of 8 pixels
    // takes one byte.
    put32(out, 2);
    put32(out, 2);
    put32(out, width);
    for (const std::string& g : glyphs) out += g;
    // The byte FF ends the entries of one glyph. It never occurs in UTF-8, so it cannot be taken
    // for part of a character.
    for (const std::string& entries : table) out += entries + "\xFF";
    return out;
}

// Glyphs are 8 pixels wide, one byte per row, so the height is also the number of bytes. The copy
// lets two glyphs be compared by content and not by pointer.
std::vector<std::uint8_t> glyphBytes(const Font& font, std::uint8_t code) {
    const std::uint8_t* g = font.glyph(code);
    return {g, g + font.height_px()};
}

TEST(FontLoad, Psf2GlyphsByCodePoint) {
    TempDir dir;
    // Glyph 2 stands for the degree sign and for the sequence A + U+0301, which is not an "A".
    const std::vector<std::string> table = {"B", "?", "\xC2\xB0\xFE\x41\xCC\x81"};
    // The middle glyph contains a NUL byte and needs the s suffix, or it would be one byte short
    // and shift the glyph after it.
    dir.write("tiny.psf", psf2({"\x81\x01", "\xFF\x00"s, "\x0F\xF0"}, table));
    const Font font = loadPsfFont(dir.path() / "tiny.psf");
    EXPECT_EQ(font.height_px(), 2);
    EXPECT_EQ(glyphBytes(font, 'B'), (std::vector<std::uint8_t>{0x81, 0x01}));
    // Code page 437 has the degree sign at 248, so the glyph is found through its code point
    // U+00B0 and not through its place in the font.
    EXPECT_EQ(glyphBytes(font, 248), (std::vector<std::uint8_t>{0x0F, 0xF0}));
    EXPECT_EQ(glyphBytes(font, 'A'), (std::vector<std::uint8_t>{0xFF, 0x00}));  // missing: "?"
    // Code 0 has no entry in the font either, yet it must be blank and not show the "?" that
    // stands in for other missing characters.
    EXPECT_EQ(glyphBytes(font, 0), (std::vector<std::uint8_t>{0, 0}));
}

TEST(FontLoad, Psf1GlyphsByCodePoint) {
    // 256 glyphs of one row each, glyph i being the byte i; glyph 200 is the smiley, 63 "?".
    std::string bytes = "\x36\x04\x02\x01"s;
    for (int i = 0; i < 256; ++i) bytes += static_cast<char>(i);
    for (int i = 0; i < 256; ++i) {
        // Table entries are 16-bit numbers with the low byte first, and FF FF ends each glyph's
        // list. All other glyphs get an empty list, so their place in the font gives them no
        // character.
        if (i == 'A') bytes += "A\0"s;
        if (i == '?') bytes += "?\0"s;
        if (i == 200) bytes += "\x3A\x26";  // U+263A
        bytes += "\xFF\xFF";
    }
    TempDir dir;
    dir.write("tiny.psf", bytes);
    const Font font = loadPsfFont(dir.path() / "tiny.psf");
    EXPECT_EQ(font.height_px(), 1);
    // Code 1 is the smiley U+263A, which the table assigns to glyph 200. Reading by position would
    // give 1.
    EXPECT_EQ(font.glyph(1)[0], 200);
    EXPECT_EQ(font.glyph('A')[0], 'A');
    EXPECT_EQ(font.glyph('Z')[0], '?');
}

TEST(FontLoad, BadFilesAreFatalAndNameTheFile) {
    TempDir dir;
    try {
        loadPsfFont(dir.path() / "missing.psf.gz");
        // Reached only when the loader returns without throwing; a missing exception would
        // otherwise pass unnoticed.
        ADD_FAILURE() << "no error for a missing font";
    } catch (const FatalError& e) {
        EXPECT_EQ(e.message(), fatal::kFileNotFound);
        EXPECT_NE(e.file().find("missing.psf.gz"), std::string::npos);
    }
    std::string hugeCount = psf2({"\x81\x01"}, {"A"});
    // Byte 16 is the low byte of the count, which becomes 127 glyphs of 2 bytes. That is 254 bytes
    // of glyphs in a file of 36.
    hugeCount[16] = '\x7F';  // glyph count far beyond the file
    std::string longHeader = psf2({"\x81\x01"}, {"A"});
    // Byte 11 is the high byte of the header size, which becomes 0x70000020.
    longHeader[11] = '\x70';  // header size beyond the file
    // Each entry breaks one thing the loader must check before it reads on. "PSF 2 glyphs cut"
    // keeps 33 of 36 bytes, so only one of four glyph bytes is left.
    const std::pair<const char*, std::string> cases[] = {
        {"empty", ""},
        {"not a font", "hello, world\n"},
        {"PSF 1 header only", "\x36\x04\x02\x08"s},
        {"PSF 1 without its glyphs", "\x36\x04\x02\x08"s + std::string(100, '\x55')},
        {"PSF 1 without a table", "\x36\x04\x00\x01"s + std::string(256, '\x55')},
        {"PSF 2 header cut", psf2({"\x81\x01"}, {"A"}).substr(0, 20)},
        {"PSF 2 glyphs cut", psf2({"\x81\x01", "\x01\x02"}, {}).substr(0, 33)},
        {"PSF 2 count beyond the file", hugeCount},
        {"PSF 2 header size beyond the file", longHeader},
        {"PSF 2 nine pixels wide", psf2({"\x81\x01"}, {"A"}, 9)},
    };
    for (const auto& [name, bytes] : cases) {
        dir.write("bad.psf", bytes);
        try {
            loadPsfFont(dir.path() / "bad.psf");
            ADD_FAILURE() << name << ": no error";
        } catch (const FatalError& e) {
            // Only the file name is checked, so the loader is free in its choice of message.
            EXPECT_NE(e.file().find("bad.psf"), std::string::npos) << name;
        }
    }
    // A damaged Unicode table is read as far as it makes sense.
    dir.write("odd.psf", psf2({"\x81\x01", "\xFF\x00"s}, {"\xE2\x98", "?\xC2"}));
    // The first glyph's entry is a cut three-byte character, and the second has a stray lead byte
    // after its "?". That "?" must still be found, as it supplies the glyph for the unmapped 'A'.
    EXPECT_EQ(glyphBytes(loadPsfFont(dir.path() / "odd.psf"), 'A'),
              (std::vector<std::uint8_t>{0xFF, 0x00}));
}

TEST(Cp437, MappingRoundTripsAndKnownCodes) {
    // Getting every code back also proves that no two codes share a code point.
    for (int code = 0; code < 256; ++code) {
        EXPECT_EQ(unicodeToCp437(cp437ToUnicode(static_cast<std::uint8_t>(code))), code) << code;
    }
    const std::pair<int, char32_t> known[] = {
        {0, 0x0000},   {1, 0x263A},   {3, 0x2665},   {31, 0x25BC},  {' ', ' '},
        {'A', 'A'},    {'~', '~'},    {127, 0x2302}, {128, 0x00C7}, {179, 0x2502},
        {219, 0x2588}, {225, 0x00DF}, {248, 0x00B0}, {255, 0x00A0}};
    for (const auto& [code, unicode] : known) {
        EXPECT_EQ(cp437ToUnicode(static_cast<std::uint8_t>(code)), unicode) << code;
    }
    EXPECT_EQ(unicodeToCp437(0x20AC), -1);  // euro sign
    EXPECT_EQ(unicodeToCp437(0x0007), -1);  // a control character: CP437 shows U+2022 there
    EXPECT_EQ(cp437ToUtf8(std::string("-30\xF8", 4)), "-30°");
    // The length is given because of the NUL. In text, code 0 becomes a space, although its code
    // point in the table above is U+0000.
    EXPECT_EQ(cp437ToUtf8(std::string("\x01\x00\x7F\xDB", 4)), "☺ ⌂█");
}

bool anyInk(const Font& font, std::uint8_t code) {
    const std::uint8_t* g = font.glyph(code);
    for (int i = 0; i < font.height_px(); ++i)
        if (g[i] != 0) return true;
    return false;
}

TEST(ConsoleFonts, BothHeightsHaveTheCharactersThatMatter) {
    for (const int height : {8, 14}) {
        const Font& font = fontForCellHeight(height);
        EXPECT_EQ(font.height_px(), height);
        EXPECT_TRUE(anyInk(font, 'A')) << height;
        EXPECT_TRUE(anyInk(font, 248)) << height;
        EXPECT_FALSE(anyInk(font, ' ')) << height;
        EXPECT_FALSE(anyInk(font, 0)) << height;
        // If both characters were missing they would share the replacement glyph, so a difference
        // shows that at least one is really there.
        EXPECT_NE(glyphBytes(font, 'A'), glyphBytes(font, 248)) << height;
        EXPECT_NE(glyphBytes(font, 1), glyphBytes(font, '?')) << height;  // the font has ☺
        EXPECT_EQ(&font, &fontForCellHeight(height));                     // loaded once
    }
}

// The compiled-in glyphs are those the loader reads from the console fonts the build used.
TEST(ConsoleFonts, CompiledInGlyphsEqualThePackageFonts) {
    const std::pair<int, const char*> fonts[] = {{8, VELORIN_FONT8}, {14, VELORIN_FONT14}};
    for (const auto& [height, path] : fonts) {
        // The skip ends the whole test at the first font that is not installed, so a later one is
        // not compared either.
        if (!std::filesystem::exists(path)) GTEST_SKIP() << path << " is not installed";
        const Font loaded = loadPsfFont(path);
        const Font& builtIn = fontForCellHeight(height);
        // An assertion, since fonts of different heights would otherwise fail again for each of
        // the 256 codes.
        ASSERT_EQ(builtIn.height_px(), loaded.height_px()) << path;
        for (int code = 0; code < 256; ++code) {
            EXPECT_EQ(glyphBytes(builtIn, static_cast<std::uint8_t>(code)),
                      glyphBytes(loaded, static_cast<std::uint8_t>(code)))
                << path << ", code " << code;
        }
    }
}

TEST(DrawGlyph, PaintsTheWholeCellAndNothingElse) {
    for (const TextGrid& grid : {kGrid43Rows, kGrid25Rows}) {
        Page page;
        // The page starts in 9, neither the ink (15) nor the background (0), so any pixel the call
        // touches or leaves out can be told apart.
        std::fill(page.pixels.begin(), page.pixels.end(), Attribute{9});
        drawGlyph(page, grid, 3, 5, 'A', 15);
        // Rows and columns count from 1: column 5 starts at x = 32, and row 3 lies two cell
        // heights down.
        const int left = 4 * 8;
        const int top = 2 * grid.cell_height_px;
        int ink = 0;
        for (int y = 0; y < kPageHeight_px; ++y)
            for (int x = 0; x < kPageWidth_px; ++x) {
                const bool inCell =
                    x >= left && x < left + 8 && y >= top && y < top + grid.cell_height_px;
                const Attribute a = page.at(x, y);
                if (!inCell) {
                    ASSERT_EQ(a, 9) << "outside the cell at " << x << ", " << y;
                } else {
                    ASSERT_TRUE(a == 15 || a == 0) << "cell pixel " << x << ", " << y;
                    ink += a == 15;
                }
            }
        // The bounds rule out an empty, a full or an inverted cell. At a height of 8 the 'A' must
        // have 9 to 31 of the 64 pixels set.
        EXPECT_GT(ink, 8) << grid.rows;
        EXPECT_LT(ink, 8 * grid.cell_height_px / 2) << grid.rows;
    }
}

TEST(DrawGlyph, CellsOffThePageAreClipped) {
    Page page;
    drawGlyph(page, kGrid43Rows, 44, 1, 219, 15);  // full block: rows 344..351, half on the page
    // Row 44 starts at y = 43 * 8 = 344 and the page ends at 349, so 6 of the cell's 8 rows are
    // painted.
    EXPECT_EQ(test::countPixels(page, 15), 8 * 6);
    // These four lie wholly outside: just past the right edge at x = 640, above the top, at
    // negative coordinates and far beyond the page. They use colour 14, so the block painted in 15
    // does not affect their count.
    drawGlyph(page, kGrid43Rows, 1, 81, 219, 14);
    drawGlyph(page, kGrid43Rows, 0, 1, 219, 14);
    drawGlyph(page, kGrid25Rows, -5, -5, 219, 14);
    drawGlyph(page, kGrid25Rows, 1000000, 1000000, 219, 14);
    EXPECT_EQ(test::countPixels(page, 14), 0);
}

}  // namespace
}  // namespace velorin
