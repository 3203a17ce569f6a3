/*
 * Reads a PNG in two steps through libpng's simplified interface: the header gives the size for
 * the buffer, then the pixels are decoded into it.
 */
#include "support/ReadPng.h"

#include <png.h>

#include <cstring>
#include <string>

#include "files/RegularFile.h"

namespace velorin {

RgbImage readPng(const std::filesystem::path& file) {
    const std::string name = file.string();
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, name.c_str())) {
        throw OutputFileError(name + ": " + image.message);
    }
    image.format = PNG_FORMAT_RGB;
    RgbImage result{static_cast<int>(image.width), static_cast<int>(image.height), {}};
    result.pixels.resize(static_cast<std::size_t>(result.width) * result.height);
    // A row stride of 0 means rows packed without padding, so Rgb has to be exactly three bytes in
    // red, green, blue order.
    if (!png_image_finish_read(&image, nullptr, result.pixels.data(), 0, nullptr)) {
        const std::string message = image.message;
        png_image_free(&image);
        throw OutputFileError(name + ": " + message);
    }
    return result;
}

}  // namespace velorin
