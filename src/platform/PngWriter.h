#pragma once
// Pages as pictures: a page becomes a 640 x 350 RGB image, one pixel per pixel, through the
// palette (attribute -> EGA colour -> RGB), and is written as a PNG file with libpng. A reader
// gives tests the pixels back.

#include <filesystem>
#include <stdexcept>
#include <vector>

#include "platform/Page.h"
#include "platform/Palette.h"

namespace velorin {

// A file of a run's output (screenshot, text dump) that could not be written or read.
class OutputFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct RgbImage {
    int width = 0;
    int height = 0;
    std::vector<Rgb> pixels;  // row-major
    Rgb at(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
};

RgbImage pageToRgb(const Page& page, const Palette& palette);

// Throws OutputFileError naming the file when it cannot be written.
void writePagePng(const std::filesystem::path& file, const Page& page, const Palette& palette);

// Any 8-bit PNG, converted to RGB. Throws OutputFileError when it cannot be read.
RgbImage readPng(const std::filesystem::path& file);

}  // namespace velorin
