#pragma once
// The page's picture buttons: the shown screen as a PNG file, and a GIF recording of what is
// shown between a start and a stop, both written into the program's memory file system (/tmp)
// for the page to hand to the browser as downloads. The page calls the exported functions of
// WebPictures.cpp; the web host hands every picture it shows to recordPresented.

#include "ega/Frame.h"

namespace velorin {

// Adds the picture to the recording when one runs.
void recordPresented(const Frame& frame);

}  // namespace velorin
