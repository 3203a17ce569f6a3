#pragma once
// Pages as pictures: a page becomes an RGB image through the palette (attribute -> EGA colour ->
// RGB), either one pixel per pixel or at 4:3 with the window's sharp scaling, and is written as a
// PNG file with libpng. Every file carries a pHYs chunk with the shape of its pixels, so a viewer
// that honours it shows 640 x 350 at 4:3 as the monitor did. A reader gives tests the pixels back.

#include <filesystem>
#include <string>
#include <vector>

#include "ega/Page.h"
#include "ega/Palette.h"
#include "files/RegularFile.h"

namespace velorin {

// How a page is laid out as a picture.
enum class PictureShape {
    Pixels,       // 640 x 350, one pixel per pixel; a pixel is 35/48 as wide as it is tall
    FourByThree,  // 4:3 in square pixels, as the window shows it at its default size
};

inline constexpr int kFourByThreeWidth_px = 1280;
inline constexpr int kFourByThreeHeight_px = 960;

struct RgbImage {
    int width = 0;
    int height = 0;
    std::vector<Rgb> pixels;  // row-major
    Rgb at(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
};

RgbImage pageToRgb(const Page& page, const Palette& palette);
// 1280 x 960, scaled like the window (SharpScale.h).
RgbImage pageToRgb4x3(const Page& page, const Palette& palette);

// Written as writeOutputFile does; throws OutputFileError naming the file when it cannot be.
void writePagePng(const std::filesystem::path& file, const Page& page, const Palette& palette,
                  PictureShape shape = PictureShape::Pixels);

// The bytes of the PNG file writePagePng writes; throws OutputFileError naming `file`.
std::string pagePng(const std::filesystem::path& file, const Page& page, const Palette& palette,
                    PictureShape shape = PictureShape::Pixels);

}  // namespace velorin
