#pragma once
// An animated GIF read back with giflib and played as a viewer does: each frame laid over the
// picture before it (frames that are not disposed), so frame k is what is on view after it.

#include <filesystem>
#include <vector>

#include "pictures/PngWriter.h"

namespace velorin::test {

struct GifFrame {
    RgbImage picture;                              // the whole picture on view
    int left = 0, top = 0, width = 0, height = 0;  // the rectangle the frame itself holds
    int delay_cs = 0;
    bool hasOwnColours = false;  // a local colour table
    int colourCount = 0;         // of the table the frame uses
};

struct GifAnimation {
    int width = 0;
    int height = 0;
    int aspectByte = 0;
    bool loopsForever = false;  // NETSCAPE2.0 with a repeat count of 0
    std::vector<GifFrame> frames;
};

// Throws std::runtime_error when giflib cannot read the file.
GifAnimation readGif(const std::filesystem::path& file);

}  // namespace velorin::test
