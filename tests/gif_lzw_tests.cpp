// The recorder's LZW coder against giflib's decoder: random pictures of every kind a recording
// makes (long runs of the transparent index, noise, a table that fills and is cleared), at each
// code size.

#include <gif_lib.h>
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <stdexcept>
#include <vector>

#include "pictures/GifLzw.h"

namespace velorin {
namespace {

int appendBytes(GifFileType* gif, const GifByteType* bytes, int length) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(gif->UserData);
    out->insert(out->end(), bytes, bytes + length);
    return length;
}

struct Reader {
    const std::vector<std::uint8_t>* bytes;
    std::size_t at = 0;
};

int readBytes(GifFileType* gif, GifByteType* into, int length) {
    auto* reader = static_cast<Reader*>(gif->UserData);
    const std::size_t left = reader->bytes->size() - reader->at;
    const std::size_t count = std::min(left, static_cast<std::size_t>(length));
    std::memcpy(into, reader->bytes->data() + reader->at, count);
    reader->at += count;
    return static_cast<int>(count);
}

// `pixels` as one image of width x height coded by GifLzwEncoder, decoded by giflib.
std::vector<std::uint8_t> roundTrip(const std::vector<std::uint8_t>& pixels, int width, int height,
                                    int colours, int runIndex) {
    std::vector<std::uint8_t> file;
    int error = 0;
    GifFileType* gif = EGifOpen(&file, appendBytes, &error);
    std::vector<GifColorType> table(static_cast<std::size_t>(colours));
    ColorMapObject* map = GifMakeMapObject(colours, table.data());
    EGifPutScreenDesc(gif, width, height, 8, 0, map);
    EGifPutImageDesc(gif, 0, 0, width, height, false, nullptr);
    GifLzwEncoder encoder;
    const std::vector<std::uint8_t>& blocks =
        encoder.encode(pixels.data(), pixels.size(), std::max(2, map->BitsPerPixel), runIndex);
    for (std::size_t at = 0; at < blocks.size(); at += std::size_t{blocks[at]} + 1)
        EGifPutCodeNext(gif, &blocks[at]);
    EGifPutCodeNext(gif, nullptr);
    EGifCloseFile(gif, &error);
    GifFreeMapObject(map);

    Reader reader{&file};
    GifFileType* in = DGifOpen(&reader, readBytes, &error);
    if (in == nullptr || DGifSlurp(in) != GIF_OK || in->ImageCount != 1) {
        if (in != nullptr) DGifCloseFile(in, &error);
        throw std::runtime_error("giflib cannot read the image");
    }
    std::vector<std::uint8_t> decoded(in->SavedImages[0].RasterBits,
                                      in->SavedImages[0].RasterBits + width * height);
    DGifCloseFile(in, &error);
    return decoded;
}

TEST(GifLzw, GiflibDecodesWhatItCodes) {
    std::mt19937 random(21);
    for (const int colours : {4, 16, 32, 256}) {
        for (int picture = 0; picture < 12; ++picture) {
            const int width = 1 + static_cast<int>(random() % 640);
            const int height = 1 + static_cast<int>(random() % 120);
            const int runIndex = picture % 3 == 0 ? -1 : static_cast<int>(random() % colours);
            std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width * height));
            // Runs of the run index of any length between stretches of noise or of one colour.
            for (std::size_t i = 0; i < pixels.size();) {
                const std::size_t length = std::min<std::size_t>(
                    pixels.size() - i, 1 + random() % (random() % 2 ? 9 : 3000));
                const int kind = static_cast<int>(random() % 3);
                const auto one = static_cast<std::uint8_t>(random() % colours);
                for (std::size_t k = 0; k < length; ++k, ++i) {
                    pixels[i] = kind == 0 && runIndex >= 0 ? static_cast<std::uint8_t>(runIndex)
                                : kind == 1                ? one
                                            : static_cast<std::uint8_t>(random() % colours);
                }
            }
            ASSERT_EQ(roundTrip(pixels, width, height, colours, runIndex), pixels)
                << colours << " colours, picture " << picture << ", " << width << "x" << height;
        }
    }
}

TEST(GifLzw, LongRunsAndFullTables) {
    // One run far longer than the table's longest string, then noise that fills it many times.
    std::vector<std::uint8_t> pixels(640 * 350, 16);
    std::mt19937 random(22);
    for (std::size_t i = 100000; i < pixels.size(); ++i) pixels[i] = random() % 32;
    EXPECT_EQ(roundTrip(pixels, 640, 350, 32, 16), pixels);
    std::vector<std::uint8_t> single(1, 16);
    EXPECT_EQ(roundTrip(single, 1, 1, 32, 16), single);
}

}  // namespace
}  // namespace velorin
