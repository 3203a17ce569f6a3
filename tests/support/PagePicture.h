#pragma once
// Small pixel fixtures written as text: one line per pixel row, one character per pixel, '.' for
// attribute 0 and a hexadecimal digit for any other. A picture is laid on or compared with the
// page window whose top left corner is (left, top).

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "ega/Page.h"

namespace velorin::test {

inline std::vector<std::string> pictureRows(std::string_view picture) {
    std::vector<std::string> rows;
    std::istringstream in{std::string(picture)};
    for (std::string line; std::getline(in, line);) {
        const auto first = line.find_first_not_of(' ');
        if (first != std::string::npos) rows.push_back(line.substr(first));
    }
    return rows;
}

inline char pixelChar(Attribute a) { return a == 0 ? '.' : "0123456789ABCDEF"[a & 15]; }

inline Attribute charAttribute(char c) {
    if (c >= '0' && c <= '9') return static_cast<Attribute>(c - '0');
    if (c >= 'A' && c <= 'F') return static_cast<Attribute>(c - 'A' + 10);
    return 0;
}

inline void layPicture(Page& page, int left, int top, std::string_view picture) {
    const auto rows = pictureRows(picture);
    for (std::size_t y = 0; y < rows.size(); ++y)
        for (std::size_t x = 0; x < rows[y].size(); ++x)
            page.set(left + static_cast<int>(x), top + static_cast<int>(y),
                     charAttribute(rows[y][x]));
}

// The window of the page as a picture, rows separated by '\n'.
inline std::string windowPicture(const Page& page, int left, int top, int width, int height) {
    std::string text;
    for (int y = top; y < top + height; ++y) {
        for (int x = left; x < left + width; ++x) text += pixelChar(page.at(x, y));
        text += '\n';
    }
    return text;
}

// Compares the window under `expected` with it; reports the first differing pixel.
inline ::testing::AssertionResult windowMatches(const Page& page, int left, int top,
                                                std::string_view expected) {
    const auto rows = pictureRows(expected);
    for (std::size_t y = 0; y < rows.size(); ++y) {
        for (std::size_t x = 0; x < rows[y].size(); ++x) {
            const int px = left + static_cast<int>(x);
            const int py = top + static_cast<int>(y);
            const char actual = pixelChar(page.at(px, py));
            if (actual != rows[y][x]) {
                return ::testing::AssertionFailure()
                       << "first difference at x " << px << ", y " << py << ": expected '"
                       << rows[y][x] << "', found '" << actual << "'\nwindow:\n"
                       << windowPicture(page, left, top, static_cast<int>(rows[0].size()),
                                        static_cast<int>(rows.size()));
            }
        }
    }
    return ::testing::AssertionSuccess();
}

// The smallest rectangle holding a set of pixels, both corners included; right < 0 when the set
// is empty.
struct PixelBox {
    int left = kPageWidth_px, top = kPageHeight_px, right = -1, bottom = -1;
    bool empty() const { return right < 0; }
    friend bool operator==(const PixelBox&, const PixelBox&) = default;
    friend std::ostream& operator<<(std::ostream& out, const PixelBox& b) {
        return out << "(" << b.left << ", " << b.top << ")-(" << b.right << ", " << b.bottom << ")";
    }
};

// The pixels of attribute `a` in the window from (x0, y0) to (x1, y1), both included.
inline PixelBox boundsOf(const Page& page, Attribute a, int x0 = 0, int y0 = 0,
                         int x1 = kPageWidth_px - 1, int y1 = kPageHeight_px - 1) {
    PixelBox box;
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            if (page.at(x, y) != a) continue;
            box.left = std::min(box.left, x);
            box.right = std::max(box.right, x);
            box.top = std::min(box.top, y);
            box.bottom = std::max(box.bottom, y);
        }
    }
    return box;
}

// Pixels of the page with attribute `a`.
inline int countPixels(const Page& page, Attribute a) {
    int n = 0;
    for (const Attribute p : page.pixels) n += p == a;
    return n;
}

}  // namespace velorin::test
