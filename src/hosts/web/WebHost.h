#pragma once
// The host of the web page (emscripten with ASYNCIFY). Its JavaScript half lives in the page
// (page.js, the object `velorinHost`): a queue of keys filled by the page's keyboard handlers, the
// canvas the pixels go to, and promises that resolve on a key, a timeout or the next animation
// frame. The blocking calls of this class await those promises, so the browser keeps running
// while the program waits, and the command loop stays as it is.
// Keys come from JavaScript as numbers: 0..255 a code page 437 character, 256 + n the function
// or cursor key of PC scan code n (character 0 and n), -2 a poll that finds no key (the key
// scripts' {idle}), -1 none waiting.

#include <cstdint>
#include <optional>
#include <vector>

#include "ega/Host.h"

namespace velorin {

class WebHost : public Host {
public:
    // `clock`: a local time that stands still; nothing: the page's clock (pageClockAt).
    explicit WebHost(std::optional<LocalTime> clock);
    ~WebHost() override;
    WebHost(const WebHost&) = delete;
    WebHost& operator=(const WebHost&) = delete;

    // The host of the running program, for the page's picture buttons; null before and after.
    static WebHost* running();

    // Puts the page's changed rows on the canvas and awaits the next animation frame, so that an
    // animation runs at the display's rate and never starves the browser.
    void present(const Frame& frame) override;
    std::string pollKey() override;
    // Awaits a key or the timeout; the page's sync of changed files to IndexedDB is awaited here
    // too, since the program only waits once its output is written.
    void waitForInput(int timeout_ms) override;
    LocalTime readClock() override;
    // Tells the page, which then lets a tap on the screen bring up the system keyboard.
    void textEntry(bool on) override;

    // Whether anything was shown yet, and the picture last sent to the canvas.
    bool haveFrame() const { return haveFrame_; }
    Page shownPicture() const;
    const Palette& shownPalette() const { return shownPalette_; }

private:
    std::optional<LocalTime> fixedClock_;
    std::vector<std::uint32_t> rgba_;  // the canvas's pixels, R G B A in memory order
    std::vector<int> rects_;           // the changed rectangles of a present, four ints each
    std::vector<Attribute> shownPixels_;  // the page as last sent to the canvas
    Palette shownPalette_{};
    bool haveFrame_ = false;
};

// The page's wall clock at a UTC POSIX instant: the zone chosen in its Site panel, else the
// browser's. Nothing for an instant the browser cannot show.
struct PageClockReading {
    LocalTime time;
    int utOffset_min = 0;  // the minutes to add to `time` to get UT
};
std::optional<PageClockReading> pageClockAt(double posix_s);
std::optional<LocalTime> pageLocalTimeAt(double posix_s);
// The page's clock now.
PageClockReading pageClockNow();

// The key text of a key number from the page, "" for none.
std::string keyTextOf(int key);

}  // namespace velorin
