/*
 * Splits a file held in memory into items: next() takes the text of one item, then finishItem()
 * consumes the separator so that the following call begins at the next item. How CR and LF count
 * is decided in lineEndAt() and isIgnoredAt() alone, and line_ advances with each line end
 * consumed.
 */
#include "files/ItemReader.h"

namespace velorin {

namespace {
constexpr char kEndOfFileMark = '\x1A';
}  // namespace

ItemReader::ItemReader(std::string bytes, LineEnds lineEnds)
    : bytes_(std::move(bytes)), lineEnds_(lineEnds) {
    // Cutting the bytes here spares every later scan a test for the mark.
    if (const std::size_t mark = bytes_.find(kEndOfFileMark); mark != std::string::npos) {
        bytes_.resize(mark);
    }
}

// A CR always takes the LF after it, so any LF met on its own is a lone one.
std::size_t ItemReader::lineEndAt(std::size_t pos) const {
    if (pos >= bytes_.size()) return 0;
    if (bytes_[pos] == '\r') return pos + 1 < bytes_.size() && bytes_[pos + 1] == '\n' ? 2 : 1;
    if (bytes_[pos] == '\n' && lineEnds_ == LineEnds::CrLfOrLf) return 1;
    return 0;
}

// The position must lie inside the bytes; callers test that first.
bool ItemReader::isIgnoredAt(std::size_t pos) const {
    return bytes_[pos] == '\n' && lineEnds_ == LineEnds::CrLf;
}

void ItemReader::skipSpaces() {
    while (pos_ < bytes_.size() && (bytes_[pos_] == ' ' || isIgnoredAt(pos_))) ++pos_;
}

// Takes one separator at most, so "1,,2" gives an empty item between the two numbers.
void ItemReader::finishItem() {
    skipSpaces();
    if (pos_ < bytes_.size() && bytes_[pos_] == ',') {
        ++pos_;
    } else if (const std::size_t length = lineEndAt(pos_); length > 0) {
        pos_ += length;
        ++line_;
    }
}

std::optional<Item> ItemReader::next(ItemKind kind) {
    skipSpaces();
    if (pos_ >= bytes_.size()) return std::nullopt;
    Item item;
    item.line = line_;

    if (kind == ItemKind::Text && bytes_[pos_] == '"') {
        ++pos_;
        while (pos_ < bytes_.size() && bytes_[pos_] != '"') {
            if (isIgnoredAt(pos_)) {
                ++pos_;
            } else if (const std::size_t length = lineEndAt(pos_); length > 0) {
                // A line end inside quotes belongs to the text and is kept as it stands.
                item.text.append(bytes_, pos_, length);
                pos_ += length;
                ++line_;
            } else {
                item.text += bytes_[pos_++];
            }
        }
        // At the end of the file there is no closing quote to step over.
        if (pos_ < bytes_.size()) ++pos_;
        finishItem();
        return item;
    }

    // Text is appended in pieces around ignored line feeds: under CrLf, "A", LF, "B" gives "AB".
    std::size_t runStart = pos_;
    for (; pos_ < bytes_.size(); ++pos_) {
        const char c = bytes_[pos_];
        if (c == ',' || lineEndAt(pos_) > 0 || (kind == ItemKind::Number && c == ' ')) break;
        if (isIgnoredAt(pos_)) {
            item.text.append(bytes_, runStart, pos_ - runStart);
            runStart = pos_ + 1;
        }
    }
    item.text.append(bytes_, runStart, pos_ - runStart);
    finishItem();
    return item;
}

}  // namespace velorin
