#pragma once
// The window host on SDL2. The 640 x 350 page is shown on a 4:3 area (an EGA monitor showed its
// pixels 1.3714 times as tall as wide), letterboxed in a resizable window, and kept crisp by
// sharp-bilinear scaling (SharpScale.h). The scaling is done on the CPU into a texture of the
// shown size, and only the rows that sample changed page rows are scaled and uploaded again, so
// a clock tick costs a few rows, not a frame; the texture is drawn 1:1. Alt+Enter and F11 toggle
// full screen; Ctrl+F5 saves the shown page as a numbered picture in captures/ (Captures.h) and
// prints where.
// Keys: typed characters from text input, mapped to code page 437; Enter, Backspace, Escape and
// Tab as their control characters; function and cursor keys as character 0 and the PC scan code.
// Only this folder knows SDL.

#include <cstdint>
#include <deque>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/Host.h"
#include "platform/PngWriter.h"
#include "platform/SharpScale.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
union SDL_Event;

namespace velorin {

// There is no display a window could be seen on; what() says why.
class NoDisplay : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class SdlHost : public Host {
public:
    // Opens the window. Throws NoDisplay when no display is named or SDL cannot open it or would
    // show nothing (its dummy and offscreen drivers), std::runtime_error when the window cannot
    // be set up. Pictures saved with Ctrl+F5 take `captureShape`.
    explicit SdlHost(PictureShape captureShape = PictureShape::Pixels);
    ~SdlHost() override;
    SdlHost(const SdlHost&) = delete;
    SdlHost& operator=(const SdlHost&) = delete;

    // Uploads the page and shows it at the display's next refresh (vsync).
    void present(const Page& page, const Palette& palette, DisplayMode mode) override;
    // Throws EndOfInput once the window has been closed or destroyed from outside.
    std::string pollKey() override;
    // SDL_WaitEventTimeout: sleeps until an event comes or the time is up.
    void waitForInput(int timeout_ms) override;
    LocalTime readClock() override;

    // Closes the window now (before the credits go to standard output).
    void closeWindow();

private:
    void handle(const SDL_Event& event);
    void pumpEvents();
    void render();
    bool preparePicture(int width_px, int height_px);
    void uploadPicture();
    void destroyPicture();
    void toggleFullscreen();
    void saveShownPage();

    PictureShape captureShape_;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    int maxTextureWidth_px_ = 0;  // 0: no limit known
    int maxTextureHeight_px_ = 0;
    SDL_Texture* picture_ = nullptr;  // the scaled page; its size is the scaler's
    bool uploadAll_ = false;          // picture_ is new: its content is undefined
    SharpScaler scaler_{kPageWidth_px, kPageHeight_px};
    // The page last presented: its attributes, palette and colours (XRGB8888).
    std::vector<Attribute> shownPixels_;
    Palette shownPalette_{};
    std::vector<std::uint32_t> shownColours_;
    std::vector<bool> changedRows_;  // page rows changed since the picture was last brought up
    bool haveFrame_ = false;
    bool closed_ = false;
    std::deque<std::string> keys_;
};

}  // namespace velorin
