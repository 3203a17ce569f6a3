/*
 * Reads a console font into memory, checks its header and table, and rearranges its bitmaps into
 * 256 consecutive CP437 glyphs. loadPsfFont reads the whole file, picks a parser by the leading
 * magic bytes, and then copies glyphs out through the code point map the parser built. Both
 * parsers fill the same ParsedFont, whose glyph pointer refers into the loaded bytes, so those
 * bytes must outlive it. Every rejected file ends in a FatalError that carries its path.
 */
#include "PsfFont.h"

#include <zlib.h>

#include <cstring>
#include <memory>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "text/Cp437.h"
#include "text/FatalError.h"
#include "text/Utf8.h"

namespace velorin {

namespace {

// Shown for a code the font lacks. The Uni2-VGA fonts lack 158, 169, 236, 239 and 240 (and the
// 14-pixel one 252); their U+FFFD is the diamond of code 4, which would pass for a real character.
constexpr char32_t kReplacement = U'?';

// Being noreturn, it lets callers carry on after a failed check without a return of their own.
[[noreturn]] void badFont(const std::filesystem::path& path, const char* why) {
    throw FatalError(fatal::kDeviceIoError, path.string(), 0, why);
}

std::vector<std::uint8_t> readWholeFile(const std::filesystem::path& path) {
    std::error_code error;
    // The error_code overload reports a failed lookup as false instead of throwing, so a missing
    // path, an unreadable one and a directory all end in the same FatalError.
    if (!std::filesystem::is_regular_file(path, error)) {
        throw FatalError(fatal::kFileNotFound, path.string(), 0, "console font");
    }
    // gzopen also reads files that are not compressed, passing their bytes through unchanged. The
    // deleter closes the file on the throwing paths too.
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
        // Checked on the unpacked size after each chunk, so a small compressed file cannot grow
        // the buffer more than one chunk past the limit.
        if (bytes.size() > kLimit) badFont(path, "console font too large");
    }
    return bytes;
}

// Assembled byte by byte, so neither the host's byte order nor the alignment of p matters. The
// caller guarantees four readable bytes.
std::uint32_t littleEndian32(const std::uint8_t* p) {
    return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 |
           std::uint32_t{p[3]} << 24;
}

struct ParsedFont {
    int height_px = 0;
    int glyph_count = 0;
    std::size_t bytes_per_glyph = 0;
    // Not owned: points at glyph 0 inside the file's byte vector.
    const std::uint8_t* glyphs = nullptr;
    std::unordered_map<char32_t, int> glyph_of;  // single code points only; sequences are skipped
};

// PSF 1: 4-byte header, 256 or 512 glyphs 8 pixels wide, then per glyph 16-bit code points up
// to 0xFFFF (0xFFFE starts the sequences, which are skipped).
ParsedFont parsePsf1(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    // Reads bytes 2 and 3 unchecked; the caller has already made sure of four bytes.
    ParsedFont font;
    const std::uint8_t mode = bytes[2];
    font.height_px = bytes[3];
    font.glyph_count = (mode & 0x01) ? 512 : 256;
    font.bytes_per_glyph = font.height_px;
    // One byte per row, so 512 glyphs of height 16 put the table at 4 + 512 * 16 = 8196.
    const std::size_t tableStart = 4 + font.glyph_count * font.bytes_per_glyph;
    if (font.height_px == 0 || bytes.size() < tableStart) badFont(path, "truncated PSF font");
    font.glyphs = bytes.data() + 4;
    if ((mode & 0x06) == 0) badFont(path, "PSF font without a Unicode table");
    std::size_t at = tableStart;
    for (int glyph = 0; glyph < font.glyph_count && at + 1 < bytes.size(); ++glyph) {
        bool inSequence = false;
        while (at + 1 < bytes.size()) {
            // Units are little-endian. The entry 41 00 FE FF 41 00 01 03 FF FF maps U+0041, skips
            // the sequence after 0xFFFE and ends at 0xFFFF.
            const char32_t unit = bytes[at] | bytes[at + 1] << 8;
            at += 2;
            if (unit == 0xFFFF) break;
            if (unit == 0xFFFE) inSequence = true;
            // emplace keeps the first entry, so a code point listed for several glyphs stays with
            // the lowest-numbered one.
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
    // Runs before the casts to int and the size arithmetic below, which rely on these bounds. At 8
    // pixels wide a row is one byte, hence glyphBytes must equal height.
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
            // Neither 0xFF nor 0xFE can occur in UTF-8, so they are tested before decoding.
            if (byte == 0xFF || byte == 0xFE) {
                ++pos;
                if (byte == 0xFF) break;
                inSequence = true;
                continue;
            }
            const std::optional<char32_t> codepoint = decodeUtf8(table, pos);
            if (!codepoint) {
                // Steps past an undecodable byte so that the loop cannot stall on it.
                ++pos;
            } else if (!inSequence) {
                font.glyph_of.emplace(*codepoint, glyph);
            }
        }
    }
    return font;
}

}  // namespace

Font loadPsfFont(const std::filesystem::path& path) {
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
        // -1 means absent, since 0 is a valid glyph index.
        return found == parsed.glyph_of.end() ? -1 : found->second;
    };
    const int replacement = glyphFor(kReplacement);

    const auto height = static_cast<std::size_t>(parsed.height_px);
    std::vector<std::uint8_t> glyphs(256 * height, 0);
    for (int code = 1; code < 256; ++code) {
        int glyph = glyphFor(cp437ToUnicode(static_cast<std::uint8_t>(code)));
        if (glyph < 0) glyph = replacement;
        // Must come before the copy, where a negative index would point outside the glyph data;
        // the slot keeps its zero fill.
        if (glyph < 0) continue;
        // Both parsers ensure bytes_per_glyph equals height, so one glyph fills one slot: at
        // height 16, code 65 occupies bytes 1040 to 1055.
        std::memcpy(&glyphs[code * height], parsed.glyphs + glyph * parsed.bytes_per_glyph,
                    height);
    }
    return Font::fromGlyphs(parsed.height_px, glyphs);
}

}  // namespace velorin
