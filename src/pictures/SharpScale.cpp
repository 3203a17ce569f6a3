/*
 * Turns a source picture into a scaled one by sampling tables: sharpTaps() says what each
 * destination pixel reads, and reachOf() inverts that, so a change in the source finds the
 * destination pixels it touches. SharpScaler::resize() builds both tables for each axis and has to
 * run before an update. scaleInto() then scales changed source rows across into across_ and blends
 * those rows down into the destination. Updates by rectangles use a scratch block instead and
 * leave across_ behind, so redoAll_ and acrossKept_ record when a partial update would mix in
 * outdated pixels.
 */
#include "pictures/SharpScale.h"

#include <algorithm>
#include <cassert>
#include <cstring>

namespace velorin {

// Scaling 2 pixels to 5 gives factor 2, enlarged_px 4 and denominator 10. The numerators are -1,
// 7, 15, 23 and 31, so the taps are pixel 0, pixel 0, pixel 0 with weight 128, pixel 1, pixel 1:
// only the middle destination pixel is a blend.
std::vector<SharpTap> sharpTaps(int source_px, int destination_px) {
    assert(source_px > 0 && destination_px > 0);
    // In a reduction the quotient is 0, and max() keeps the factor at 1, so the enlarged picture
    // is the source itself. 350 to 960 gives factor 2 and 700 enlarged pixels.
    const std::int64_t factor = std::max(1, destination_px / source_px);
    const std::int64_t enlarged_px = source_px * factor;
    // In enlarged pixels the sample point of destination pixel d is
    // (d + 0.5) * enlarged / destination - 0.5, here times 2 * destination to stay exact.
    const std::int64_t denominator = 2 * std::int64_t{destination_px};
    std::vector<SharpTap> taps(static_cast<std::size_t>(destination_px));
    for (int d = 0; d < destination_px; ++d) {
        const std::int64_t numerator = (2 * std::int64_t{d} + 1) * enlarged_px - destination_px;
        SharpTap& tap = taps[static_cast<std::size_t>(d)];
        // The tap keeps its default, a plain copy of source pixel 0. Leaving here also keeps
        // negative numerators away from the division and remainder below, which would round
        // towards zero.
        if (numerator <= 0) continue;  // left of the first centre
        const std::int64_t enlarged = numerator / denominator;
        // The last enlarged pixel has no right neighbour. Catching it here guarantees that a tap
        // with a weight has first + 1 inside the source, which the readers of the taps rely on
        // without a check.
        if (enlarged >= enlarged_px - 1) {
            tap.first = source_px - 1;
            continue;
        }
        tap.first = static_cast<int>(enlarged / factor);
        if ((enlarged + 1) / factor == tap.first) continue;  // both inside one source pixel
        const std::int64_t fraction = numerator % denominator;
        const int weight =
            static_cast<int>((fraction * kSharpWeightOne + denominator / 2) / denominator);
        // Rounding can lift a fraction just below 1 to 256: 1997 of 2000 gives (1997 * 256 + 1000)
        // / 2000 = 256. That is a plain copy of the next pixel, stored as such so that weights
        // stay within 1..255.
        if (weight == kSharpWeightOne) {
            ++tap.first;
        } else {
            tap.weight = weight;
        }
    }
    return taps;
}

void scaleRow(std::span<const std::uint32_t> source, std::span<const SharpTap> taps,
              std::span<std::uint32_t> destination) {
    assert(destination.size() == taps.size());
    for (std::size_t i = 0; i < taps.size(); ++i) {
        const SharpTap tap = taps[i];
        const std::uint32_t a = source[static_cast<std::size_t>(tap.first)];
        // The neighbour is read only when it has a share, as the last source pixel has none.
        // Masking clears the X byte of copies as blendXrgb does for blends, so later passes can
        // copy these words unchanged.
        destination[i] = tap.weight == 0
                             ? a & 0xFFFFFFu
                             : blendXrgb(a, source[static_cast<std::size_t>(tap.first) + 1],
                                         static_cast<std::uint32_t>(tap.weight));
    }
}

std::vector<RowRange> affectedRows(std::span<const SharpTap> row_taps,
                                   const std::vector<bool>& changed_source_rows) {
    std::vector<RowRange> ranges;
    for (std::size_t d = 0; d < row_taps.size(); ++d) {
        const SharpTap tap = row_taps[d];
        const auto first = static_cast<std::size_t>(tap.first);
        // The weight is tested before first + 1 is looked up, which keeps the index in range for
        // taps on the last source row.
        const bool affected =
            changed_source_rows[first] || (tap.weight != 0 && changed_source_rows[first + 1]);
        if (!affected) continue;
        const int row = static_cast<int>(d);
        // Rows come in ascending order, so only the last range can grow. Affected rows 3, 4 and 7
        // become {3, 5} and {7, 8}.
        if (!ranges.empty() && ranges.back().end == row) {
            ranges.back().end = row + 1;
        } else {
            ranges.push_back({row, row + 1});
        }
    }
    return ranges;
}

namespace {

// Lets callers that know only whole rows use the column-wise path. Unmarked rows keep a default
// span, which has to count as empty for scaleInto() to skip them.
std::vector<ColumnSpan> fullRows(const std::vector<bool>& changed_source_rows, int width_px) {
    std::vector<ColumnSpan> columns(changed_source_rows.size());
    for (std::size_t row = 0; row < columns.size(); ++row) {
        if (changed_source_rows[row]) columns[row] = {0, width_px};
    }
    return columns;
}

// scaleInto() starts a new rectangle only after a row it left alone, so the ranges made from its
// result are ascending and never adjacent.
std::vector<RowRange> rowsOf(const std::vector<ScaledRect>& rects) {
    std::vector<RowRange> ranges;
    for (const ScaledRect& rect : rects) ranges.push_back({rect.y, rect.y + rect.height});
    return ranges;
}

// The result also covers the gap between the two: {2, 4} and {8, 9} give {2, 9}. An empty span is
// dropped first, since its ends must not pull on the bounds.
ColumnSpan unite(ColumnSpan a, ColumnSpan b) {
    if (a.empty()) return b;
    if (b.empty()) return a;
    return {std::min(a.first_px, b.first_px), std::max(a.end_px, b.end_px)};
}

// Per source pixel, the destination pixels that sample it.
std::vector<ColumnSpan> reachOf(const std::vector<SharpTap>& taps, int source_px) {
    // With the taps for 2 to 5 pixels, source pixel 0 reaches [0, 3) and pixel 1 reaches [2, 5);
    // the blended destination pixel 2 belongs to both. A source pixel that a reduction skips keeps
    // an empty span.
    std::vector<ColumnSpan> reach(static_cast<std::size_t>(source_px));
    for (std::size_t d = 0; d < taps.size(); ++d) {
        const SharpTap tap = taps[d];
        const int at = static_cast<int>(d);
        for (int c = tap.first; c <= tap.first + (tap.weight != 0 ? 1 : 0); ++c)
            reach[static_cast<std::size_t>(c)] =
                unite(reach[static_cast<std::size_t>(c)], {at, at + 1});
    }
    return reach;
}

// The destination pixels that sample source pixels [first, end): as the reach grows with the
// source pixel, that of the outer ones that reach any.
ColumnSpan reachedSpan(const std::vector<ColumnSpan>& reach, int first, int end) {
    // Clamping lets callers pass ranges that stick out of the picture. With the 2 to 5 reach, [1,
    // 9) becomes [1, 2) and yields destination pixels [2, 5).
    first = std::max(first, 0);
    end = std::min(end, static_cast<int>(reach.size()));
    while (first < end && reach[static_cast<std::size_t>(first)].empty()) ++first;
    while (end > first && reach[static_cast<std::size_t>(end - 1)].empty()) --end;
    if (first >= end) return {};
    return {reach[static_cast<std::size_t>(first)].first_px,
            reach[static_cast<std::size_t>(end - 1)].end_px};
}

}  // namespace

SharpScaler::SharpScaler(int source_width_px, int source_height_px)
    : sourceWidth_px_(source_width_px), sourceHeight_px_(source_height_px) {}

void SharpScaler::resize(int width_px, int height_px) {
    assert(width_px > 0 && height_px > 0);
    // An unchanged size keeps the tables and cached rows, and leaves a pending full redo pending.
    if (width_px == width_px_ && height_px == height_px_) return;
    width_px_ = width_px;
    height_px_ = height_px;
    columnTaps_ = sharpTaps(sourceWidth_px_, width_px);
    rowTaps_ = sharpTaps(sourceHeight_px_, height_px);
    columnReach_ = reachOf(columnTaps_, sourceWidth_px_);
    rowReach_ = reachOf(rowTaps_, sourceHeight_px_);
    // One row per source row, but already at destination width. The zeros are not picture data, so
    // redoAll_ has to be set below or a partial update would blend them in.
    across_.assign(static_cast<std::size_t>(sourceHeight_px_) * width_px, 0);
    pixels_.clear();  // made by the next update(), when there is one
    redoAll_ = true;
}

std::vector<RowRange> SharpScaler::update(std::span<const std::uint32_t> source,
                                          const std::vector<bool>& changed_source_rows) {
    const auto size = static_cast<std::size_t>(width_px_) * static_cast<std::size_t>(height_px_);
    // Holds after a resize and after an updateInto() that dropped the picture. The fresh buffer is
    // all zero, so marked rows alone would leave the rest black.
    if (pixels_.size() != size) {
        pixels_.assign(size, 0);
        redoAll_ = true;
    }
    return rowsOf(scaleInto(source, fullRows(changed_source_rows, sourceWidth_px_), pixels_.data(),
                            static_cast<std::size_t>(width_px_)));
}

std::vector<RowRange> SharpScaler::updateInto(std::span<const std::uint32_t> source,
                                              const std::vector<bool>& changed_source_rows,
                                              std::uint32_t* destination, std::size_t pitch_px) {
    return rowsOf(
        updateInto(source, fullRows(changed_source_rows, sourceWidth_px_), destination, pitch_px));
}

std::vector<ScaledRect> SharpScaler::updateInto(std::span<const std::uint32_t> source,
                                                std::span<const ColumnSpan> changed_columns,
                                                std::uint32_t* destination, std::size_t pitch_px) {
    if (!pixels_.empty()) {  // no longer the picture: a later update() starts afresh
        pixels_ = {};
        // Earlier results went to pixels_ and the caller's buffer may lack them, so this very call
        // has to write the whole destination.
        redoAll_ = true;
    }
    return scaleInto(source, changed_columns, destination, pitch_px);
}

std::vector<ScaledRect> SharpScaler::updateInto(std::span<const std::uint32_t> source,
                                                std::span<const SourceRect> changed,
                                                std::uint32_t* destination, std::size_t pitch_px) {
    if (!pixels_.empty()) {
        pixels_ = {};
        redoAll_ = true;
    }
    // A pending full redo ignores the rectangles: the empty spans only satisfy the size check, as
    // scaleInto() takes whole rows while redoAll_ is set. The single rectangle returned then
    // stands for the entire picture, whatever `changed` held.
    if (redoAll_) {
        const std::vector<ColumnSpan> none(static_cast<std::size_t>(sourceHeight_px_));
        scaleInto(source, none, destination, pitch_px);
        return {{0, 0, width_px_, height_px_}};
    }
    assert(source.size() == static_cast<std::size_t>(sourceWidth_px_) * sourceHeight_px_);
    const auto sourceWidth = static_cast<std::size_t>(sourceWidth_px_);
    std::vector<ScaledRect> rects;
    for (const SourceRect& rect : changed) {
        const ColumnSpan columns = reachedSpan(columnReach_, rect.left_px, rect.right_px);
        const ColumnSpan rows = reachedSpan(rowReach_, rect.top_px, rect.bottom_px);
        if (columns.empty() || rows.empty()) continue;
        const auto first = static_cast<std::size_t>(columns.first_px);
        const auto count = static_cast<std::size_t>(columns.end_px - columns.first_px);
        // Across, the source rows the destination rows sample, into a small block of their own
        // rather than the rows kept for update(): a frame then touches little memory besides
        // the destination.
        const int top = rowTaps_[static_cast<std::size_t>(rows.first_px)].first;
        // Taps ascend, so the first destination row gives the topmost source row needed. The block
        // can exceed the changed rows: in 2 to 5, a change in source row 1 redoes destination rows
        // [2, 5), and row 2 also blends source row 0, so top is 0 and bottom 2.
        int bottom = top + 1;
        for (int y = rows.first_px; y < rows.end_px; ++y) {
            const SharpTap tap = rowTaps_[static_cast<std::size_t>(y)];
            bottom = std::max(bottom, tap.first + (tap.weight != 0 ? 2 : 1));
        }
        rectAcross_.resize(static_cast<std::size_t>(bottom - top) * count);
        for (int row = top; row < bottom; ++row) {
            // The source row is passed whole because taps hold absolute source columns; only the
            // taps are cut down to the destination columns wanted.
            scaleRow(
                source.subspan(static_cast<std::size_t>(row) * sourceWidth, sourceWidth),
                std::span(columnTaps_).subspan(first, count),
                std::span(rectAcross_).subspan(static_cast<std::size_t>(row - top) * count, count));
        }
        for (int y = rows.first_px; y < rows.end_px; ++y) {
            const SharpTap tap = rowTaps_[static_cast<std::size_t>(y)];
            // Block rows count from `top`, so the tap's source row is shifted by it. The loop that
            // set `bottom` ensures that the row after it is present whenever the tap has a weight.
            const std::uint32_t* upper =
                rectAcross_.data() + static_cast<std::size_t>(tap.first - top) * count;
            std::uint32_t* out = destination + static_cast<std::size_t>(y) * pitch_px + first;
            if (tap.weight == 0) {
                std::memcpy(out, upper, count * sizeof(std::uint32_t));
            } else {
                const std::uint32_t* lower = upper + count;
                const auto weight = static_cast<std::uint32_t>(tap.weight);
                for (std::size_t x = 0; x < count; ++x)
                    out[x] = blendXrgb(upper[x], lower[x], weight);
            }
        }
        rects.push_back({columns.first_px, rows.first_px, columns.end_px - columns.first_px,
                         rows.end_px - rows.first_px});
    }
    // across_ still holds these source rows as they were before the change, so scaleInto() may not
    // build on it until it has rescaled every row.
    acrossKept_ = false;
    return rects;
}

void ChangedRects::add(int y, int first_px, int end_px) {
    for (SourceRect& rect : rects_) {
        // bottom_px is exclusive, so y == bottom_px is the row directly below; the row directly
        // above the rectangle counts as touching too.
        if (y < rect.top_px - 1 || y > rect.bottom_px) continue;
        // With a gap of 16, a rectangle ending at column 10 takes in a run starting at 26, but not
        // one starting at 27.
        if (first_px > rect.right_px + gap_px_ || end_px < rect.left_px - gap_px_) continue;
        // The run joins the first rectangle that fits. Growth may make it overlap another one, and
        // the two are not merged; the rectangle updates accept overlaps and just redo the shared
        // pixels.
        rect = {std::min(rect.left_px, first_px), std::min(rect.top_px, y),
                std::max(rect.right_px, end_px), std::max(rect.bottom_px, y + 1)};
        return;
    }
    rects_.push_back({first_px, y, end_px, y + 1});
    // With a limit of 32, the 33rd rectangle triggers the collapse into one, which bounds both the
    // list and the search above.
    if (rects_.size() <= limit_) return;
    SourceRect bounds = rects_.front();
    for (const SourceRect& rect : rects_) {
        bounds = {std::min(bounds.left_px, rect.left_px), std::min(bounds.top_px, rect.top_px),
                  std::max(bounds.right_px, rect.right_px),
                  std::max(bounds.bottom_px, rect.bottom_px)};
    }
    rects_.assign(1, bounds);
}

std::vector<ScaledRect> SharpScaler::scaleInto(std::span<const std::uint32_t> source,
                                               std::span<const ColumnSpan> changed_columns,
                                               std::uint32_t* destination, std::size_t pitch_px) {
    assert(width_px_ > 0);
    assert(pitch_px >= static_cast<std::size_t>(width_px_));
    assert(source.size() == static_cast<std::size_t>(sourceWidth_px_) * sourceHeight_px_);
    assert(changed_columns.size() == static_cast<std::size_t>(sourceHeight_px_));
    // Partial work needs across_ to match the source as of the last update. When it does not, each
    // row is rescaled at full width, whatever the caller marked, and across_ is valid again
    // afterwards.
    const bool all = redoAll_ || !acrossKept_;
    redoAll_ = false;
    acrossKept_ = true;

    // Across: each changed source row, in the destination columns that sample its change.
    const auto width = static_cast<std::size_t>(width_px_);
    const auto sourceWidth = static_cast<std::size_t>(sourceWidth_px_);
    // Cleared on each call, as the pass down reads an empty span as a source row that has not
    // changed.
    acrossRedone_.assign(static_cast<std::size_t>(sourceHeight_px_), {});
    for (std::size_t row = 0; row < acrossRedone_.size(); ++row) {
        ColumnSpan changed = all ? ColumnSpan{0, sourceWidth_px_} : changed_columns[row];
        changed.first_px = std::max(changed.first_px, 0);
        changed.end_px = std::min(changed.end_px, sourceWidth_px_);
        if (changed.empty()) continue;
        // The reach of the columns grows with them, so the span's ends bound it (columns that
        // no destination pixel samples, in a reduction, reach nothing).
        int firstColumn = changed.first_px;
        int lastColumn = changed.end_px - 1;
        auto reaches = [this](int c) { return !columnReach_[static_cast<std::size_t>(c)].empty(); };
        while (firstColumn <= lastColumn && !reaches(firstColumn)) ++firstColumn;
        while (lastColumn >= firstColumn && !reaches(lastColumn)) --lastColumn;
        if (firstColumn > lastColumn) continue;
        // These are destination columns, not source ones: in 2 to 5, a change in source column 1
        // redoes [2, 5).
        const ColumnSpan redo{columnReach_[static_cast<std::size_t>(firstColumn)].first_px,
                              columnReach_[static_cast<std::size_t>(lastColumn)].end_px};
        const auto first = static_cast<std::size_t>(redo.first_px);
        const auto count = static_cast<std::size_t>(redo.end_px - redo.first_px);
        scaleRow(source.subspan(row * sourceWidth, sourceWidth),
                 std::span(columnTaps_).subspan(first, count),
                 std::span(across_).subspan(row * width + first, count));
        acrossRedone_[row] = redo;
    }
    // Down: each destination row that samples a row redone, in the columns redone there.
    std::vector<ScaledRect> rects;
    for (int y = 0; y < height_px_; ++y) {
        const SharpTap tap = rowTaps_[static_cast<std::size_t>(y)];
        const auto upperRow = static_cast<std::size_t>(tap.first);
        // A blend needs redoing if either source row changed. In columns where only one did, the
        // other row's cached pixels are still current, which is why across_ outlives the call.
        const ColumnSpan columns =
            tap.weight == 0 ? acrossRedone_[upperRow]
                            : unite(acrossRedone_[upperRow], acrossRedone_[upperRow + 1]);
        if (columns.empty()) continue;
        const auto first = static_cast<std::size_t>(columns.first_px);
        const auto end = static_cast<std::size_t>(columns.end_px);
        const std::uint32_t* upper = &across_[upperRow * width];
        std::uint32_t* out = destination + static_cast<std::size_t>(y) * pitch_px;
        if (tap.weight == 0) {
            std::memcpy(out + first, upper + first, (end - first) * sizeof(std::uint32_t));
        } else {
            const std::uint32_t* lower = upper + width;
            const auto weight = static_cast<std::uint32_t>(tap.weight);
            for (std::size_t x = first; x < end; ++x)
                out[x] = blendXrgb(upper[x], lower[x], weight);
        }
        // Consecutive rows share one rectangle widened to hold both: columns [2, 5) in row 4 and
        // [8, 9) in row 5 give x 2, width 7, height 2. It may thus include pixels that were not
        // rewritten but are still correct.
        if (!rects.empty() && rects.back().y + rects.back().height == y) {
            ScaledRect& rect = rects.back();
            const ColumnSpan joined = unite({rect.x, rect.x + rect.width}, columns);
            rect.x = joined.first_px;
            rect.width = joined.end_px - joined.first_px;
            ++rect.height;
        } else {
            rects.push_back({columns.first_px, y, columns.end_px - columns.first_px, 1});
        }
    }
    return rects;
}

}  // namespace velorin
