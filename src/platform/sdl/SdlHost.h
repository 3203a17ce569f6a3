#pragma once
// The window host on SDL2. The 640 x 350 page is shown on a 4:3 area (an EGA monitor showed its
// pixels 1.3714 times as tall as wide), letterboxed in a resizable window, and kept crisp by
// sharp-bilinear scaling: the page is first enlarged by whole factors with nearest sampling, and
// only that picture is scaled linearly to the final size. Alt+Enter and F11 toggle full screen.
// Keys: typed characters from text input, mapped to code page 437; Enter, Backspace, Escape and
// Tab as their control characters; function and cursor keys as character 0 and the PC scan code.
// Only this file pair knows SDL.

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "platform/Host.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
union SDL_Event;

namespace velorin {

class SdlHost : public Host {
public:
    // Opens the window; throws std::runtime_error when SDL or the window cannot be set up.
    SdlHost();
    ~SdlHost() override;
    SdlHost(const SdlHost&) = delete;
    SdlHost& operator=(const SdlHost&) = delete;

    // Uploads the page and shows it at the display's next refresh (vsync).
    void present(const Page& page, const Palette& palette, DisplayMode mode) override;
    // Throws EndOfInput once the window has been closed.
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
    void createTextures();
    void destroyTextures();
    void toggleFullscreen();

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* page_ = nullptr;      // 640 x 350, nearest sampling
    SDL_Texture* enlarged_ = nullptr;  // the page times whole factors, linear sampling
    int enlargedFactorX_ = 0;
    int enlargedFactorY_ = 0;
    std::vector<std::uint32_t> frame_;  // the last picture presented, XRGB8888
    bool haveFrame_ = false;
    bool closed_ = false;
    std::deque<std::string> keys_;
};

}  // namespace velorin
