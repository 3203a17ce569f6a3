/*
 * Converts a page of attributes to RGB, encodes that as PNG through libpng's simplified API, and
 * decodes PNG files into the same RGB form. Writing passes from pageToRgb through a memory buffer
 * to writeOutputFile. A libpng failure in either direction becomes an OutputFileError carrying the
 * file name and libpng's message.
 */
#include "platform/PngWriter.h"

#include <png.h>

#include <cstring>
#include <string>

namespace velorin {

RgbImage pageToRgb(const Page& page, const Palette& palette) {
    RgbImage image{kPageWidth_px, kPageHeight_px, {}};
    image.pixels.reserve(page.pixels.size());
    // The mask keeps the index inside the 16 palette entries: attribute 17 takes entry 1.
    for (Attribute a : page.pixels) image.pixels.push_back(egaColourToRgb(palette[a & 15]));
    return image;
}

void writePagePng(const std::filesystem::path& file, const Page& page, const Palette& palette) {
    const RgbImage image = pageToRgb(page, palette);
    // libpng reads the pixel vector as plain bytes, three to a pixel, so padding in Rgb would
    // shift the colours.
    static_assert(sizeof(Rgb) == 3);
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(image.width);
    png.height = static_cast<png_uint_32>(image.height);
    png.format = PNG_FORMAT_RGB;
    // Encoded in memory first, so that a file is only ever written whole.
    png_alloc_size_t size = PNG_IMAGE_PNG_SIZE_MAX(png);
    std::string bytes(size, '\0');
    // size goes in as the buffer's capacity, an upper bound, and comes back as the encoded length,
    // to which the buffer is then cut.
    const bool encoded =
        png_image_write_to_memory(&png, bytes.data(), &size, 0, image.pixels.data(), 0, nullptr);
    bytes.resize(size);
    if (!encoded) {
        const std::string reason = png.message;
        png_image_free(&png);
        throw OutputFileError(file.string() + ": " + reason);
    }
    writeOutputFile(file, bytes);
}

RgbImage readPng(const std::filesystem::path& file) {
    const std::string name = file.string();
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, name.c_str())) {
        throw OutputFileError(name + ": " + image.message);
    }
    // The format has to be chosen between the begin and finish calls: the first fills in the
    // dimensions that size the buffer, the second converts to this format. A row stride of 0 means
    // rows without gaps.
    image.format = PNG_FORMAT_RGB;
    RgbImage result{static_cast<int>(image.width), static_cast<int>(image.height), {}};
    result.pixels.resize(static_cast<std::size_t>(result.width) * result.height);
    if (!png_image_finish_read(&image, nullptr, result.pixels.data(), 0, nullptr)) {
        const std::string message = image.message;
        png_image_free(&image);
        throw OutputFileError(name + ": " + message);
    }
    return result;
}

}  // namespace velorin
