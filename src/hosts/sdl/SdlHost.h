#pragma once
// The window host on SDL2. The 640 x 350 page is shown on a 4:3 area (an EGA monitor showed its
// pixels 1.3714 times as tall as wide), letterboxed in a resizable window, and kept crisp by
// sharp-bilinear scaling (SharpScale.h). The scaling is done on the CPU straight into the window's
// own surface (through a copy only where its pixels are not 32-bit XRGB), and only the window
// pixels that sample changed page pixels, a few rectangles around the runs of them, are scaled and
// sent to the display again, so a clock tick costs a few digits and a frame of the animation what
// moved in it, not a whole window. SDL is asked for the
// plain window surface (no renderer behind it, so no GPU driver is loaded): sending those rows
// costs less than a GPU's upload and composition of the whole window. Whoever wants the GPU after
// all sets SDL_FRAMEBUFFER_ACCELERATION in the environment, which SDL lets win. Presents come no
// faster than the display refreshes (60 Hz when it does not say), which paces the animation.
// Alt+Enter and F11 toggle full screen; Ctrl+F5 saves the shown page as a numbered picture in
// captures/ (Captures.h), prints where, and says so in the window's title for a few seconds.
// Keys: typed characters from text input, mapped to code page 437; Enter, Backspace, Escape and
// Tab as their control characters; function and cursor keys as character 0 and the PC scan code.
// Only this folder knows SDL; it is built as the window module (WindowHost.h).

#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "hosts/window/WindowHost.h"
#include "pictures/PngWriter.h"
#include "pictures/SharpScale.h"

struct SDL_Window;
struct SDL_Surface;
union SDL_Event;

namespace velorin {

class SdlHost : public WindowHost {
public:
    // Opens the window. Throws NoDisplay when no display is named or SDL cannot open it or would
    // show nothing (its dummy and offscreen drivers), std::runtime_error when the window cannot
    // be set up. Pictures saved with Ctrl+F5 take `captureShape`.
    explicit SdlHost(PictureShape captureShape = PictureShape::Pixels);
    ~SdlHost() override;
    SdlHost(const SdlHost&) = delete;
    SdlHost& operator=(const SdlHost&) = delete;

    // Shows the frame's changed rows, no sooner than one refresh after the last present.
    void present(const Frame& frame) override;
    // Throws EndOfInput once the window has been closed or destroyed from outside.
    std::string pollKey() override;
    // Sleeps until an event comes, the time is up (kNoTimeout: never) or the display is lost.
    void waitForInput(int timeout_ms) override;
    LocalTime readClock() override;

    void closeWindow() override;

private:
    enum class Send { ChangedRows, WholeWindow };

    void handle(const SDL_Event& event);
    void pumpEvents();
    void render(Send send);
    void waitForRefresh();
    void readRefreshRate();
    void toggleFullscreen();
    void saveShownPage();
    void showInTitle(const std::string& note);
    void restoreTitleWhenDue();

    PictureShape captureShape_;
    SDL_Window* window_ = nullptr;
    SDL_Surface* surface_ = nullptr;  // the window's surface as last drawn on; null: none yet
    int surfaceWidth_px_ = 0;
    int surfaceHeight_px_ = 0;
    SharpScaler scaler_{kPageWidth_px, kPageHeight_px};
    // The page last presented: its attributes, palette and colours (XRGB8888).
    std::vector<Attribute> shownPixels_;
    Palette shownPalette_{};
    std::vector<std::uint32_t> shownColours_;
    // The page pixels changed since the picture was last scaled.
    ChangedRects pendingRects_;
    bool haveFrame_ = false;
    bool closed_ = false;
    std::deque<std::string> keys_;
    std::chrono::steady_clock::duration refreshPeriod_{};
    std::chrono::steady_clock::time_point nextFrame_{};  // the earliest time of the next present
    std::chrono::steady_clock::time_point nextPump_{};   // the latest time of the next pump
    // When the title goes back to the program's name; nothing while it shows only that.
    std::optional<std::chrono::steady_clock::time_point> plainTitleAt_;
};

}  // namespace velorin
