#pragma once
// What a host (the SDL window or the headless script player) does for the core: bring the shown
// page to a display, hand over keys, wait for input, and tell the local time. The core knows
// nothing else of the host.

#include <exception>
#include <string>

#include "ega/Frame.h"

namespace velorin {

// One reading of the local wall clock.
struct LocalTime {
    int year = 0, month = 0, day = 0;
    int hour = 0, minute = 0;
    double second = 0;  // 0 <= second < 60, with its fraction
};

// Thrown by a host when input has ended for good: the window was closed, or the key script has no
// key left when the program wants one. Not an error: the program ends with status 0.
class EndOfInput : public std::exception {
public:
    const char* what() const noexcept override { return "end of input"; }
};

// The timeout of Host::waitForInput that waits for input however long it takes.
inline constexpr int kNoTimeout = -1;

class Host {
public:
    virtual ~Host() = default;

    // Shows the frame's page with its palette. Called by the services before they look for a key
    // whenever the shown page, its pixels or the palette may have changed since the last call, so
    // one call may stand for many drawing operations; the frame's changes() tell which pixels
    // did. Its mode is Text once the plain text display is selected. A window may block here
    // until the display's next refresh.
    virtual void present(const Frame& frame) = 0;

    // The next key, without waiting: "" when none is waiting, one character for an ordinary key,
    // or character 0 followed by the PC scan code for a function or cursor key. May throw
    // EndOfInput.
    virtual std::string pollKey() = 0;

    // Called only after pollKey found no key: blocks until input may be waiting or `timeout_ms`
    // has passed (kNoTimeout: until input), so that a loop that polls never spins a core. May
    // return at once.
    virtual void waitForInput(int timeout_ms) = 0;

    // The local date and time, one consistent reading.
    virtual LocalTime readClock() = 0;

    // True when a line entry starts waiting for typed text, false when it ends, for a host with
    // an on-screen keyboard to offer. Nothing by default.
    virtual void textEntry(bool) {}
};

}  // namespace velorin
