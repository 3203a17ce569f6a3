#pragma once
// A display page: 640 x 350 colour attributes (0..15) and a record of the character last printed
// in each text cell, kept for text dumps. Attributes become RGB only at the edge (Palette.h).

#include <cstdint>
#include <string>
#include <vector>

namespace velorin {

using Attribute = std::uint8_t;

inline constexpr int kPageWidth_px = 640;
inline constexpr int kPageHeight_px = 350;
inline constexpr int kPageCount = 2;

// The two text grids laid over a page.
struct TextGrid {
    int rows;            // text rows, counted from 1
    int columns;         // text columns, counted from 1
    int cell_width_px;   // a cell's width in pixels
    int cell_height_px;  // a cell's height in pixels
};
inline constexpr TextGrid kGrid43Rows{43, 80, 8, 8};   // main view
inline constexpr TextGrid kGrid25Rows{25, 80, 8, 14};  // help, title and exit screens

const TextGrid& textGridFor(int rows);  // 43 or 25; anything else is a programming error

struct Page {
    std::vector<Attribute> pixels = std::vector<Attribute>(kPageWidth_px * kPageHeight_px, 0);
    int text_rows = kGrid25Rows.rows;  // the grid `cells` was written in
    // CP437 code per cell, row-major, 80 columns; ' ' where nothing was printed.
    std::vector<std::uint8_t> cells = std::vector<std::uint8_t>(80 * 43, ' ');

    static bool contains(int x, int y) {
        return x >= 0 && x < kPageWidth_px && y >= 0 && y < kPageHeight_px;
    }
    Attribute at(int x, int y) const { return pixels[y * kPageWidth_px + x]; }
    void set(int x, int y, Attribute a) {
        if (contains(x, y)) pixels[y * kPageWidth_px + x] = a;
    }
    // Fills every pixel with attribute 0 and forgets the characters; the record takes `rows`.
    void clear(int rows);
};

// A page to be copied onto blank rows of another, with the part of each pixel row that is not
// attribute 0, so the blank ends of its rows need not be copied.
struct Layer {
    struct Span {
        int first_px = 0;  // columns first_px .. last_px - 1; empty when they are equal
        int last_px = 0;
    };
    explicit Layer(Page picture);

    Page page;
    std::vector<Span> inked;  // one per pixel row
};

// The characters of the page's text cells, one line per row, CP437 mapped to UTF-8, trailing
// spaces removed, LF line ends.
std::string textDump(const Page& page);

}  // namespace velorin
