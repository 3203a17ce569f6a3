#pragma once
// What a host is handed at each present: the shown page, its palette and display mode, and which
// of its pixels differ from the picture of the present before. The services know which rows they
// wrote since then, so only those are compared, and only once however many hosts look: a host
// that shows the picture, a recorder beside it. A host that never asks costs nothing.

#include <array>
#include <bitset>
#include <vector>

#include "ega/Page.h"
#include "ega/Palette.h"

namespace velorin {

enum class DisplayMode { Graphics, Text };

using PixelRows = std::bitset<kPageHeight_px>;

// Pixel columns [first_px, end_px) of one row; empty when they are equal.
struct ColumnSpan {
    int first_px = 0;
    int end_px = 0;
    bool empty() const { return first_px >= end_px; }
    friend bool operator==(const ColumnSpan&, const ColumnSpan&) = default;
};

// Pixel rows [top, bottom).
struct RowBand {
    int top = 0;
    int bottom = 0;
    friend bool operator==(const RowBand&, const RowBand&) = default;
};

// The pixels of a picture that differ from the picture before it: for each pixel row, the columns
// from its first to its last changed pixel.
class FrameChanges {
public:
    // Every pixel changed, as for a first picture or a new palette.
    static FrameChanges everything();

    bool any() const { return rows_.any(); }
    const PixelRows& rows() const { return rows_; }
    ColumnSpan columns(int y) const { return columns_[static_cast<std::size_t>(y)]; }
    // The changed rows as ascending maximal runs.
    std::vector<RowBand> bands() const;

    void clear();
    void markAll();
    void mark(int y, ColumnSpan columns);

private:
    PixelRows rows_;
    std::array<ColumnSpan, kPageHeight_px> columns_{};
};

class FrameTracker;

class Frame {
public:
    // A frame on its own: every pixel counts as changed.
    Frame(const Page& page, const Palette& palette, DisplayMode mode);

    const Page& page() const { return page_; }
    const Palette& palette() const { return palette_; }
    DisplayMode mode() const { return mode_; }
    // The pixels that differ from the last frame of the same services whose changes were asked
    // for (all of them at the first, and after a change of palette). Found at the first call.
    const FrameChanges& changes() const;

private:
    friend class FrameTracker;
    Frame(const Page& page, const Palette& palette, DisplayMode mode, FrameTracker& tracker,
          int pageIndex);

    const Page& page_;
    const Palette& palette_;
    DisplayMode mode_;
    FrameTracker* tracker_ = nullptr;
    int pageIndex_ = 0;
    mutable const FrameChanges* changes_ = nullptr;
};

// Kept by the services: a copy of the picture whose changes were last found, and per page the
// rows written since that page was last like it. Rows outside those are known to be equal.
class FrameTracker {
public:
    FrameTracker();

    void wrote(int pageIndex, int top_px, int bottom_px);  // rows [top, bottom), clamped
    void wroteAll(int pageIndex);
    Frame frame(int pageIndex, const Page& page, const Palette& palette, DisplayMode mode);

private:
    friend class Frame;
    const FrameChanges& findChanges(int pageIndex, const Page& page, const Palette& palette);

    bool haveShown_ = false;
    Palette shownPalette_{};
    std::vector<Attribute> shown_;
    std::array<PixelRows, kPageCount> written_;
    FrameChanges changes_;
};

}  // namespace velorin
