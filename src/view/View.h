#pragma once

#include "program/Program.h"

namespace velorin {

enum class ViewBackground {
    FromCache,    // the disk, bands, hatching and latitude scale copied in where that is the same
    DrawnAfresh,  // all of it drawn step by step (the reference the copy is held to)
};

// Draws the whole main view on the hidden page and shows it, exchanging frontPage and backPage.
void drawView(Program& program, ViewBackground background = ViewBackground::FromCache);

}  // namespace velorin
