#include "pictures/SharpScale.h"

#include <algorithm>
#include <cassert>
#include <cstring>

namespace velorin {

std::vector<SharpTap> sharpTaps(int source_px, int destination_px) {
    assert(source_px > 0 && destination_px > 0);
    const std::int64_t factor = std::max(1, destination_px / source_px);
    const std::int64_t enlarged_px = source_px * factor;
    // In enlarged pixels the sample point of destination pixel d is
    // (d + 0.5) * enlarged / destination - 0.5, here times 2 * destination to stay exact.
    const std::int64_t denominator = 2 * std::int64_t{destination_px};
    std::vector<SharpTap> taps(static_cast<std::size_t>(destination_px));
    for (int d = 0; d < destination_px; ++d) {
        const std::int64_t numerator = (2 * std::int64_t{d} + 1) * enlarged_px - destination_px;
        SharpTap& tap = taps[static_cast<std::size_t>(d)];
        if (numerator <= 0) continue;  // left of the first centre
        const std::int64_t enlarged = numerator / denominator;
        if (enlarged >= enlarged_px - 1) {
            tap.first = source_px - 1;
            continue;
        }
        tap.first = static_cast<int>(enlarged / factor);
        if ((enlarged + 1) / factor == tap.first) continue;  // both inside one source pixel
        const std::int64_t fraction = numerator % denominator;
        const int weight =
            static_cast<int>((fraction * kSharpWeightOne + denominator / 2) / denominator);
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
        const bool affected =
            changed_source_rows[first] || (tap.weight != 0 && changed_source_rows[first + 1]);
        if (!affected) continue;
        const int row = static_cast<int>(d);
        if (!ranges.empty() && ranges.back().end == row) {
            ranges.back().end = row + 1;
        } else {
            ranges.push_back({row, row + 1});
        }
    }
    return ranges;
}

SharpScaler::SharpScaler(int source_width_px, int source_height_px)
    : sourceWidth_px_(source_width_px), sourceHeight_px_(source_height_px) {}

void SharpScaler::resize(int width_px, int height_px) {
    assert(width_px > 0 && height_px > 0);
    if (width_px == width_px_ && height_px == height_px_) return;
    width_px_ = width_px;
    height_px_ = height_px;
    columnTaps_ = sharpTaps(sourceWidth_px_, width_px);
    rowTaps_ = sharpTaps(sourceHeight_px_, height_px);
    across_.assign(static_cast<std::size_t>(sourceHeight_px_) * width_px, 0);
    pixels_.clear();  // made by the next update(), when there is one
    redoAll_ = true;
}

std::vector<RowRange> SharpScaler::update(std::span<const std::uint32_t> source,
                                          const std::vector<bool>& changed_source_rows) {
    const auto size = static_cast<std::size_t>(width_px_) * static_cast<std::size_t>(height_px_);
    if (pixels_.size() != size) {
        pixels_.assign(size, 0);
        redoAll_ = true;
    }
    return scaleInto(source, changed_source_rows, pixels_.data(),
                     static_cast<std::size_t>(width_px_));
}

std::vector<RowRange> SharpScaler::updateInto(std::span<const std::uint32_t> source,
                                              const std::vector<bool>& changed_source_rows,
                                              std::uint32_t* destination, std::size_t pitch_px) {
    if (!pixels_.empty()) {  // no longer the picture: a later update() starts afresh
        pixels_ = {};
        redoAll_ = true;
    }
    return scaleInto(source, changed_source_rows, destination, pitch_px);
}

std::vector<RowRange> SharpScaler::scaleInto(std::span<const std::uint32_t> source,
                                             const std::vector<bool>& changed_source_rows,
                                             std::uint32_t* destination, std::size_t pitch_px) {
    assert(width_px_ > 0);
    assert(pitch_px >= static_cast<std::size_t>(width_px_));
    assert(source.size() == static_cast<std::size_t>(sourceWidth_px_) * sourceHeight_px_);
    assert(changed_source_rows.size() == static_cast<std::size_t>(sourceHeight_px_));
    std::vector<bool> changed = changed_source_rows;
    if (redoAll_) changed.assign(static_cast<std::size_t>(sourceHeight_px_), true);
    redoAll_ = false;

    const auto width = static_cast<std::size_t>(width_px_);
    const auto sourceWidth = static_cast<std::size_t>(sourceWidth_px_);
    for (std::size_t row = 0; row < changed.size(); ++row) {
        if (changed[row]) {
            scaleRow(source.subspan(row * sourceWidth, sourceWidth), columnTaps_,
                     std::span(across_).subspan(row * width, width));
        }
    }
    std::vector<RowRange> ranges = affectedRows(rowTaps_, changed);
    for (const RowRange& range : ranges) {
        for (int y = range.begin; y < range.end; ++y) {
            const SharpTap tap = rowTaps_[static_cast<std::size_t>(y)];
            const std::uint32_t* upper = &across_[static_cast<std::size_t>(tap.first) * width];
            std::uint32_t* out = destination + static_cast<std::size_t>(y) * pitch_px;
            if (tap.weight == 0) {
                std::memcpy(out, upper, width * sizeof(std::uint32_t));
                continue;
            }
            const std::uint32_t* lower = upper + width;
            const auto weight = static_cast<std::uint32_t>(tap.weight);
            for (std::size_t x = 0; x < width; ++x) out[x] = blendXrgb(upper[x], lower[x], weight);
        }
    }
    return ranges;
}

}  // namespace velorin
