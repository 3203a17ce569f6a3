#pragma once
// Sharp-bilinear scaling on the CPU, for the window. The picture is enlarged as if in two steps:
// first by the largest whole factor that fits (each pixel copied, so edges stay hard), then
// linearly to the final size, which blurs each edge over one enlarged pixel (less than two
// destination pixels) however large the picture is. Both steps fold into one tap per destination
// pixel and axis: a source pixel, and the share (in 256ths) of its right or lower neighbour. At a
// whole factor every share is 0, so the result is an exact copy. The scaling is separable: rows are
// first scaled across into a cache (one per source row), then destination rows blend two cached
// rows, so a change to a few source rows costs only the destination rows that sample them. Pixels
// are XRGB8888 words; the X byte of a result is 0.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "ega/Frame.h"

namespace velorin {

inline constexpr int kSharpWeightOne = 256;

// One destination pixel along one axis.
struct SharpTap {
    int first = 0;   // the source pixel
    int weight = 0;  // share of source pixel first + 1, 1..255; 0: a copy of `first`
    friend bool operator==(const SharpTap&, const SharpTap&) = default;
};

// The taps for scaling `source_px` pixels to `destination_px` pixels (both > 0). Destination
// pixel d samples the enlarged picture at its centre, (d + 0.5) * enlarged / destination, as a GPU
// samples a texture; points beyond the outer pixel centres take the outer pixel.
std::vector<SharpTap> sharpTaps(int source_px, int destination_px);

// a * (1 - weight / 256) + b * weight / 256 per channel, rounded; weight 0..256.
inline std::uint32_t blendXrgb(std::uint32_t a, std::uint32_t b, std::uint32_t weight) {
    const std::uint32_t keep = kSharpWeightOne - weight;
    const std::uint32_t redBlue =
        ((a & 0xFF00FFu) * keep + (b & 0xFF00FFu) * weight + 0x800080u) >> 8;
    const std::uint32_t green = ((a & 0x00FF00u) * keep + (b & 0x00FF00u) * weight + 0x8000u) >> 8;
    return (redBlue & 0xFF00FFu) | (green & 0x00FF00u);
}

// destination[i] = source[taps[i].first] blended with its neighbour; sizes must agree with the
// taps (destination.size() == taps.size(), every tap inside source).
void scaleRow(std::span<const std::uint32_t> source, std::span<const SharpTap> taps,
              std::span<std::uint32_t> destination);

// Destination rows [begin, end).
struct RowRange {
    int begin = 0;
    int end = 0;
    friend bool operator==(const RowRange&, const RowRange&) = default;
};

// A rectangle of destination pixels.
struct ScaledRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    friend bool operator==(const ScaledRect&, const ScaledRect&) = default;
};

// A rectangle of source pixels: columns [left_px, right_px), rows [top_px, bottom_px).
struct SourceRect {
    int left_px = 0;
    int top_px = 0;
    int right_px = 0;
    int bottom_px = 0;
    friend bool operator==(const SourceRect&, const SourceRect&) = default;
};

// Gathers the changed pixels of a picture, given as runs row by row, into a few rectangles that
// cover them: a run joins a rectangle it touches, or comes within `gap_px` columns of, in its own
// row or the one above; a changed picture whose runs lie apart then costs the runs, not the span
// from the first to the last. Past `limit` rectangles they all become one, their bounds.
class ChangedRects {
public:
    explicit ChangedRects(int gap_px = 16, std::size_t limit = 32)
        : gap_px_(gap_px), limit_(limit) {}

    void add(int y, int first_px, int end_px);  // columns [first, end) of row y, first < end
    const std::vector<SourceRect>& rects() const { return rects_; }
    bool empty() const { return rects_.empty(); }
    void clear() { rects_.clear(); }

private:
    int gap_px_;
    std::size_t limit_;
    std::vector<SourceRect> rects_;
};

// The destination rows whose taps sample a row marked in `changed_source_rows`, as ascending,
// disjoint, non-adjacent ranges.
std::vector<RowRange> affectedRows(std::span<const SharpTap> row_taps,
                                   const std::vector<bool>& changed_source_rows);

// A destination picture kept up to date from a source picture of fixed size.
class SharpScaler {
public:
    SharpScaler(int source_width_px, int source_height_px);

    // Sets the destination size (both > 0); the next update redoes every row.
    void resize(int width_px, int height_px);
    // The next update redoes every row (for a destination that is new).
    void redoAll() { redoAll_ = true; }

    // Brings the picture up to date after the source rows marked in `changed_source_rows` (one
    // flag per source row) changed; `source` holds the whole source picture, row-major. Returns
    // the destination rows that were redone.
    std::vector<RowRange> update(std::span<const std::uint32_t> source,
                                 const std::vector<bool>& changed_source_rows);
    // The same, for a picture kept by the caller: `height_px()` rows of `pitch_px` words from
    // `destination` on, the first `width_px()` of each the picture, as the last update into it
    // left them; the rest of each row is left alone. pixels() is then not kept.
    std::vector<RowRange> updateInto(std::span<const std::uint32_t> source,
                                     const std::vector<bool>& changed_source_rows,
                                     std::uint32_t* destination, std::size_t pitch_px);
    // The same after only the columns `changed_columns[row]` of each source row changed, so
    // that only the destination pixels that sample them are redone. Returns rectangles that
    // cover them, one per run of consecutive destination rows, from the top down.
    std::vector<ScaledRect> updateInto(std::span<const std::uint32_t> source,
                                       std::span<const ColumnSpan> changed_columns,
                                       std::uint32_t* destination, std::size_t pitch_px);

    // The same after only the pixels in `changed` changed (rectangles that may overlap): returns
    // for each the destination rectangle of the pixels that sample it, in the same order, and
    // nothing for those that no destination pixel samples. The next update of another kind then
    // redoes every row.
    std::vector<ScaledRect> updateInto(std::span<const std::uint32_t> source,
                                       std::span<const SourceRect> changed,
                                       std::uint32_t* destination, std::size_t pitch_px);

    int width_px() const { return width_px_; }
    int height_px() const { return height_px_; }
    // The picture of update(), row-major, width_px() words a row.
    const std::vector<std::uint32_t>& pixels() const { return pixels_; }

private:
    std::vector<ScaledRect> scaleInto(std::span<const std::uint32_t> source,
                                      std::span<const ColumnSpan> changed_columns,
                                      std::uint32_t* destination, std::size_t pitch_px);

    int sourceWidth_px_;
    int sourceHeight_px_;
    int width_px_ = 0;
    int height_px_ = 0;
    bool redoAll_ = true;
    std::vector<SharpTap> columnTaps_;
    std::vector<SharpTap> rowTaps_;
    // Per source column, the destination columns [first_px, end_px) that sample it.
    std::vector<ColumnSpan> columnReach_;
    // Per source row, the destination rows [first_px, end_px) that sample it.
    std::vector<ColumnSpan> rowReach_;
    std::vector<ColumnSpan> acrossRedone_;   // per source row, the columns scaled anew
    std::vector<std::uint32_t> across_;      // each source row scaled across: source height rows
    bool acrossKept_ = true;                 // across_ is the source's (no update by rectangles)
    std::vector<std::uint32_t> rectAcross_;  // the rows of one rectangle scaled across
    std::vector<std::uint32_t> pixels_;      // the picture of update(); empty until then
};

}  // namespace velorin
