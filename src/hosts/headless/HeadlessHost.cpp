/*
 * Plays a key script as if it were a user at the keyboard. present() stores the picture, and
 * pollKey() steps through the script, returning a key, an empty string for no key, or writing the
 * stored picture to a file. Waits add up in waited_s_, which readClock() adds to its base time, so
 * scripted time passes without sleeping.
 */
#include "hosts/headless/HeadlessHost.h"

#include <cmath>

#include "ega/SystemClock.h"
#include "pictures/PngWriter.h"
#include "time/Instant.h"

namespace velorin {

double secondsSinceEpoch(const LocalTime& time) {
    return posixSecondsFromUtc(time.year, time.month, time.day, time.hour, time.minute,
                               time.second);
}

LocalTime civilTimeAt(double seconds) {
    const UtcFields f = utcFieldsFromPosixSeconds(seconds);
    return {static_cast<int>(f.year), f.month, f.day, f.hour, f.minute, f.second};
}

void writeTextDumpFile(const std::filesystem::path& file, const Page& page) {
    writeOutputFile(file, textDump(page));
}

HeadlessHost::HeadlessHost(KeyScript script, std::optional<LocalTime> clock,
                           std::filesystem::path directory, PictureShape shotShape)
    : script_(std::move(script)),
      fixedClock_(clock),
      directory_(std::move(directory)),
      shotShape_(shotShape) {}

void HeadlessHost::present(const Page& page, const Palette& palette, DisplayMode mode) {
    // Only the page copy is skipped after the last file event; palette and mode are stored on
    // every call.
    if (next_.event < script_.eventsUpToLastFile()) shown_ = page;
    palette_ = palette;
    mode_ = mode;
}

std::string HeadlessHost::pollKey() {
    for (;;) {
        // Pending idle polls come before the end check, so a script ending in {idle 3} still gives
        // three empty polls before EndOfInput is thrown.
        if (idleLeft_ > 0) {
            --idleLeft_;
            return "";
        }
        if (script_.atEnd(next_)) throw EndOfInput();
        const ScriptEvent event = script_.next(next_);
        switch (event.kind) {
            case ScriptEvent::Kind::Key:
                return event.key;
            case ScriptEvent::Kind::Idle:
                idleLeft_ = event.polls;
                continue;  // {idle 0} is no poll at all
            case ScriptEvent::Kind::Wait:
                waited_s_ += event.seconds;
                return "";
            case ScriptEvent::Kind::Shot:
                writePagePng(directory_ / event.file, shown_, palette_, shotShape_);
                return "";
            case ScriptEvent::Kind::Text:
                writeTextDumpFile(directory_ / event.file, shown_);
                return "";
        }
    }
}

void HeadlessHost::waitForInput(int) {}

// With no wait the base is returned untouched, without a round trip through seconds. Otherwise the
// sum carries over into the date: 23:59:50 plus 15 seconds of waiting gives 00:00:05 on the next
// day.
LocalTime HeadlessHost::readClock() {
    const LocalTime base = fixedClock_ ? *fixedClock_ : systemLocalTime();
    if (waited_s_ == 0) return base;
    return civilTimeAt(secondsSinceEpoch(base) + waited_s_);
}

}  // namespace velorin
