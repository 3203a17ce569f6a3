#pragma once
// The run of the whole program on a host, shared by the entry points (the window, the headless
// runner and the web page), which only set up their hosts: it builds the screen and the program,
// runs it, catches the end of input, a fatal error and an output that cannot be written, shows
// the fatal line, and finishes a recording.

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>

#include "ega/Host.h"
#include "ega/Page.h"
#include "ega/Palette.h"
#include "observing/Site.h"
#include "pictures/GifRecorder.h"
#include "state/ProgramState.h"
#include "text/FatalError.h"

namespace velorin {

struct RunOptions {
    std::filesystem::path directory = ".";  // where the program's files are
    std::optional<Site> site;               // the observer's, for the transit page
    bool moonMarks = false;                 // --shadows: the view starts with the moons' shadows
    // The transit page's line on how to give a site when none is known; nothing: --site's.
    std::optional<std::string> siteHint;
    GifRecorder* recorder = nullptr;        // gets every picture shown, the final one last
    // The window: the English report follows the fatal line on the screen, which then stays
    // until a key.
    bool explainFatalAndWait = false;
    // The page: what the program drew last is shown, since no wait for a key shows it.
    bool presentAtEnd = false;
    // The computer's offset from UT, which the title screen offers when the saved one differs.
    std::optional<double> computerUtOffsetHours;
    // Where the fatal error's report and each output error go, as they happen; none: nowhere.
    std::ostream* report = nullptr;
};

struct RunOutcome {
    int exitStatus = 0;  // 0, or 1 after a fatal error or an output that could not be written
    std::string error;   // the first error line (the fatal error's German line); empty: none
    std::optional<FatalError> fatal;
    bool ended = false;  // the program ended by itself (X), not for want of input
    Page shown;          // the displayed page at the end
    Palette palette = kDefaultPalette;
    DisplayMode mode = DisplayMode::Graphics;
    ProgramState state;  // at the end
};

RunOutcome runOnHost(Host& host, const RunOptions& options);

}  // namespace velorin
