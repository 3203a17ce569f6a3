#pragma once
// Pictures the user asks for while the program runs: numbered PNG files in one folder.

#include <filesystem>

#include "ega/Page.h"
#include "ega/Palette.h"
#include "pictures/PngWriter.h"

namespace velorin {

inline constexpr const char* kCaptureFolder = "captures";

// Writes the page as the next numbered picture in `folder` (velorin-0001.png, velorin-0002.png,
// ...: one above the highest number there), creating the folder when it is missing, and returns
// the file's path. Never replaces a file, even one that appears meanwhile. Throws OutputFileError.
std::filesystem::path saveCapture(const std::filesystem::path& folder, const Page& page,
                                  const Palette& palette,
                                  PictureShape shape = PictureShape::Pixels);

}  // namespace velorin
