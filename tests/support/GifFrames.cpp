/*
 * Loads a whole GIF into memory with giflib, then paints its images in file order onto one canvas
 * that lives through the loop. Each frame takes a full copy of the canvas along with its own
 * rectangle, delay and colour table facts. Pixels a frame leaves transparent or does not cover
 * therefore keep what earlier frames painted.
 */
#include "support/GifFrames.h"

#include <gif_lib.h>

#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>

namespace velorin::test {

GifAnimation readGif(const std::filesystem::path& file) {
    int error = 0;
    // The deleter closes the file on every way out, the throws included; unique_ptr does not call
    // it for the null of a failed open.
    std::unique_ptr<GifFileType, void (*)(GifFileType*)> gif(
        DGifOpenFileName(file.c_str(), &error), [](GifFileType* g) { DGifCloseFile(g, nullptr); });
    if (!gif) throw std::runtime_error(file.string() + ": " + GifErrorString(error));
    if (DGifSlurp(gif.get()) != GIF_OK) {
        throw std::runtime_error(file.string() + ": " + GifErrorString(gif->Error));
    }
    GifAnimation animation;
    animation.width = gif->SWidth;
    animation.height = gif->SHeight;
    animation.aspectByte = gif->AspectByte;
    RgbImage canvas{gif->SWidth, gif->SHeight,
                    std::vector<Rgb>(static_cast<std::size_t>(gif->SWidth) * gif->SHeight)};
    for (int i = 0; i < gif->ImageCount; ++i) {
        const SavedImage& image = gif->SavedImages[i];
        // The loop count sits in the block after the NETSCAPE2.0 name, so blocks are looked at in
        // pairs. Its bytes are a 1 and a 16-bit count, low byte first: 1, 0, 0 means forever,
        // while 1, 5, 0 leaves the flag false.
        for (int b = 0; b + 1 < image.ExtensionBlockCount; ++b) {
            const ExtensionBlock& block = image.ExtensionBlocks[b];
            const ExtensionBlock& next = image.ExtensionBlocks[b + 1];
            if (block.Function == APPLICATION_EXT_FUNC_CODE && block.ByteCount == 11 &&
                std::memcmp(block.Bytes, "NETSCAPE2.0", 11) == 0 && next.ByteCount == 3 &&
                next.Bytes[0] == 1 && next.Bytes[1] == 0 && next.Bytes[2] == 0) {
                animation.loopsForever = true;
            }
        }
        GifFrame frame;
        const GifImageDesc& desc = image.ImageDesc;
        frame.left = desc.Left;
        frame.top = desc.Top;
        frame.width = desc.Width;
        frame.height = desc.Height;
        // Checked before painting, as the canvas index below relies on it: at width 640, a frame
        // 50 wide at left 600 would end at 650.
        if (desc.Left < 0 || desc.Top < 0 || desc.Left + desc.Width > gif->SWidth ||
            desc.Top + desc.Height > gif->SHeight) {
            throw std::runtime_error(file.string() + ": a frame beyond the picture");
        }
        GraphicsControlBlock control{};
        // Set beforehand for frames with no control block. The value is negative and matches no
        // pixel index, whereas a zero would make colour 0 transparent.
        control.TransparentColor = NO_TRANSPARENT_COLOR;
        if (DGifSavedExtensionToGCB(gif.get(), i, &control) == GIF_OK) {
            frame.delay_cs = control.DelayTime;
        }
        const ColorMapObject* map = desc.ColorMap != nullptr ? desc.ColorMap : gif->SColorMap;
        if (map == nullptr) throw std::runtime_error(file.string() + ": a frame without colours");
        frame.hasOwnColours = desc.ColorMap != nullptr;
        frame.colourCount = map->ColorCount;
        for (int y = 0; y < desc.Height; ++y) {
            for (int x = 0; x < desc.Width; ++x) {
                const int index = image.RasterBits[y * desc.Width + x];
                if (index == control.TransparentColor) continue;  // the frame before shows
                if (index >= map->ColorCount) throw std::runtime_error("colour index out of range");
                const GifColorType c = map->Colors[index];
                canvas
                    .pixels[static_cast<std::size_t>(desc.Top + y) * canvas.width + desc.Left + x] =
                    Rgb{c.Red, c.Green, c.Blue};
            }
        }
        // A copy, not a move, because the next frame paints over this canvas.
        frame.picture = canvas;
        animation.frames.push_back(std::move(frame));
    }
    return animation;
}

}  // namespace velorin::test
