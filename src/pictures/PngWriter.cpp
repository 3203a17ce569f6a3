#include "pictures/PngWriter.h"

#include <png.h>

#include <csetjmp>
#include <string>

#include "pictures/SharpScale.h"

namespace velorin {

namespace {

// Where libpng's error handler leaves its message before it jumps back.
struct PngFailure {
    std::string message;
};

void onPngError(png_structp png, png_const_charp message) {
    static_cast<PngFailure*>(png_get_error_ptr(png))->message = message;
    png_longjmp(png, 1);
}

void onPngWarning(png_structp, png_const_charp) {}

// The pHYs densities: pixels per unit along x and y, the unit unknown. A page pixel is 35/48 as
// wide as tall (640 x 350 filled a 4:3 screen), so 48 of them span what 35 do vertically.
struct Density {
    png_uint_32 x;
    png_uint_32 y;
};
constexpr Density kPagePixelDensity{48, 35};
constexpr Density kSquarePixelDensity{1, 1};

// libpng's output function: the encoded bytes go to a string.
void appendToString(png_structp png, png_bytep bytes, png_size_t length) {
    static_cast<std::string*>(png_get_io_ptr(png))
        ->append(reinterpret_cast<const char*>(bytes), length);
}

void noFlush(png_structp) {}

// Nothing but C objects live in this frame, which libpng's error handler longjmps back into.
bool encodePngRows(std::string* bytes, const RgbImage& image, png_bytep* rows, Density density,
                   PngFailure& failure) {
    png_structp png =
        png_create_write_struct(PNG_LIBPNG_VER_STRING, &failure, onPngError, onPngWarning);
    if (png == nullptr) return false;
    png_infop info = png_create_info_struct(png);
    if (info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, bytes, appendToString, noFlush);
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.width),
                 static_cast<png_uint_32>(image.height), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_pHYs(png, info, density.x, density.y, PNG_RESOLUTION_UNKNOWN);
    png_write_info(png, info);
    png_write_image(png, rows);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

// The PNG file of the page, encoded in memory, so that a file is only ever written whole. Throws
// OutputFileError naming `file`.
std::string encodePng(const std::filesystem::path& file, const Page& page, const Palette& palette,
                      PictureShape shape) {
    const RgbImage image =
        shape == PictureShape::Pixels ? pageToRgb(page, palette) : pageToRgb4x3(page, palette);
    static_assert(sizeof(Rgb) == 3);
    std::vector<png_bytep> rows(static_cast<std::size_t>(image.height));
    for (std::size_t y = 0; y < rows.size(); ++y) {
        // libpng only reads the rows it is given for writing.
        rows[y] = const_cast<png_bytep>(
            reinterpret_cast<const png_byte*>(&image.pixels[y * std::size_t(image.width)]));
    }
    PngFailure failure;
    std::string bytes;
    if (!encodePngRows(&bytes, image, rows.data(),
                       shape == PictureShape::Pixels ? kPagePixelDensity : kSquarePixelDensity,
                       failure)) {
        throw OutputFileError(
            file.string() + ": " +
            (failure.message.empty() ? "cannot encode the PNG file" : failure.message));
    }
    return bytes;
}

}  // namespace

RgbImage pageToRgb(const Page& page, const Palette& palette) {
    RgbImage image{kPageWidth_px, kPageHeight_px, {}};
    image.pixels.reserve(page.pixels.size());
    for (Attribute a : page.pixels) image.pixels.push_back(egaColourToRgb(palette[a & 15]));
    return image;
}

RgbImage pageToRgb4x3(const Page& page, const Palette& palette) {
    std::vector<std::uint32_t> colours;
    colours.reserve(page.pixels.size());
    for (Attribute a : page.pixels) {
        const Rgb rgb = egaColourToRgb(palette[a & 15]);
        colours.push_back(std::uint32_t{rgb.r} << 16 | std::uint32_t{rgb.g} << 8 | rgb.b);
    }
    SharpScaler scaler(kPageWidth_px, kPageHeight_px);
    scaler.resize(kFourByThreeWidth_px, kFourByThreeHeight_px);
    scaler.update(colours, std::vector<bool>(kPageHeight_px, true));
    RgbImage image{kFourByThreeWidth_px, kFourByThreeHeight_px, {}};
    image.pixels.reserve(scaler.pixels().size());
    for (const std::uint32_t xrgb : scaler.pixels()) {
        image.pixels.push_back(Rgb{static_cast<std::uint8_t>(xrgb >> 16),
                                   static_cast<std::uint8_t>(xrgb >> 8),
                                   static_cast<std::uint8_t>(xrgb)});
    }
    return image;
}

void writePagePng(const std::filesystem::path& file, const Page& page, const Palette& palette,
                  PictureShape shape) {
    writeOutputFile(file, encodePng(file, page, palette, shape));
}

std::string pagePng(const std::filesystem::path& file, const Page& page, const Palette& palette,
                    PictureShape shape) {
    return encodePng(file, page, palette, shape);
}

}  // namespace velorin
