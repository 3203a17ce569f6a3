#pragma once
// The running program: its one state record, the screen it draws and reads keys through and the
// text files it reads and writes. Every routine is a free function over it.

#include <optional>

#include "ega/ScreenServices.h"
#include "files/TextFiles.h"
#include "observing/Site.h"
#include "state/ProgramState.h"

namespace velorin {

struct Program {
    ProgramState state;
    ScreenServices& screen;
    TextFiles& files;
    bool ended = false;  // set by exitProgram; the command loop returns when it is set
    // The observer's, from --site: the transit page adds altitudes.
    std::optional<Site> site = std::nullopt;
};

}  // namespace velorin
