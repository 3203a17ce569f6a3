#pragma once
// The host of a headless run: keys come from a parsed key script, one event per poll; the clock
// is a fixed local time or the real one, moved on only by {wait} events; pictures are files. It
// keeps a copy of what it was last given to show, which is what {shot} and {text} write; once
// the script holds no {shot} or {text} any more, it stops copying (an animation to the end of the
// script would otherwise copy a page per frame).

#include <cstddef>
#include <filesystem>
#include <optional>
#include <vector>

#include "ega/Host.h"
#include "hosts/headless/KeyScript.h"
#include "pictures/PngWriter.h"

namespace velorin {

// Whole seconds between 1970-01-01 00:00:00 and the given civil date and time (proleptic
// Gregorian calendar, no leap seconds); the fraction of `time.second` is kept.
double secondsSinceEpoch(const LocalTime& time);
// The inverse of secondsSinceEpoch.
LocalTime civilTimeAt(double seconds);

// The text dump of `page` written to `file`; throws OutputFileError when it cannot be written.
void writeTextDumpFile(const std::filesystem::path& file, const Page& page);

class HeadlessHost : public Host {
public:
    // `clock`: the local time that stands still; nothing: the real local time. Relative file
    // names of {shot} and {text} are taken inside `directory`; `shotShape` is the {shot}'s.
    HeadlessHost(KeyScript script, std::optional<LocalTime> clock, std::filesystem::path directory,
                 PictureShape shotShape = PictureShape::Pixels);

    void present(const Page& page, const Palette& palette, DisplayMode mode) override;
    // Plays the next event; throws EndOfInput when there is none left. A {shot} or {text} that
    // cannot be written throws OutputFileError.
    std::string pollKey() override;
    void waitForInput(int timeout_ms) override;  // never sleeps
    LocalTime readClock() override;

    const Page& shown() const { return shown_; }  // as of the last present that copied
    const Palette& palette() const { return palette_; }
    DisplayMode mode() const { return mode_; }

private:
    KeyScript script_;
    KeyScript::Cursor next_;
    long long idleLeft_ = 0;  // polls still to find no key for the current {idle}
    std::optional<LocalTime> fixedClock_;
    double waited_s_ = 0;  // the sum of the {wait}s so far
    std::filesystem::path directory_;
    PictureShape shotShape_;
    Page shown_;
    Palette palette_ = kDefaultPalette;
    DisplayMode mode_ = DisplayMode::Graphics;
};

}  // namespace velorin
