/*
 * Turns a picture's palette indexes into LZW codes, packs the codes into bytes_ and cuts these
 * into the length-prefixed blocks it returns. encode splits the pixels into runs of runIndex_ and
 * single pixels; run and literal lengthen the string in current_ while the table knows it, and
 * endString outputs it and adds one longer string. The tables and buffers are members reused from
 * call to call, so the returned reference holds the new picture after the next encode.
 */
#include "pictures/GifLzw.h"

#include <algorithm>
#include <cassert>
#include <cstring>

namespace velorin {

namespace {

constexpr int kMaxCode = 4095;  // 12-bit codes
constexpr int kTableSize = kMaxCode + 1;

}  // namespace

// runCode_ is indexed by run length, which starts at 1, hence the extra entry.
GifLzwEncoder::GifLzwEncoder() : runLength_(kTableSize, 0), runCode_(kTableSize + 1, 0) {}

const std::vector<std::uint8_t>& GifLzwEncoder::encode(const std::uint8_t* pixels,
                                                       std::size_t count, int minimumCodeSize,
                                                       int runIndex) {
    assert(minimumCodeSize >= 2 && minimumCodeSize <= 8);
    assert(runIndex < (1 << minimumCodeSize));
    codeSize_ = minimumCodeSize;
    clearCode_ = 1 << codeSize_;
    endCode_ = clearCode_ + 1;
    runIndex_ = runIndex;
    const std::size_t tableEntries = static_cast<std::size_t>(kTableSize) << codeSize_;
    // The index shift depends on the code size, so a new size makes the old entries meaningless
    // and used_ must not be applied to them. With the same size, reset() clears what the last call
    // left.
    if (child_.size() != tableEntries) {
        child_.assign(tableEntries, 0);
        used_.clear();
    }
    // reset() clears codes above endCode_, but not the single-pixel entry of an earlier call's run
    // index.
    std::fill(runLength_.begin(), runLength_.end(), std::uint16_t{0});
    bytes_.clear();
    bitBuffer_ = 0;
    bitCount_ = 0;
    bits_ = codeSize_ + 1;
    maxCode_ = 1 << bits_;
    current_ = -1;
    reset();
    output(clearCode_);

    std::size_t i = 0;
    while (i < count) {
        if (static_cast<int>(pixels[i]) != runIndex_) {
            literal(pixels[i]);
            ++i;
            continue;
        }
        // The run's end, eight pixels at a time.
        std::size_t end = i + 1;
        std::uint64_t pattern = 0;
        // Eight equal bytes read the same in either byte order.
        std::memset(&pattern, runIndex_, sizeof pattern);
        while (end + 8 <= count) {
            std::uint64_t word = 0;
            std::memcpy(&word, pixels + end, sizeof word);
            if (word != pattern) break;
            end += 8;
        }
        while (end < count && static_cast<int>(pixels[end]) == runIndex_) ++end;
        run(end - i);
        i = end;
    }
    // The last string is output without a new table entry. With no pixels current_ is still -1,
    // and the data is just a clear and an end code.
    if (current_ >= 0) output(current_);
    output(endCode_);
    flushBits();

    blocks_.clear();
    // 600 coded bytes become blocks of 255, 255 and 90.
    for (std::size_t at = 0; at < bytes_.size(); at += 255) {
        const std::size_t length = std::min<std::size_t>(255, bytes_.size() - at);
        blocks_.push_back(static_cast<std::uint8_t>(length));
        blocks_.insert(blocks_.end(), bytes_.begin() + static_cast<std::ptrdiff_t>(at),
                       bytes_.begin() + static_cast<std::ptrdiff_t>(at + length));
    }
    return blocks_;
}

void GifLzwEncoder::reset() {
    for (const std::uint32_t entry : used_) child_[entry] = 0;
    // Needs the old nextCode_, so it runs before that is set back.
    for (int code = endCode_ + 1; code < nextCode_; ++code)
        runLength_[static_cast<std::size_t>(code)] = 0;
    used_.clear();
    nextCode_ = endCode_ + 1;
    longestRun_ = 0;
    // A single pixel is its own code, so length 1 is known from the start. Older runCode_ entries
    // beyond longestRun_ stay but are not read.
    if (runIndex_ >= 0) {
        runLength_[static_cast<std::size_t>(runIndex_)] = 1;
        runCode_[1] = static_cast<std::uint16_t>(runIndex_);
        longestRun_ = 1;
    }
}

// As giflib does: the width grows once the next code to be made no longer fits.
void GifLzwEncoder::output(int code) {
    bitBuffer_ |= static_cast<std::uint64_t>(code) << bitCount_;
    bitCount_ += bits_;
    while (bitCount_ >= 8) {
        bytes_.push_back(static_cast<std::uint8_t>(bitBuffer_ & 0xFF));
        bitBuffer_ >>= 8;
        bitCount_ -= 8;
    }
    // endString calls this before it assigns nextCode_. With 4-bit pixels codes start 5 bits wide:
    // the string output while nextCode_ is 32 still takes 5 bits, and the following one takes 6.
    if (nextCode_ >= maxCode_ && bits_ < 12) maxCode_ = 1 << ++bits_;
}

void GifLzwEncoder::flushBits() {
    if (bitCount_ > 0) bytes_.push_back(static_cast<std::uint8_t>(bitBuffer_ & 0xFF));
    bitBuffer_ = 0;
    bitCount_ = 0;
}

void GifLzwEncoder::endString(std::uint8_t pixel) {
    output(current_);
    // The clear code goes out at the old width, and the width drops after it. The pending pixel
    // gets no table entry and starts the first string of the new table.
    if (nextCode_ >= kMaxCode) {
        output(clearCode_);
        bits_ = codeSize_ + 1;
        maxCode_ = 1 << bits_;
        reset();
    } else {
        const auto entry = static_cast<std::uint32_t>(current_) << codeSize_ | pixel;
        const auto code = static_cast<std::uint16_t>(nextCode_++);
        child_[entry] = code;
        used_.push_back(entry);
        const int length = runLength_[static_cast<std::size_t>(current_)];
        if (length > 0 && static_cast<int>(pixel) == runIndex_) {
            // Lengths 1 .. longestRun_ are all in the table, each made from the one before.
            runLength_[code] = static_cast<std::uint16_t>(length + 1);
            runCode_[static_cast<std::size_t>(length + 1)] = code;
            longestRun_ = std::max(longestRun_, length + 1);
        }
    }
    current_ = pixel;
}

void GifLzwEncoder::literal(std::uint8_t pixel) {
    if (current_ < 0) {
        current_ = pixel;
        return;
    }
    // Zero can mean "absent" because new codes start above endCode_.
    const std::uint16_t next = child_[static_cast<std::uint32_t>(current_) << codeSize_ | pixel];
    if (next != 0) {
        current_ = next;
    } else {
        endString(pixel);
    }
}

void GifLzwEncoder::run(std::size_t length) {
    const auto index = static_cast<std::uint8_t>(runIndex_);
    while (length > 0) {
        // Read anew in each round, since endString may have emptied the table. With longestRun_ at
        // 3 and no string held, a run of 10 outputs strings of 3 and 4 and leaves 3 in current_.
        const int held = current_ >= 0 ? runLength_[static_cast<std::size_t>(current_)] : 0;
        if (held == 0) {
            literal(index);
            --length;
            continue;
        }
        // The current string is `held` pixels of the run: it grows to the longest run in the
        // table, as matching pixel by pixel would.
        const auto grow =
            std::min<std::size_t>(length, static_cast<std::size_t>(longestRun_ - held));
        if (grow > 0) {
            current_ = runCode_[static_cast<std::size_t>(held) + grow];
            length -= grow;
            continue;
        }
        endString(index);
        --length;
    }
}

}  // namespace velorin
