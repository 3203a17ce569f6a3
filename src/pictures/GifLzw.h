#pragma once
// The LZW coding of a GIF image's pixels, made for the frames of a recording: pictures in which
// most pixels are one index (the transparent one, where the frame before shows through) in long
// runs. A run is coded as the longest strings of that index the code table holds, without looking
// at each pixel; other pixels are coded one by one through a direct table (no hashing). The codes
// are the standard ones (variable width up to 12 bits, a clear code when the table is full), so
// any GIF decoder reads them.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace velorin {

class GifLzwEncoder {
public:
    GifLzwEncoder();

    // The coded image data of `count` pixels, in GIF's sub-blocks (a length byte, then up to 255
    // bytes) without the terminating empty block. `minimumCodeSize` is the colour table's bits
    // (2..8, as the image descriptor tells the decoder); every pixel is below 1 << it. Runs of
    // `runIndex` take the fast path (-1: none).
    const std::vector<std::uint8_t>& encode(const std::uint8_t* pixels, std::size_t count,
                                            int minimumCodeSize, int runIndex);

private:
    void reset();  // an empty code table, as after a clear code
    void output(int code);
    void flushBits();
    // Ends the string `current_` before `pixel`: outputs it and adds it + `pixel` to the table.
    void endString(std::uint8_t pixel);
    void literal(std::uint8_t pixel);
    void run(std::size_t length);

    int codeSize_ = 0;
    int clearCode_ = 0;
    int endCode_ = 0;
    int nextCode_ = 0;
    int bits_ = 0;     // width of the codes output now
    int maxCode_ = 0;  // 1 << bits_
    int runIndex_ = -1;
    int current_ = -1;  // the code of the string being matched; -1 none
    // child_[code << codeSize_ | pixel]: the code of that string and pixel; 0: not in the table.
    std::vector<std::uint16_t> child_;
    std::vector<std::uint32_t> used_;  // the child_ entries set since the last reset
    // runLength_[code]: n when the code stands for n pixels of runIndex_, else 0;
    // runCode_[n] its inverse, for n up to longestRun_.
    std::vector<std::uint16_t> runLength_;
    std::vector<std::uint16_t> runCode_;
    int longestRun_ = 0;
    std::uint64_t bitBuffer_ = 0;
    int bitCount_ = 0;
    std::vector<std::uint8_t> bytes_;   // the coded bytes
    std::vector<std::uint8_t> blocks_;  // the same in sub-blocks
};

}  // namespace velorin
