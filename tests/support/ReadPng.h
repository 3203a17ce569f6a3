#pragma once
// Reading back the pictures the program writes, for the tests.

#include <filesystem>

#include "pictures/PngWriter.h"

namespace velorin {

// Any 8-bit PNG, converted to RGB. Throws OutputFileError when it cannot be read.
RgbImage readPng(const std::filesystem::path& file);

}  // namespace velorin
