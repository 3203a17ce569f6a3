#pragma once
// Pages as pictures: a page becomes a 640 x 350 RGB image, one pixel per pixel, through the
// palette (attribute -> EGA colour -> RGB), and is written as a PNG file with libpng. A reader
// gives tests the pixels back.

#include <filesystem>
#include <vector>

#include "platform/Page.h"
#include "platform/Palette.h"
#include "platform/RegularFile.h"

namespace velorin {

struct RgbImage {
    int width = 0;
    int height = 0;
    std::vector<Rgb> pixels;  // row-major
    Rgb at(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
};

RgbImage pageToRgb(const Page& page, const Palette& palette);

// Written as writeOutputFile does; throws OutputFileError naming the file when it cannot be.
void writePagePng(const std::filesystem::path& file, const Page& page, const Palette& palette);

// Any 8-bit PNG, converted to RGB. Throws OutputFileError when it cannot be read.
RgbImage readPng(const std::filesystem::path& file);

}  // namespace velorin
