// Pages and their text record. The pixel store and the cell record are independent: the cell
// record only remembers which CP437 code was last printed in each cell of the grid named by
// `text_rows`, so a dump can be made without reading glyphs back from pixels.

#include "ega/Page.h"

#include <algorithm>
#include <cassert>
#include <iterator>
#include <utility>

#include "ega/Font.h"
#include "text/Cp437.h"

namespace velorin {

const TextGrid& textGridFor(int rows) {
    assert(rows == kGrid43Rows.rows || rows == kGrid25Rows.rows);
    return rows == kGrid43Rows.rows ? kGrid43Rows : kGrid25Rows;
}

void Page::clear(int rows) {
    std::fill(pixels.begin(), pixels.end(), Attribute{0});
    std::fill(cells.begin(), cells.end(), std::uint8_t{' '});
    text_rows = rows;
}

Layer::Layer(Page picture) : page(std::move(picture)), inked(kPageHeight_px) {
    for (int y = 0; y < kPageHeight_px; ++y) {
        const auto row = page.pixels.begin() + y * kPageWidth_px;
        const auto ink = [](Attribute a) { return a != 0; };
        const auto first = std::find_if(row, row + kPageWidth_px, ink);
        if (first == row + kPageWidth_px) continue;
        const auto last = std::find_if(std::make_reverse_iterator(row + kPageWidth_px),
                                       std::make_reverse_iterator(first), ink);
        inked[static_cast<std::size_t>(y)] = {static_cast<int>(first - row),
                                              static_cast<int>(last.base() - row)};
    }
}

std::string textDump(const Page& page) {
    constexpr int kColumns = 80;
    const int recordedRows = static_cast<int>(page.cells.size()) / kColumns;
    const int rows = std::clamp(page.text_rows, 0, recordedRows);
    std::string dump;
    for (int row = 0; row < rows; ++row) {
        const auto* begin = page.cells.data() + static_cast<std::size_t>(row) * kColumns;
        std::string line =
            cp437ToUtf8(std::string_view(reinterpret_cast<const char*>(begin), kColumns));
        line.erase(line.find_last_not_of(' ') + 1);
        dump += line;
        dump += '\n';
    }
    return dump;
}

}  // namespace velorin
