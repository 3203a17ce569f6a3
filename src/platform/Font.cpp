// Console fonts to CP437 glyph sets. A PSF file holds glyphs in its own order and a Unicode table
// that names the code points each glyph stands for; loading builds the inverse (code point ->
// glyph) and then picks, for each of the 256 CP437 codes, the glyph of its code point. Code 0 is
// always blank. Any other code the font has no glyph for gets the font's "?" (blank if even that
// is missing).

#include "platform/Font.h"

#include <zlib.h>

#include <algorithm>
#include <bit>
#include <cassert>
#include <cstring>
#include <memory>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "platform/FatalError.h"
#include "platform/Utf8.h"

namespace velorin {

namespace {

// Code page 437, codes 0..255. Code 0 is NUL; 1..31 and 127 are the graphic symbols the PC
// shows for them.
constexpr std::array<char16_t, 256> kCp437 = {
    0x0000, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,  // 00
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,  // 08
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,  // 10
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,  // 18
    0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027,  // 20
    0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,  // 28
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,  // 30
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,  // 38
    0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,  // 40
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F,  // 48
    0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057,  // 50
    0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,  // 58
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067,  // 60
    0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F,  // 68
    0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,  // 70
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302,  // 78
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // 88
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  // 98
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // A8
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // B0
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  // B8
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // C0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  // C8
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // D0
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  // D8
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // E0
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  // E8
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // F0
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,  // F8
};

// Shown for a code the font lacks. The Uni2-VGA fonts lack 158, 169, 236, 239 and 240 (and the
// 14-pixel one 252); their U+FFFD is the diamond of code 4, which would pass for a real character.
constexpr char32_t kReplacement = U'?';

[[noreturn]] void badFont(const std::filesystem::path& path, const char* why) {
    throw FatalError(fatal::kDeviceIoError, path.string(), 0, why);
}

std::vector<std::uint8_t> readWholeFile(const std::filesystem::path& path) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) {
        throw FatalError(fatal::kFileNotFound, path.string(), 0, "console font");
    }
    std::unique_ptr<gzFile_s, int (*)(gzFile)> file(gzopen(path.c_str(), "rb"), gzclose);
    if (!file) badFont(path, "cannot open the console font");
    constexpr std::size_t kLimit = 4 << 20;  // far above any console font
    std::vector<std::uint8_t> bytes;
    std::uint8_t chunk[16384];
    for (;;) {
        const int n = gzread(file.get(), chunk, sizeof chunk);
        if (n < 0) badFont(path, "damaged console font");
        if (n == 0) break;
        bytes.insert(bytes.end(), chunk, chunk + n);
        if (bytes.size() > kLimit) badFont(path, "console font too large");
    }
    return bytes;
}

std::uint32_t littleEndian32(const std::uint8_t* p) {
    return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 |
           std::uint32_t{p[3]} << 24;
}

struct ParsedFont {
    int height_px = 0;
    int glyph_count = 0;
    std::size_t bytes_per_glyph = 0;
    const std::uint8_t* glyphs = nullptr;
    std::unordered_map<char32_t, int> glyph_of;  // single code points only; sequences are skipped
};

// PSF 1: 4-byte header, 256 or 512 glyphs 8 pixels wide, then per glyph 16-bit code points up
// to 0xFFFF (0xFFFE starts the sequences, which are skipped).
ParsedFont parsePsf1(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    ParsedFont font;
    const std::uint8_t mode = bytes[2];
    font.height_px = bytes[3];
    font.glyph_count = (mode & 0x01) ? 512 : 256;
    font.bytes_per_glyph = font.height_px;
    const std::size_t tableStart = 4 + font.glyph_count * font.bytes_per_glyph;
    if (font.height_px == 0 || bytes.size() < tableStart) badFont(path, "truncated PSF font");
    font.glyphs = bytes.data() + 4;
    if ((mode & 0x06) == 0) badFont(path, "PSF font without a Unicode table");
    std::size_t at = tableStart;
    for (int glyph = 0; glyph < font.glyph_count && at + 1 < bytes.size(); ++glyph) {
        bool inSequence = false;
        while (at + 1 < bytes.size()) {
            const char32_t unit = bytes[at] | bytes[at + 1] << 8;
            at += 2;
            if (unit == 0xFFFF) break;
            if (unit == 0xFFFE) inSequence = true;
            if (!inSequence) font.glyph_of.emplace(unit, glyph);
        }
    }
    return font;
}

// PSF 2: 32-byte little-endian header (magic, version, header size, flags, count, bytes per
// glyph, height, width), glyphs, then per glyph UTF-8 code points up to 0xFF (0xFE starts the
// sequences, which are skipped).
ParsedFont parsePsf2(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    if (bytes.size() < 32) badFont(path, "truncated PSF font");
    const std::uint32_t headerSize = littleEndian32(&bytes[8]);
    const std::uint32_t flags = littleEndian32(&bytes[12]);
    const std::uint32_t count = littleEndian32(&bytes[16]);
    const std::uint32_t glyphBytes = littleEndian32(&bytes[20]);
    const std::uint32_t height = littleEndian32(&bytes[24]);
    const std::uint32_t width = littleEndian32(&bytes[28]);
    if (width != 8 || height == 0 || height > 64 || glyphBytes != height || count == 0 ||
        count > 65536 || headerSize < 32 || headerSize > bytes.size()) {
        badFont(path, "unsupported PSF font (glyphs must be 8 pixels wide)");
    }
    ParsedFont font;
    font.height_px = static_cast<int>(height);
    font.glyph_count = static_cast<int>(count);
    font.bytes_per_glyph = glyphBytes;
    const std::size_t tableStart = headerSize + std::size_t{count} * glyphBytes;
    if (bytes.size() < tableStart) badFont(path, "truncated PSF font");
    font.glyphs = bytes.data() + headerSize;
    if ((flags & 0x01) == 0) badFont(path, "PSF font without a Unicode table");
    // Each glyph's entry: UTF-8 code points, then sequences each opened by 0xFE, ended by 0xFF.
    const std::string_view table(reinterpret_cast<const char*>(bytes.data()) + tableStart,
                                 bytes.size() - tableStart);
    std::size_t pos = 0;
    for (int glyph = 0; glyph < font.glyph_count && pos < table.size(); ++glyph) {
        bool inSequence = false;
        while (pos < table.size()) {
            const auto byte = static_cast<std::uint8_t>(table[pos]);
            if (byte == 0xFF || byte == 0xFE) {
                ++pos;
                if (byte == 0xFF) break;
                inSequence = true;
                continue;
            }
            const std::optional<char32_t> codepoint = decodeUtf8(table, pos);
            if (!codepoint) {
                ++pos;
            } else if (!inSequence) {
                font.glyph_of.emplace(*codepoint, glyph);
            }
        }
    }
    return font;
}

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

void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | c >> 6);
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | c >> 12);
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

}  // namespace

Font Font::load(const std::filesystem::path& path) {
    const std::vector<std::uint8_t> bytes = readWholeFile(path);
    ParsedFont parsed;
    if (bytes.size() >= 4 && bytes[0] == 0x36 && bytes[1] == 0x04) {
        parsed = parsePsf1(path, bytes);
    } else if (bytes.size() >= 4 && littleEndian32(bytes.data()) == 0x864AB572) {
        parsed = parsePsf2(path, bytes);
    } else {
        badFont(path, "not a PSF font");
    }

    auto glyphFor = [&parsed](char32_t c) -> int {
        const auto found = parsed.glyph_of.find(c);
        return found == parsed.glyph_of.end() ? -1 : found->second;
    };
    const int replacement = glyphFor(kReplacement);

    Font font;
    font.height_px_ = parsed.height_px;
    const auto height = static_cast<std::size_t>(parsed.height_px);
    font.glyphs_.assign(256 * height, 0);
    for (int code = 1; code < 256; ++code) {
        int glyph = glyphFor(kCp437[code]);
        if (glyph < 0) glyph = replacement;
        if (glyph < 0) continue;
        std::memcpy(&font.glyphs_[code * height], parsed.glyphs + glyph * parsed.bytes_per_glyph,
                    height);
    }
    font.deriveInkRows();
    return font;
}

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

char32_t cp437ToUnicode(std::uint8_t code) { return kCp437[code]; }

int unicodeToCp437(char32_t codepoint) {
    static const auto byCodepoint = [] {
        std::array<std::pair<char32_t, int>, 256> table{};
        for (int code = 0; code < 256; ++code) table[code] = {kCp437[code], code};
        std::sort(table.begin(), table.end());
        return table;
    }();
    const auto found = std::lower_bound(byCodepoint.begin(), byCodepoint.end(),
                                        std::pair<char32_t, int>{codepoint, 0});
    return found != byCodepoint.end() && found->first == codepoint ? found->second : -1;
}

std::string cp437ToUtf8(std::string_view cp437) {
    std::string out;
    out.reserve(cp437.size());
    for (const char c : cp437) {
        const auto code = static_cast<std::uint8_t>(c);
        appendUtf8(out, code == 0 ? U' ' : cp437ToUnicode(code));
    }
    return out;
}

}  // namespace velorin
