// Sharp-bilinear taps, the row scaler and the incremental picture the window shows.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "pictures/SharpScale.h"

namespace velorin {
namespace {

// At a whole factor each destination pixel lies inside one source pixel, so no weight is needed.
// At factor 2, for example, d = 5 has to take source pixel 2 with weight 0.
TEST(SharpTaps, WholeFactorsAreExactCopies) {
    struct Case {
        int source_px, destination_px;
    };
    for (const Case c : {Case{640, 640}, Case{640, 1280}, Case{640, 1920}, Case{350, 700},
                         Case{350, 1050}, Case{1, 7}}) {
        SCOPED_TRACE(testing::Message() << c.source_px << " -> " << c.destination_px);
        const std::vector<SharpTap> taps = sharpTaps(c.source_px, c.destination_px);
        ASSERT_EQ(taps.size(), static_cast<std::size_t>(c.destination_px));
        const int factor = c.destination_px / c.source_px;
        for (int d = 0; d < c.destination_px; ++d) {
            ASSERT_EQ(taps[static_cast<std::size_t>(d)], (SharpTap{d / factor, 0})) << "d " << d;
        }
    }
}

TEST(SharpTaps, BlendOnlyAcrossSourceEdgesAndStayInside) {
    struct Case {
        int source_px, destination_px;
    };
    // The sizes lie between whole factors, some just one pixel off (1281, 2559, 1079), and two of
    // them shrink the picture. The bounds on the taps hold for all of them, the limits on blending
    // only for enlarging.
    for (const Case c : {Case{640, 1281}, Case{640, 1440}, Case{640, 2559}, Case{350, 960},
                         Case{350, 1079}, Case{640, 320}, Case{350, 240}, Case{2, 3}}) {
        SCOPED_TRACE(testing::Message() << c.source_px << " -> " << c.destination_px);
        const std::vector<SharpTap> taps = sharpTaps(c.source_px, c.destination_px);
        int previous = 0;
        int blended = 0;
        for (const SharpTap& tap : taps) {
            ASSERT_GE(tap.first, previous);
            // A tap with a weight also reads the pixel after `first`, so it has to start before
            // the last source pixel. With weight 0 only `first` is read, and the last pixel is
            // allowed.
            ASSERT_LT(tap.first + (tap.weight != 0 ? 1 : 0), c.source_px);
            ASSERT_GE(tap.weight, 0);
            // The weight never reaches the full value: a pixel taken wholly from the neighbour has
            // to be written as that neighbour with weight 0.
            ASSERT_LT(tap.weight, kSharpWeightOne);
            previous = tap.first;
            blended += tap.weight != 0 ? 1 : 0;
        }
        EXPECT_EQ(taps.front().first, 0);
        // The last tap has to reach the last source pixel, directly or through its neighbour, so
        // that no edge of the picture is cut off.
        EXPECT_EQ(taps.back().first + (taps.back().weight != 0 ? 1 : 0), c.source_px - 1);
        // Enlarging, at most two blended pixels per source edge; plain linear scaling blends
        // nearly every pixel.
        if (c.destination_px >= c.source_px) {
            // A row of source_px pixels has source_px - 1 inner edges. For 640 to 1440 that allows
            // 1278 blended pixels, and the next check asks for at least 640 plain copies, one per
            // source pixel on average.
            EXPECT_LE(blended, 2 * (c.source_px - 1));
            EXPECT_GE(c.destination_px - blended, c.source_px);
        }
    }
}

// A one pixel wide white line on black, at every position, keeps its hard edges: a solid core
// as wide as the whole factor allows and a ramp of at most two pixels on each side.
TEST(SharpScaleRow, OnePixelLineStaysSharp) {
    constexpr int kSource = 640;
    for (const int destination : {1281, 1440, 1700, 1920, 2559}) {
        const std::vector<SharpTap> taps = sharpTaps(kSource, destination);
        // Integer division gives the whole part of the factor: 2 for 1281 to 1700, 3 for 1920 and
        // 2559.
        const int factor = destination / kSource;
        std::vector<std::uint32_t> row(kSource, 0);
        std::vector<std::uint32_t> out(static_cast<std::size_t>(destination));
        for (int x = 0; x < kSource; ++x) {
            SCOPED_TRACE(testing::Message() << "width " << destination << ", line at " << x);
            row.assign(kSource, 0);
            row[static_cast<std::size_t>(x)] = 0xFFFFFF;
            scaleRow(row, taps, out);
            std::vector<int> lit;  // positions of the non-black pixels
            std::vector<int> solid;
            for (int d = 0; d < destination; ++d) {
                const std::uint32_t p = out[static_cast<std::size_t>(d)];
                if (p != 0) lit.push_back(d);
                if (p == 0xFFFFFF) solid.push_back(d);
            }
            // A ramp may cost the line one of its whole pixels, so factor - 1 are required: one at
            // 1440, two at 1920. As the factor is at least 2 here, `solid` is never empty and its
            // ends can be read below.
            ASSERT_GE(static_cast<int>(solid.size()), factor - 1);
            ASSERT_FALSE(lit.empty());
            // The positions are ascending, so they form one piece without gaps exactly when the
            // distance from first to last, plus one, equals their number.
            ASSERT_EQ(lit.back() - lit.front() + 1, static_cast<int>(lit.size()));  // one piece
            ASSERT_EQ(solid.back() - solid.front() + 1, static_cast<int>(solid.size()));
            ASSERT_LE(solid.front() - lit.front(), 2);
            ASSERT_LE(lit.back() - solid.back(), 2);
        }
    }
}

TEST(SharpScaleRow, BlendsChannelsSeparatelyAndRounds) {
    // The weight is the second pixel's share in 256ths. Half of 255 is 127.5, which rounds up to
    // 0x80.
    EXPECT_EQ(blendXrgb(0x000000, 0xFFFFFF, 128), 0x808080u);
    // Red is 255 * 192 / 256 = 191.25, which gives 0xBF, and blue is 255 * 64 / 256 = 63.75, which
    // gives 0x40. Cutting off instead of rounding would make the blue 0x3F.
    EXPECT_EQ(blendXrgb(0xFF0000, 0x0000FF, 64), 0xBF0040u);
    // The top byte isn't a colour and comes out as zero, even when both pixels have it set.
    EXPECT_EQ(blendXrgb(0xFF123456, 0xFF123456, 77), 0x123456u);  // equal pixels unchanged
    EXPECT_EQ(blendXrgb(0xAA5500, 0x00AAFF, 0), 0xAA5500u);
    EXPECT_EQ(blendXrgb(0xAA5500, 0x00AAFF, 256), 0x00AAFFu);
}

TEST(AffectedRows, CoverExactlyTheRowsThatSampleAChangedRow) {
    // The seed is fixed, so a failure comes back with the same rows on the next run.
    std::mt19937 random(5);
    for (const int destination : {350, 700, 959, 960, 1079, 240}) {
        const std::vector<SharpTap> taps = sharpTaps(350, destination);
        for (int trial = 0; trial < 40; ++trial) {
            std::vector<bool> changed(350, false);
            // From 0 to 7 rows are drawn, and the same row may come up twice. In trial 0 nothing
            // has changed, so there must be no range at all. The next two trials add the first and
            // the last row, where a mistake at the border would show.
            const int count = trial % 8;
            for (int i = 0; i < count; ++i) changed[random() % 350] = true;
            if (trial == 1) changed[0] = true;
            if (trial == 2) changed[349] = true;
            const std::vector<RowRange> ranges = affectedRows(taps, changed);
            std::vector<bool> marked(static_cast<std::size_t>(destination), false);
            int previousEnd = -1;
            for (const RowRange& range : ranges) {
                ASSERT_LT(range.begin, range.end);
                // Ranges exclude their end, so one that begins where the last ended would touch
                // it. The strict comparison demands that such neighbours are joined; the start
                // value of -1 lets the first range begin at row 0.
                ASSERT_GT(range.begin, previousEnd);  // ascending, apart
                previousEnd = range.end;
                for (int y = range.begin; y < range.end; ++y)
                    marked[static_cast<std::size_t>(y)] = true;
            }
            for (int y = 0; y < destination; ++y) {
                const SharpTap tap = taps[static_cast<std::size_t>(y)];
                // The expected answer comes straight from the tap. The next source row is looked
                // at only when it has a weight, which also keeps the index inside `changed` for a
                // tap on the last row.
                const bool samples =
                    changed[static_cast<std::size_t>(tap.first)] ||
                    (tap.weight != 0 && changed[static_cast<std::size_t>(tap.first) + 1]);
                // Checks both directions: a missed row would leave an old picture on the screen,
                // and one too many would be redone for nothing.
                ASSERT_EQ(marked[static_cast<std::size_t>(y)], samples)
                    << "height " << destination << ", row " << y;
            }
        }
    }
}

// After any series of partial updates the picture equals one scaled from scratch.
TEST(SharpScaler, PartialUpdatesMatchAFullRescale) {
    constexpr int kWidth = 64;
    constexpr int kHeight = 35;
    std::mt19937 random(11);
    std::vector<std::uint32_t> source(kWidth * kHeight);
    for (std::uint32_t& p : source) p = random() & 0xFFFFFF;
    // Says that no row has changed. A scaler that has just got its size must redo everything all
    // the same, and the tests use that to get a full rescale for comparison.
    const std::vector<bool> none(kHeight, false);

    SharpScaler scaler(kWidth, kHeight);
    scaler.resize(150, 96);
    const std::vector<RowRange> first = scaler.update(source, none);
    EXPECT_EQ(first, (std::vector<RowRange>{{0, 96}}));  // a new size redoes everything
    EXPECT_TRUE(scaler.update(source, none).empty());

    for (int step = 0; step < 30; ++step) {
        // The size changes in the middle of the series. The update after it is told of three rows
        // at most, but has to fill the whole new picture.
        if (step == 15) scaler.resize(203, 131);
        std::vector<bool> changed(kHeight, false);
        for (int i = 0; i < 3; ++i) {
            const int row = static_cast<int>(random() % kHeight);
            changed[static_cast<std::size_t>(row)] = true;
            source[static_cast<std::size_t>(row * kWidth) + random() % kWidth] =
                random() & 0xFFFFFF;
        }
        scaler.update(source, changed);

        SharpScaler fresh(kWidth, kHeight);
        fresh.resize(scaler.width_px(), scaler.height_px());
        fresh.update(source, none);
        ASSERT_EQ(scaler.pixels(), fresh.pixels()) << "after step " << step;
    }
}

// A picture kept by the caller, with room to spare in its rows, is kept as the scaler keeps its
// own: the same rows redone, the same pixels, the rest of each row untouched; after redoAll() a
// new destination gets the whole picture.
TEST(SharpScaler, UpdatesIntoTheCallersPictureMatchItsOwn) {
    constexpr int kWidth = 64;
    constexpr int kHeight = 35;
    // The top byte is set, while source pixels are cut to 24 bits, so no scaled pixel can equal
    // this value and any write past the width of a row shows up.
    constexpr std::uint32_t kSpare = 0xDEADBEEF;
    std::mt19937 random(12);
    std::vector<std::uint32_t> source(kWidth * kHeight);
    for (std::uint32_t& p : source) p = random() & 0xFFFFFF;

    SharpScaler own(kWidth, kHeight);
    SharpScaler kept(kWidth, kHeight);
    std::size_t pitch = 0;
    std::vector<std::uint32_t> picture;
    // Both scalers and the picture have to change size together, since the rows are compared one
    // by one. The pitch counts pixels, not bytes, and leaves 7 spare ones at the end of each row.
    auto resize = [&](int width, int height) {
        own.resize(width, height);
        kept.resize(width, height);
        pitch = static_cast<std::size_t>(width) + 7;
        picture.assign(pitch * static_cast<std::size_t>(height), kSpare);
    };
    auto expectSame = [&](int step) {
        for (int y = 0; y < own.height_px(); ++y) {
            // The two pictures are laid out differently: rows start every `pitch` pixels in the
            // caller's and every width_px() pixels in the scaler's own.
            const auto row = picture.begin() + static_cast<std::ptrdiff_t>(y * pitch);
            ASSERT_TRUE(
                std::equal(row, row + own.width_px(), own.pixels().begin() + y * own.width_px()))
                << "step " << step << ", row " << y;
            ASSERT_TRUE(std::all_of(row + own.width_px(), row + static_cast<std::ptrdiff_t>(pitch),
                                    [&](std::uint32_t p) { return p == kSpare; }))
                << "step " << step << ", row " << y;
        }
    };
    resize(150, 96);
    for (int step = 0; step < 30; ++step) {
        if (step == 15) resize(203, 131);
        std::vector<bool> changed(kHeight, false);
        for (int i = 0; i < 3; ++i) {
            const int row = static_cast<int>(random() % kHeight);
            changed[static_cast<std::size_t>(row)] = true;
            source[static_cast<std::size_t>(row * kWidth) + random() % kWidth] =
                random() & 0xFFFFFF;
        }
        // Both scalers get the same source and the same flags, so they have to report the same
        // ranges as well as produce the same pixels.
        EXPECT_EQ(kept.updateInto(source, changed, picture.data(), pitch),
                  own.update(source, changed))
            << "step " << step;
        expectSame(step);
    }
    // Wiping the picture stands for a new destination, which the scaler can't notice by itself.
    // With no row marked as changed, only redoAll() makes the next call fill it again.
    std::fill(picture.begin(), picture.end(), kSpare);
    kept.redoAll();
    EXPECT_EQ(kept.updateInto(source, std::vector<bool>(kHeight, false), picture.data(), pitch),
              (std::vector<RowRange>{{0, own.height_px()}}));
    expectSame(30);
}

// Redoing only the changed columns of each row, or only the rectangles the changed runs are
// gathered into, gives the picture of a full rescale, and the rectangles returned cover every
// destination pixel that changed (sizes up and down, at whole factors and between them).
TEST(SharpScaler, ChangedColumnsAloneMatchAFullRescale) {
    for (const bool byRects : {false, true}) {
        SCOPED_TRACE(byRects ? "rectangles" : "columns");
        constexpr int kWidth = 64;
        constexpr int kHeight = 35;
        std::mt19937 random(13);
        std::vector<std::uint32_t> source(kWidth * kHeight);
        for (std::uint32_t& p : source) p = random() & 0xFFFFFF;
        const std::vector<bool> none(kHeight, false);
        // In order: enlarging between whole factors, exactly twice the size, another size in
        // between, and shrinking.
        for (const auto& [width, height] : {std::pair{150, 96}, {128, 70}, {203, 131}, {40, 30}}) {
            SharpScaler scaler(kWidth, kHeight);
            scaler.resize(width, height);
            const auto pitch = static_cast<std::size_t>(width);
            std::vector<std::uint32_t> picture(pitch * static_cast<std::size_t>(height), 0);
            std::vector<ColumnSpan> nothing(kHeight);
            // All the spans are empty, but this first call after resize() fills the whole picture.
            // The later calls redo only parts and rely on the rest being there.
            scaler.updateInto(source, nothing, picture.data(), pitch);
            for (int step = 0; step < 40; ++step) {
                std::vector<ColumnSpan> changed(kHeight);
                ChangedRects gathered(4, 3);  // past 3 rectangles, one
                for (int i = 0; i < 3; ++i) {
                    const int row = static_cast<int>(random() % kHeight);
                    const int first = static_cast<int>(random() % kWidth);
                    // A run is 1 to 9 columns long, its end is not part of it, and it is cut off
                    // at the right edge of the source.
                    const int end = std::min(kWidth, first + 1 + static_cast<int>(random() % 9));
                    for (int x = first; x < end; ++x)
                        source[static_cast<std::size_t>(row * kWidth + x)] = random() & 0xFFFFFF;
                    ColumnSpan& span = changed[static_cast<std::size_t>(row)];
                    // A row has a single span, so a second run in it widens the span to hold both,
                    // along with any unchanged columns between them. The rectangles get each run
                    // as it is.
                    span = span.empty() ? ColumnSpan{first, end}
                                        : ColumnSpan{std::min(span.first_px, first),
                                                     std::max(span.end_px, end)};
                    gathered.add(row, first, end);
                }
                // Kept to find out which destination pixels this update really changed.
                const std::vector<std::uint32_t> before = picture;
                // By rectangles, every third step by columns: the two kinds mixed.
                const std::vector<ScaledRect> rects =
                    byRects && step % 3 != 2
                        ? scaler.updateInto(source, std::span(gathered.rects()), picture.data(),
                                            pitch)
                        : scaler.updateInto(source, changed, picture.data(), pitch);
                SharpScaler fresh(kWidth, kHeight);
                fresh.resize(width, height);
                fresh.update(source, none);
                ASSERT_EQ(picture, fresh.pixels()) << width << "x" << height << " step " << step;
                for (int y = 0; y < height; ++y) {
                    for (int x = 0; x < width; ++x) {
                        const std::size_t at = static_cast<std::size_t>(y) * pitch + x;
                        // Only pixels that differ have to be covered. A rectangle may also take in
                        // unchanged ones, as gathering runs that are near each other does.
                        if (picture[at] == before[at]) continue;
                        const bool covered = std::any_of(rects.begin(), rects.end(), [&](auto r) {
                            return x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height;
                        });
                        ASSERT_TRUE(covered)
                            << width << "x" << height << " (" << x << ", " << y << ")";
                    }
                }
            }
        }
    }
}

// Runs join a rectangle they touch or come near, in their row or the one above; runs apart stay
// apart, and past the limit every rectangle becomes their bounds.
TEST(ChangedRects, GathersNearRunsAndKeepsFarOnesApart) {
    ChangedRects rects(4, 3);
    rects.add(10, 5, 8);
    rects.add(10, 11, 12);    // 3 columns on: the same rectangle
    rects.add(11, 2, 6);      // the row below, overlapping
    rects.add(11, 100, 110);  // far to the right
    rects.add(13, 5, 6);      // a row left out between: apart
    // A rectangle is left, top, right, bottom, without the right column and the bottom row. The
    // first grows from {5, 10, 8, 11} to {5, 10, 12, 11} with the second run and to {2, 10, 12,
    // 12} with the third. It ends before row 12, so the run in row 13 doesn't touch it.
    EXPECT_EQ(rects.rects(),
              (std::vector<SourceRect>{{2, 10, 12, 12}, {100, 11, 110, 12}, {5, 13, 6, 14}}));
    // This run is near none of the three and would be a fourth rectangle, one past the limit. All
    // of them become one, from the smallest left and top (2, 10) to the largest right and bottom
    // (110, 21).
    rects.add(20, 50, 51);
    EXPECT_EQ(rects.rects(), (std::vector<SourceRect>{{2, 10, 110, 21}}));
    rects.clear();
    EXPECT_TRUE(rects.empty());
}

}  // namespace
}  // namespace velorin
