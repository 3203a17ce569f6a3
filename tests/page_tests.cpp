// Clearing pages and dumping their text record.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "ega/Page.h"

namespace velorin {
namespace {

// Rows and columns count from 1, with 80 cells to a row: row 25, column 80 is cell 24 * 80 + 79 =
// 1999.
void putText(Page& page, int row, int column, std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i)
        page.cells[static_cast<std::size_t>((row - 1) * 80 + column - 1) + i] =
            static_cast<std::uint8_t>(text[i]);
}

// Blanks at the end of a row are dropped, those before text are kept, and byte F8 comes out as a
// degree sign.
TEST(TextDump, OneLinePerRowOfTheRecordedGrid) {
    Page page;
    page.text_rows = 25;
    putText(page, 1, 3, "Hello  ");
    putText(page, 3, 1, std::string("-30\xF8", 4));
    putText(page, 25, 80, "x");
    putText(page, 26, 1, "beyond the 25-row grid");
    std::string expected =
        "  Hello\n\n-30°\n" + std::string(21, '\n') + std::string(79, ' ') + "x\n";
    EXPECT_EQ(textDump(page), expected);

    // Row 26 was in the cells all along; text_rows alone decides how far the dump reads.
    page.text_rows = 43;
    // The length is given because the string starts with a zero byte.
    putText(page, 2, 1, std::string("\0\0a\0", 4));  // code 0 prints as a space
    const std::string dump = textDump(page);
    EXPECT_EQ(std::count(dump.begin(), dump.end(), '\n'), 43);
    EXPECT_NE(dump.find("\n  a\n"), std::string::npos);
    EXPECT_NE(dump.find("\nbeyond the 25-row grid\n"), std::string::npos);
}

TEST(PageClear, ForgetsPixelsAndCharacters) {
    Page page;
    page.set(10, 10, 7);
    page.set(639, 349, 15);
    putText(page, 43, 1, "text");
    page.clear(43);
    EXPECT_EQ(page.text_rows, 43);
    EXPECT_EQ(std::count(page.pixels.begin(), page.pixels.end(), 0),
              kPageWidth_px * kPageHeight_px);
    EXPECT_EQ(textDump(page), std::string(43, '\n'));
    // The argument also sets the number of rows dumped.
    page.clear(25);
    EXPECT_EQ(textDump(page), std::string(25, '\n'));
}

}  // namespace
}  // namespace velorin
