#pragma once
// The running program: its one state record and the services it draws and reads through. Every
// routine is a free function over it.

#include <optional>
#include <string>

#include "ega/ScreenServices.h"
#include "observing/Site.h"
#include "state/ProgramState.h"

namespace velorin {

struct Program {
    ProgramState state;
    ScreenServices& screen;
    bool ended = false;  // set by exitProgram; the command loop returns when it is set
    // The observer's, from --site: the transit page adds altitudes.
    std::optional<Site> site = std::nullopt;
    // The hours the computer adds to local time now to get UT: when the saved offset is another,
    // the title screen offers this one. Nothing (headless runs): the saved one is offered.
    std::optional<double> computerUtOffsetHours = std::nullopt;
    // The transit page's line on how to give a site when none is known; nothing: --site's.
    std::optional<std::string> siteHint = std::nullopt;
};

}  // namespace velorin
