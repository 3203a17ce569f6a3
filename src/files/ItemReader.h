#pragma once
// Items of a line-oriented text file: leading spaces are skipped; a text item runs to a comma or a
// carriage return (a line feed inside it is skipped), or, when it opens with a double quote, to
// the next double quote, across line ends if need be; a numeric item ends at a comma, a space or a
// carriage return. After an item, spaces are skipped and one comma or one CR (with its LF) is
// consumed; any other character starts the next item. An empty line is an empty text item. End of
// file ends an item that has begun; a byte 0x1A (the DOS end-of-file mark) ends the file.

#include <optional>
#include <string>

namespace velorin {

enum class ItemKind { Text, Number };

enum class LineEnds {
    CrLf,      // only CR ends a line; a lone LF is ignored wherever it stands
    CrLfOrLf,  // a lone LF ends a line as well
};

struct Item {
    std::string text;  // numeric items raw (parse with parseNumber); empty for an empty item
    int line = 0;      // 1-based line on which the item begins
};

class ItemReader {
public:
    explicit ItemReader(std::string bytes, LineEnds lineEnds = LineEnds::CrLf);

    // The next item, or nothing when the file ends before an item begins.
    std::optional<Item> next(ItemKind kind);
    // 1 + the line ends consumed so far.
    int line() const { return line_; }

private:
    std::size_t lineEndAt(std::size_t pos) const;
    bool isIgnoredAt(std::size_t pos) const;
    void skipSpaces();
    void finishItem();

    std::string bytes_;
    std::size_t pos_ = 0;
    int line_ = 1;
    LineEnds lineEnds_;
};

}  // namespace velorin
