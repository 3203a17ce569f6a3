#pragma once
// Runs the whole program on the headless host: the keys of a script, a fixed or real clock, and
// the shown page written as a PNG and as a text dump at the end. Used by the `--headless` entry
// point and, in-process, by the tests.

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>

#include "commands/RunOnHost.h"
#include "ega/Host.h"
#include "ega/Page.h"
#include "ega/Palette.h"
#include "observing/Site.h"
#include "pictures/GifRecorder.h"
#include "pictures/PngWriter.h"
#include "state/ProgramState.h"
#include "text/FatalError.h"

namespace velorin {

struct HeadlessOptions {
    std::string keys;                           // the key script (escapes and {tokens})
    std::optional<LocalTime> clock;             // fixed local time; nothing: the host's clock
    std::filesystem::path screenshot;           // written at the end when not empty
    std::filesystem::path text;                 // written at the end when not empty
    std::filesystem::path directory = ".";      // where the program's files are; relative
                                                // screenshot, text, record, {shot} and {text}
                                                // paths too
    PictureShape shape = PictureShape::Pixels;  // of the screenshot, {shot}s and recording
    std::filesystem::path record;               // an animated GIF of the run when not empty
    int recordFps = kDefaultRecordFps;          // 1..kMaxRecordFps
    std::optional<Site> site;                   // the observer's, for the transit page
    // The computer's offset from UT as the title screen compares it with the saved one; a
    // headless run has none unless given one (--computer-offset).
    std::optional<double> computerUtOffset;
    // Where the fatal error's report and each output error go as they happen; none: nowhere.
    std::ostream* report = nullptr;
};

// The run's outcome (its error also that of a screenshot or text file that could not be
// written), and the text dump of the page shown at the end.
struct HeadlessResult : RunOutcome {
    std::string textDump;
};

// Throws UsageError for a key script that cannot be parsed, or for a screenshot, text,
// recording, {shot} or {text} file that is one of the program's input files.
void checkHeadlessOptions(const HeadlessOptions& options);

// Runs until the program ends or wants a key the script does not have, then writes the
// screenshot and text files; the recording holds every picture shown, the final one last. Checks
// the options first, as checkHeadlessOptions does, and throws OutputFileError for a recording
// that cannot be created, before anything runs.
HeadlessResult runHeadless(const HeadlessOptions& options);

}  // namespace velorin
