/*
 * Finds which pixels of a page differ from the picture last compared, so that a host can redraw
 * only those. A Frame asks its tracker at the first call of changes(); the tracker compares the
 * rows noted by wrote and wroteAll with its kept copy, updates the copy and records the differing
 * columns. A write to a page's pixels therefore has to be noted before the search, or it goes
 * unseen. The result lives in the tracker and is overwritten by the next search.
 */
#include "ega/Frame.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace velorin {

namespace {

constexpr auto kWidth = static_cast<std::size_t>(kPageWidth_px);
// The scans below step by whole words, so a width with a remainder would make them read past the
// end of a row.
static_assert(kWidth % sizeof(std::uint64_t) == 0);

// Copying the bytes allows any alignment. The words are only tested for equality or XORed, so byte
// order does not matter.
std::uint64_t word(const Attribute* at) {
    std::uint64_t value = 0;
    std::memcpy(&value, at, sizeof value);
    return value;
}

// The columns from the first to the last pixel in which two rows differ; empty when equal.
// Compared eight pixels at a time: the rows of a redraw are mostly the same.
ColumnSpan differingColumns(const Attribute* next, const Attribute* before) {
    constexpr std::size_t step = sizeof(std::uint64_t);
    std::size_t first = 0;
    while (first < kWidth && word(next + first) == word(before + first)) first += step;
    if (first == kWidth) return {};
    while (next[first] == before[first]) ++first;
    // Needs no bound, as the differing pixel at `first` stops both loops. If only pixel 13
    // differs, `first` goes to 8 and then 13, `end` from 640 to 16 and then 14, giving {13, 14}.
    std::size_t end = kWidth;
    while (word(next + end - step) == word(before + end - step)) end -= step;
    while (next[end - 1] == before[end - 1]) --end;
    return {static_cast<int>(first), static_cast<int>(end)};
}

// Whether two rows are the same, without an early exit, so that it compiles to vector code
// (the web build's memcmp compares a byte at a time).
bool sameRow(const Attribute* next, const Attribute* before) {
    std::uint64_t differing = 0;
    for (std::size_t x = 0; x < kWidth; x += sizeof(std::uint64_t)) {
        differing |= word(next + x) ^ word(before + x);
    }
    return differing == 0;
}

}  // namespace

FrameChanges FrameChanges::everything() {
    FrameChanges changes;
    changes.markAll();
    return changes;
}

std::vector<RowBand> FrameChanges::bands() const {
    std::vector<RowBand> bands;
    for (int y = 0; y < kPageHeight_px; ++y) {
        if (!rows_[static_cast<std::size_t>(y)]) continue;
        // A band's bottom is exclusive, so one equal to y ends at the row just above: rows 3, 4
        // and 7 give {3, 5} and {7, 8}.
        if (!bands.empty() && bands.back().bottom == y) {
            bands.back().bottom = y + 1;
        } else {
            bands.push_back({y, y + 1});
        }
    }
    return bands;
}

void FrameChanges::clear() {
    rows_.reset();
    columns_.fill({});
}

void FrameChanges::markAll() {
    rows_.set();
    columns_.fill({0, kPageWidth_px});
}

void FrameChanges::mark(int y, ColumnSpan columns) {
    rows_.set(static_cast<std::size_t>(y));
    columns_[static_cast<std::size_t>(y)] = columns;
}

Frame::Frame(const Page& page, const Palette& palette, DisplayMode mode)
    : page_(page), palette_(palette), mode_(mode) {}

Frame::Frame(const Page& page, const Palette& palette, DisplayMode mode, FrameTracker& tracker,
             int pageIndex)
    : page_(page), palette_(palette), mode_(mode), tracker_(&tracker), pageIndex_(pageIndex) {}

const FrameChanges& Frame::changes() const {
    // Kept from the first call, because a second search would find the written rows already reset
    // and the differences gone.
    if (changes_ != nullptr) return *changes_;
    if (tracker_ == nullptr) {
        static const FrameChanges kEverything = FrameChanges::everything();
        changes_ = &kEverything;
    } else {
        changes_ = &tracker_->findChanges(pageIndex_, page_, palette_);
    }
    return *changes_;
}

FrameTracker::FrameTracker() : shown_(kWidth * kPageHeight_px, 0) {
    for (PixelRows& rows : written_) rows.set();
}

void FrameTracker::wrote(int pageIndex, int top_px, int bottom_px) {
    const int top = std::max(top_px, 0);
    const int bottom = std::min(bottom_px, kPageHeight_px);
    PixelRows& rows = written_[static_cast<std::size_t>(pageIndex)];
    for (int y = top; y < bottom; ++y) rows.set(static_cast<std::size_t>(y));
}

void FrameTracker::wroteAll(int pageIndex) { written_[static_cast<std::size_t>(pageIndex)].set(); }

Frame FrameTracker::frame(int pageIndex, const Page& page, const Palette& palette,
                          DisplayMode mode) {
    return Frame(page, palette, mode, *this, pageIndex);
}

const FrameChanges& FrameTracker::findChanges(int pageIndex, const Page& page,
                                              const Palette& palette) {
    changes_.clear();
    PixelRows& written = written_[static_cast<std::size_t>(pageIndex)];
    const bool everything = !haveShown_ || palette != shownPalette_;
    for (std::size_t y = 0; y < kPageHeight_px; ++y) {
        if (!written[y]) continue;
        const Attribute* next = page.pixels.data() + y * kWidth;
        Attribute* shown = shown_.data() + y * kWidth;
        if (sameRow(next, shown)) continue;
        const ColumnSpan columns = differingColumns(next, shown);
        if (columns.empty()) continue;
        std::memcpy(shown + columns.first_px, next + columns.first_px,
                    static_cast<std::size_t>(columns.end_px - columns.first_px));
        changes_.mark(static_cast<int>(y), columns);
    }
    written.reset();
    // Another page was like the picture kept wherever it was not written and the picture did
    // not change.
    for (std::size_t other = 0; other < written_.size(); ++other) {
        // The copy has just changed in these rows, so the other page may no longer match it there.
        // They are added to that page's own writes, which are still to be compared.
        if (other != static_cast<std::size_t>(pageIndex)) written_[other] |= changes_.rows();
    }
    // Has to follow the loop above: a new palette changes no attribute, and marking all rows
    // earlier would have the other page compared in full.
    if (everything) changes_.markAll();
    haveShown_ = true;
    shownPalette_ = palette;
    return changes_;
}

}  // namespace velorin
