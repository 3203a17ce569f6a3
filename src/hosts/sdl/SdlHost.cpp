/*
 * Shows 16-colour pages in a resizable SDL window, scaled to the largest 4:3 area, and turns SDL's
 * key and text events into key strings. present compares a frame with the colours last shown,
 * collects the changed runs in pendingRects_ and calls render, which scales them into the window's
 * surface and sends them to the display. In the other direction pollKey pumps the events through
 * handle, which queues keys in keys_, repaints or sets closed_; a closed or lost window reaches
 * the caller as EndOfInput from pollKey. The window can vanish from outside, so the drawing and
 * waiting paths ask x11::windowLost before they go on.
 */
#include "hosts/sdl/SdlHost.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <thread>

#include "ega/Font.h"
#include "ega/SystemClock.h"
#include "hosts/sdl/X11Watch.h"
#include "pictures/Captures.h"
#include "text/Cp437.h"
#include "text/Utf8.h"

namespace velorin {

namespace {

constexpr int kDefaultWidth_px = 1280;
constexpr int kDefaultHeight_px = 960;
constexpr int kWindowDecoration_px = 48;  // room left for a title bar when sizing the window
constexpr int kMinimumWidth_px = 320;
constexpr int kMinimumHeight_px = 240;
constexpr const char* kTitle = "VELORIN";
constexpr std::chrono::seconds kTitleNoteTime{4};

[[noreturn]] void sdlFailure(const char* what) {
    throw std::runtime_error(std::string(what) + ": " + SDL_GetError());
}

// A variable that is set but empty counts as not set.
bool environmentSet(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0';
}

// The displays the environment names, for messages: "DISPLAY=:0", or empty.
std::string namedDisplays() {
    std::string named;
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
        if (!environmentSet(name)) continue;
        named += (named.empty() ? "" : ", ") + std::string(name) + "=" + std::getenv(name);
    }
    return named;
}

// Refuses to start where no window could be seen: no display named, or only SDL's drivers that
// draw into memory (SDL falls back to one when the named display cannot be opened).
void initVideo() {
    const bool driverChosen = environmentSet("SDL_VIDEODRIVER");
    const std::string displays = namedDisplays();
    // A driver named in SDL_VIDEODRIVER skips this test, as it may need neither variable.
    if (!driverChosen && displays.empty()) {
        throw NoDisplay("neither DISPLAY nor WAYLAND_DISPLAY is set");
    }
    const std::string cannotOpen =
        "SDL cannot open the display" + (displays.empty() ? "" : " (" + displays + ")");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) throw NoDisplay(cannotOpen + ": " + SDL_GetError());
    const char* driver = SDL_GetCurrentVideoDriver();
    // Copied into a string because the pointer may be null and the name is still needed for the
    // message after SDL_Quit.
    const std::string name = driver != nullptr ? driver : "";
    if (name == "dummy" || name == "offscreen" || name == "evdev") {
        SDL_Quit();
        // Without a chosen driver, SDL fell back by itself, so the display is what the message
        // names; with one, the choice is.
        if (!driverChosen) throw NoDisplay(cannotOpen);
        throw NoDisplay("SDL's video driver \"" + name + "\" (SDL_VIDEODRIVER) shows no window");
    }
}

// Character 0 first marks the second character as a scan code: Up is 0 and 72, the same form that
// a key script yields.
std::string scanCodeKey(int scanCode) { return std::string{'\0', static_cast<char>(scanCode)}; }

// The key text of a key that typed text input does not deliver; nothing for other keys.
std::optional<std::string> keyDownText(const SDL_Keysym& key) {
    // A key that SDL also reports as text input must not be listed here, or one press would be
    // queued twice, once from SDL_KEYDOWN and once from SDL_TEXTINPUT.
    switch (key.sym) {
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return std::string("\r");
        case SDLK_BACKSPACE:
            return std::string("\b");
        case SDLK_ESCAPE:
            return std::string("\x1b");
        case SDLK_TAB:
            return std::string("\t");
        case SDLK_F1:
            return scanCodeKey(59);
        case SDLK_F2:
            return scanCodeKey(60);
        case SDLK_F3:
            return scanCodeKey(61);
        case SDLK_F4:
            return scanCodeKey(62);
        case SDLK_F5:
            return scanCodeKey(63);
        case SDLK_F6:
            return scanCodeKey(64);
        case SDLK_F7:
            return scanCodeKey(65);
        case SDLK_F8:
            return scanCodeKey(66);
        case SDLK_F9:
            return scanCodeKey(67);
        case SDLK_F10:
            return scanCodeKey(68);
        case SDLK_HOME:
            return scanCodeKey(71);
        case SDLK_UP:
            return scanCodeKey(72);
        case SDLK_PAGEUP:
            return scanCodeKey(73);
        case SDLK_LEFT:
            return scanCodeKey(75);
        case SDLK_RIGHT:
            return scanCodeKey(77);
        case SDLK_END:
            return scanCodeKey(79);
        case SDLK_DOWN:
            return scanCodeKey(80);
        case SDLK_PAGEDOWN:
            return scanCodeKey(81);
        case SDLK_INSERT:
            return scanCodeKey(82);
        case SDLK_DELETE:
            return scanCodeKey(83);
        default:
            break;
    }
    if ((key.mod & KMOD_NUM) != 0) return std::nullopt;  // the keypad types digits instead
    // With Num Lock off the keypad stands for the navigation keys: 7 gives the same code as Home,
    // 71. The 5 has no counterpart here and yields nothing.
    switch (key.sym) {
        case SDLK_KP_7:
            return scanCodeKey(71);
        case SDLK_KP_8:
            return scanCodeKey(72);
        case SDLK_KP_9:
            return scanCodeKey(73);
        case SDLK_KP_4:
            return scanCodeKey(75);
        case SDLK_KP_6:
            return scanCodeKey(77);
        case SDLK_KP_1:
            return scanCodeKey(79);
        case SDLK_KP_2:
            return scanCodeKey(80);
        case SDLK_KP_3:
            return scanCodeKey(81);
        case SDLK_KP_0:
            return scanCodeKey(82);
        case SDLK_KP_PERIOD:
            return scanCodeKey(83);
        default:
            return std::nullopt;
    }
}

// The largest 4:3 rectangle centred in an output of the given size.
SDL_Rect letterbox(int width_px, int height_px) {
    SDL_Rect area{0, 0, width_px, height_px};
    // Cross-multiplied to compare the shapes without fractions. 1920 x 1080 gives 5760 > 4320, so
    // the height rules: 1440 wide, starting at x = 240. 1000 x 1000 gives 3000 against 4000, so
    // the width rules: 750 high, starting at y = 125.
    if (width_px * 3 > height_px * 4) {
        area.w = height_px * 4 / 3;
        area.x = (width_px - area.w) / 2;
    } else {
        area.h = width_px * 3 / 4;
        area.y = (height_px - area.h) / 2;
    }
    return area;
}

// 1280 x 960 when the display has room for it, else the largest 4:3 size that fits.
void defaultWindowSize(int& width_px, int& height_px) {
    width_px = kDefaultWidth_px;
    height_px = kDefaultHeight_px;
    SDL_Rect usable{};
    // When SDL cannot tell the usable area, the default size set above stands.
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return;
    const int roomWidth = usable.w;
    const int roomHeight = usable.h - kWindowDecoration_px;
    if (roomWidth >= kDefaultWidth_px && roomHeight >= kDefaultHeight_px) return;
    // Usable bounds of 1366 x 768 leave 720 rows after the title bar, and the fit is 960 x 720.
    // Raising both sides to the minimum first keeps the result from falling below 320 x 240 on a
    // tiny display.
    const SDL_Rect fit =
        letterbox(std::max(roomWidth, kMinimumWidth_px), std::max(roomHeight, kMinimumHeight_px));
    width_px = fit.w;
    height_px = fit.h;
}

}  // namespace

SdlHost::SdlHost(PictureShape captureShape)
    : captureShape_(captureShape),
      shownPixels_(static_cast<std::size_t>(kPageWidth_px * kPageHeight_px), 0),
      shownColours_(static_cast<std::size_t>(kPageWidth_px * kPageHeight_px), 0) {
    // Default priority: SDL_FRAMEBUFFER_ACCELERATION in the environment still wins.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    initVideo();
    int width = 0;
    int height = 0;
    defaultWindowSize(width, height);
    window_ = SDL_CreateWindow(kTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                               height, SDL_WINDOW_RESIZABLE);
    // A constructor that throws runs no destructor of its own class, so what was opened so far is
    // released by hand here and in the next check.
    if (window_ == nullptr) {
        SDL_Quit();
        sdlFailure("SDL_CreateWindow");
    }
    SDL_SetWindowMinimumSize(window_, kMinimumWidth_px, kMinimumHeight_px);
    // Asked for already here so that a display that gives no surface fails at the start; render
    // would merely return without drawing.
    if (SDL_GetWindowSurface(window_) == nullptr) {
        SDL_DestroyWindow(window_);
        SDL_Quit();
        sdlFailure("SDL_GetWindowSurface");
    }
    readRefreshRate();
    x11::watch(window_);
    // Makes SDL send the SDL_TEXTINPUT events from which handle takes the printable characters.
    SDL_StartTextInput();
}

SdlHost::~SdlHost() {
    // A window destroyed from outside is left alone: SDL would end the process on the errors
    // of tearing it down (SDL_Quit puts Xlib's default handler back before it reads them). The
    // process is about to end, which frees it all.
    if (x11::windowLost()) return;
    // closeWindow asks x11::windowLost, so the watch is given up after it; SDL_Quit comes last,
    // once the window is gone.
    closeWindow();
    x11::unwatch();
    SDL_Quit();
}

// May be called again: the second call finds no window to destroy. The null pointer makes present,
// render, pumpEvents and waitForInput return early, and closed_ makes the next pollKey throw.
void SdlHost::closeWindow() {
    if (window_ != nullptr && !x11::windowLost()) SDL_DestroyWindow(window_);  // and its surface
    window_ = nullptr;
    surface_ = nullptr;
    closed_ = true;
}

void SdlHost::readRefreshRate() {
    constexpr int kAssumedRefresh_Hz = 60;
    SDL_DisplayMode mode{};
    // SDL reports a rate of 0 when it does not know it, and the division below needs a positive
    // number. At 60 Hz the period is about 16.7 ms.
    const int rate_Hz = SDL_GetWindowDisplayMode(window_, &mode) == 0 && mode.refresh_rate > 0
                            ? mode.refresh_rate
                            : kAssumedRefresh_Hz;
    refreshPeriod_ = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(1.0 / rate_Hz));
}

// Holds back a frame that comes before its time and lets a late one pass without making up for
// lost frames. With a 10 ms period and a frame due at 100, a call at 93 sleeps until 100 and sets
// 110; a call at 130 does not sleep and sets 140.
void SdlHost::waitForRefresh() {
    const auto now = std::chrono::steady_clock::now();
    if (nextFrame_ > now) std::this_thread::sleep_until(nextFrame_);
    nextFrame_ = std::max(now, nextFrame_) + refreshPeriod_;
}

void SdlHost::present(const Frame& frame) {
    if (window_ == nullptr) return;
    const FrameChanges& changes = frame.changes();
    // Returns before waitForRefresh, so a frame without changes costs no waiting time.
    if (!changes.any()) return;
    std::array<std::uint32_t, 16> colours{};
    for (std::size_t a = 0; a < colours.size(); ++a) {
        const Rgb rgb = egaColourToRgb(frame.palette()[a]);
        // Packed as XRGB8888, red in bits 16 to 23: red 170, green 85, blue 0 is 0xAA5500. render
        // relies on this layout when it scales straight into the surface.
        colours[a] = (std::uint32_t{rgb.r} << 16) | (std::uint32_t{rgb.g} << 8) | rgb.b;
    }
    constexpr auto width = static_cast<std::size_t>(kPageWidth_px);
    const Attribute* pixels = frame.page().pixels.data();
    // Within a row's span the changes lie in runs, often far apart (a spot moved on either side
    // of the disk): each run is scaled and sent, not the whole span. Colours are compared, so
    // that a new palette counts where it shows; under the same palette equal attributes are
    // equal colours, and eight equal ones at a time are passed over.
    const bool samePalette = haveFrame_ && frame.palette() == shownPalette_;
    // Copies the bytes with memcpy because a run of attributes need not be aligned for a 64-bit
    // read.
    auto word = [](const Attribute* at) {
        std::uint64_t value = 0;
        std::memcpy(&value, at, sizeof value);
        return value;
    };
    for (int y = 0; y < kPageHeight_px; ++y) {
        const ColumnSpan columns = changes.columns(y);
        if (columns.empty()) continue;
        const std::size_t row = static_cast<std::size_t>(y) * width;
        // The first column of the run still open, or -1 for none. With an unchanged palette, a
        // span from 10 to 30 and new colours at 12, 13 and 25, the loop adds the runs 12 to 14 and
        // 25 to 26, ends excluded.
        int runFrom = -1;
        for (int x = columns.first_px; x < columns.end_px; ++x) {
            const std::size_t at = row + static_cast<std::size_t>(x);
            if (samePalette && x + 8 <= columns.end_px &&
                word(pixels + at) == word(shownPixels_.data() + at)) {
                if (runFrom >= 0) pendingRects_.add(y, runFrom, x);
                runFrom = -1;
                // Seven here and one from the loop's own step pass over the eight columns.
                x += 7;
                continue;
            }
            // Stored even when the colour turns out equal: two attributes may share a colour, and
            // saveShownPage writes the attributes.
            shownPixels_[at] = pixels[at];
            const std::uint32_t colour = colours[pixels[at] & 15];
            // Before the first frame shownColours_ holds zeros that were never drawn, so a match
            // with them does not count.
            if (haveFrame_ && colour == shownColours_[at]) {
                if (runFrom >= 0) pendingRects_.add(y, runFrom, x);
                runFrom = -1;
                continue;
            }
            shownColours_[at] = colour;
            if (runFrom < 0) runFrom = x;
        }
        if (runFrom >= 0) pendingRects_.add(y, runFrom, columns.end_px);
    }
    // Set after the loop, since samePalette had to be judged against the palette of the frame
    // before.
    shownPalette_ = frame.palette();
    haveFrame_ = true;
    waitForRefresh();
    render(Send::ChangedRows);
}

// Brings the window's surface up to date and sends what changed to the display: the rows the
// page changed, or everything when the surface is new (a first frame, a new size) or `send` asks.
void SdlHost::render(Send send) {
    if (window_ == nullptr || x11::windowLost()) return;
    SDL_Surface* surface = SDL_GetWindowSurface(window_);  // made anew after a resize
    if (surface == nullptr) return;
    // The size is compared as well as the pointer, since a new surface may lie at the address of
    // the old one.
    const bool fresh =
        surface != surface_ || surface->w != surfaceWidth_px_ || surface->h != surfaceHeight_px_;
    surface_ = surface;
    surfaceWidth_px_ = surface->w;
    surfaceHeight_px_ = surface->h;
    const SDL_Rect area = letterbox(surface->w, surface->h);
    if (fresh) {
        const Uint32 black = SDL_MapRGB(surface->format, 0, 0, 0);
        const int right = area.x + area.w;
        const int bottom = area.y + area.h;
        // The side bars take the full height and the other two just the picture's width, so none
        // overlap. At 1920 x 1080 the side bars are 240 wide and the top and bottom ones have no
        // height. They are drawn on a new surface alone, as later updates stay inside the picture.
        const SDL_Rect bars[4] = {
            {0, 0, area.x, surface->h},
            {right, 0, surface->w - right, surface->h},
            {area.x, 0, area.w, area.y},
            {area.x, bottom, area.w, surface->h - bottom},
        };
        for (const SDL_Rect& bar : bars) {
            if (bar.w > 0 && bar.h > 0) SDL_FillRect(surface, &bar, black);
        }
        if (!haveFrame_) SDL_FillRect(surface, &area, black);
    }
    std::vector<ScaledRect> rects;
    if (haveFrame_ && area.w > 0 && area.h > 0) {
        if (area.w != scaler_.width_px() || area.h != scaler_.height_px())
            scaler_.resize(area.w, area.h);
        // A new surface holds nothing of the picture, even where the page has not changed, so the
        // whole of it has to be scaled again.
        if (fresh) scaler_.redoAll();
        // Returning here leaves pendingRects_ uncleared, so those changes are still there for the
        // next render.
        if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return;
        // The address of the picture's top left pixel. A row's step is the pitch, in bytes, which
        // may be more than the width times the pixel size.
        auto* origin = static_cast<std::uint8_t*>(surface->pixels) +
                       static_cast<std::ptrdiff_t>(area.y) * surface->pitch +
                       static_cast<std::ptrdiff_t>(area.x) * surface->format->BytesPerPixel;
        if (surface->format->format == SDL_PIXELFORMAT_XRGB8888) {
            // The surface's pixels are the scaler's own words: scaled straight into it.
            rects = scaler_.updateInto(shownColours_, std::span(pendingRects_.rects()),
                                       reinterpret_cast<std::uint32_t*>(origin),
                                       static_cast<std::size_t>(surface->pitch) / 4);
        } else {
            // For other pixel formats the scaler works in its own buffer by whole page rows, and
            // the output rows it reports are then converted into the surface. The columns of the
            // pending rectangles are not used on this path.
            std::vector<bool> changedRows(static_cast<std::size_t>(kPageHeight_px));
            for (const SourceRect& rect : pendingRects_.rects()) {
                for (int row = rect.top_px; row < rect.bottom_px; ++row)
                    changedRows[static_cast<std::size_t>(row)] = true;
            }
            const int pitch_bytes = scaler_.width_px() * 4;
            for (const RowRange& range : scaler_.update(shownColours_, changedRows)) {
                // Counted from the picture's corner, like the rectangles of updateInto; the offset
                // of the letterbox is added when they are sent.
                rects.push_back({0, range.begin, area.w, range.end - range.begin});
                const std::uint32_t* from =
                    scaler_.pixels().data() +
                    static_cast<std::size_t>(range.begin) * scaler_.width_px();
                SDL_ConvertPixels(
                    area.w, range.end - range.begin, SDL_PIXELFORMAT_XRGB8888, from, pitch_bytes,
                    surface->format->format,
                    origin + static_cast<std::ptrdiff_t>(range.begin) * surface->pitch,
                    surface->pitch);
            }
        }
        if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
        pendingRects_.clear();
    }
    // A repaint has to send the bars too, and what the display lost need not be among the changed
    // rectangles. The surface still holds the picture, so sending it is enough.
    if (fresh || send == Send::WholeWindow) {
        SDL_UpdateWindowSurface(window_);
        return;
    }
    std::vector<SDL_Rect> sent;
    for (const ScaledRect& rect : rects)
        sent.push_back({area.x + rect.x, area.y + rect.y, rect.width, rect.height});
    if (!sent.empty())
        SDL_UpdateWindowSurfaceRects(window_, sent.data(), static_cast<int>(sent.size()));
}

// The desktop kind of full screen keeps the display's mode, so just the window's size changes;
// render then meets the new surface and lays out the picture anew.
void SdlHost::toggleFullscreen() {
    const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    render(Send::WholeWindow);
}

// Saves the page's attributes with the palette last shown, not the scaled pixels of the window.
// Before the first frame that is a page of zeros with the default palette.
void SdlHost::saveShownPage() {
    Page page;
    page.pixels = shownPixels_;
    try {
        const std::filesystem::path file = saveCapture(
            kCaptureFolder, page, haveFrame_ ? shownPalette_ : kDefaultPalette, captureShape_);
        // With an error code, absolute does not throw; if it fails, the path is printed as
        // saveCapture gave it.
        std::error_code error;
        const std::filesystem::path shown = std::filesystem::absolute(file, error);
        std::cout << "velorin: screen saved as " << (error ? file : shown).string() << std::endl;
        showInTitle("saved as " + file.string());
    } catch (const OutputFileError& error) {
        std::cerr << "velorin: cannot save the screen: " << error.what() << std::endl;
        showInTitle("the screen could not be saved");
    }
}

// The title says `note` after the program's name until kTitleNoteTime has passed.
void SdlHost::showInTitle(const std::string& note) {
    SDL_SetWindowTitle(window_, (std::string(kTitle) + " - " + note).c_str());
    // A new note sets the time anew, so it stays for the full four seconds even when it replaces
    // another.
    plainTitleAt_ = std::chrono::steady_clock::now() + kTitleNoteTime;
}

void SdlHost::restoreTitleWhenDue() {
    // An empty plainTitleAt_ means that no note is showing. The time is cleared before the window
    // is checked, so a lost window does not leave it due for good.
    if (!plainTitleAt_ || std::chrono::steady_clock::now() < *plainTitleAt_) return;
    plainTitleAt_.reset();
    if (window_ != nullptr && !x11::windowLost()) SDL_SetWindowTitle(window_, kTitle);
}

void SdlHost::handle(const SDL_Event& event) {
    switch (event.type) {
        case SDL_QUIT:
            // Just noted here: the window stays until closeWindow, and pollKey throws once the
            // events are handled.
            closed_ = true;
            break;
        case SDL_WINDOWEVENT:
            switch (event.window.event) {
                case SDL_WINDOWEVENT_CLOSE:
                    closed_ = true;
                    break;
                case SDL_WINDOWEVENT_EXPOSED:
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                case SDL_WINDOWEVENT_MAXIMIZED:
                case SDL_WINDOWEVENT_RESTORED:
                    // The page may not have changed in any of these cases, so present would send
                    // nothing; the display has to be refilled from here.
                    render(Send::WholeWindow);
                    break;
                case SDL_WINDOWEVENT_DISPLAY_CHANGED:
                    // The window may now be on a display with another rate, and waitForRefresh
                    // paces by it.
                    readRefreshRate();
                    break;
                default:
                    break;
            }
            break;
        case SDL_SYSWMEVENT:
            x11::noteEvent(event.syswm.msg);
            break;
        case SDL_KEYDOWN: {
            const SDL_Keysym& key = event.key.keysym;
            const bool altEnter =
                (key.sym == SDLK_RETURN || key.sym == SDLK_KP_ENTER) && (key.mod & KMOD_ALT) != 0;
            // Tested before keyDownText, which would queue Alt+Enter as a plain Enter. A repeat is
            // swallowed too, so holding the key down does not flip the window back and forth.
            if (altEnter || key.sym == SDLK_F11) {
                if (event.key.repeat == 0) toggleFullscreen();
                break;
            }
            // Taken with Ctrl alone or with other modifiers beside it; F5 without Ctrl goes on to
            // keyDownText as scan code 63.
            if (key.sym == SDLK_F5 && (key.mod & KMOD_CTRL) != 0) {
                if (event.key.repeat == 0) saveShownPage();
                break;
            }
            if (std::optional<std::string> text = keyDownText(key)) keys_.push_back(*text);
            break;
        }
        case SDL_TEXTINPUT: {
            const std::string_view text = event.text.text;
            std::size_t pos = 0;
            // One event may carry several characters, and each becomes a key of its own. Invalid
            // UTF-8 drops the rest of the text, while a character that maps to nothing is skipped.
            while (pos < text.size()) {
                const std::optional<char32_t> codepoint = decodeUtf8(text, pos);
                if (!codepoint) break;
                const int code =
                    *codepoint < 0x80 ? static_cast<int>(*codepoint) : unicodeToCp437(*codepoint);
                // Codes below 32 are left out, since Enter, Backspace, Tab and Escape come through
                // keyDownText.
                if (code >= 32) keys_.emplace_back(1, static_cast<char>(code));
            }
            break;
        }
        default:
            break;
    }
}

// One pump, then every queued event (SDL_PollEvent would pump again for each). The pump reads
// the display's connection several times over; in an animation, which polls at every frame, it
// is left out while the connection holds nothing, but not for longer than kPumpInterval, as
// SDL also does timed work in it (a delayed focus change, keeping the screen saver off).
void SdlHost::pumpEvents() {
    if (window_ == nullptr) return;
    constexpr auto kPumpInterval = std::chrono::milliseconds(100);
    const auto now = std::chrono::steady_clock::now();
    if (x11::eventsMayWait() || now >= nextPump_) {
        SDL_PumpEvents();
        nextPump_ = now + kPumpInterval;
    }
    SDL_Event event;
    // Takes events from SDL's queue without pumping, so those already queued are handled even when
    // the pump was left out.
    while (window_ != nullptr &&
           SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) {
        handle(event);
    }
}

std::string SdlHost::pollKey() {
    pumpEvents();
    restoreTitleWhenDue();
    // Checked after the events, which may have just brought the news. Closing outranks typing:
    // keys still in keys_ are not delivered once closed_ is set.
    if (x11::windowLost()) closed_ = true;
    if (closed_) throw EndOfInput();
    if (keys_.empty()) return "";
    std::string key = std::move(keys_.front());
    keys_.pop_front();
    return key;
}

void SdlHost::waitForInput(int timeout_ms) {
    // Does not wait when the next pollKey already has something to report, be it a key or the end
    // of input.
    if (closed_ || !keys_.empty() || window_ == nullptr || x11::windowLost()) return;
    restoreTitleWhenDue();
    if (plainTitleAt_) {
        // Wake in time to put the title back.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(
            *plainTitleAt_ - std::chrono::steady_clock::now());
        // Rounded up so that the wait does not end just before the title is due, and at least 1
        // for a time that has already passed: 1.2 ms left gives 2. A timeout of 500 with 120 left
        // becomes 120.
        const int left_ms =
            static_cast<int>(std::max<std::chrono::milliseconds::rep>(left.count(), 1));
        timeout_ms = timeout_ms == kNoTimeout ? left_ms : std::min(timeout_ms, left_ms);
    }
    // Pumped first because SDL may already have read events off the connection; a wait on the
    // connection itself would not see those.
    SDL_PumpEvents();
    if (SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT)) return;
    if (x11::waitForEvent(timeout_ms)) return;  // the events: pollKey
    SDL_Event event;
    // SDL_WaitEventTimeout takes the event off the queue, so it has to be handled here or it would
    // be lost to pollKey.
    if (SDL_WaitEventTimeout(&event, timeout_ms) != 0) handle(event);
}

LocalTime SdlHost::readClock() { return systemLocalTime(); }

}  // namespace velorin
