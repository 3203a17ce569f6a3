#pragma once
// Items of a line-oriented text file: leading spaces are skipped; a text item runs to a comma or a
// carriage return (a line feed inside it is skipped), or, when it opens with a double quote, to
// the next double quote; a numeric item ends at a comma, a space or a carriage return. After an
// item, spaces are skipped and one comma or one CR (with its LF) is consumed. An empty line is an
// empty text item. End of file ends an item that has begun.

#include <optional>
#include <string>

namespace velorin {

enum class ItemKind { Text, Number };

enum class LineEnds {
    CrLf,      // only CR ends a line; a lone LF is skipped inside items
    CrLfOrLf,  // a lone LF ends a line as well
};

struct Item {
    std::string text;
    int line = 0;  // 1-based line on which the item begins
};

class ItemReader {
public:
    explicit ItemReader(std::string bytes, LineEnds lineEnds = LineEnds::CrLf);

    // The next item, or nothing when the file ends before an item begins.
    std::optional<Item> next(ItemKind kind);
    int line() const { return line_; }

private:
    std::string bytes_;
    std::size_t pos_ = 0;
    int line_ = 1;
    LineEnds lineEnds_;
};

}  // namespace velorin
