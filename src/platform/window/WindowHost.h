#pragma once
// The window as the program's entry sees it. The window host (src/platform/sdl) is built as a
// module of its own, velorin-window.so beside the program, and loaded only when a window is
// opened, so that headless runs and the batch commands never load SDL and its libraries. The
// module exports one function, which makes the host.

#include "platform/Host.h"
#include "platform/PngWriter.h"

namespace velorin {

class WindowHost : public Host {
public:
    // Closes the window now (before the credits go to standard output).
    virtual void closeWindow() = 0;
};

struct WindowOptions {
    PictureShape captureShape = PictureShape::Pixels;  // of the pictures Ctrl+F5 saves
};

inline constexpr const char* kWindowModuleFile = "velorin-window.so";

// The module's one export: opens the window, or throws std::runtime_error saying why it cannot.
inline constexpr const char* kOpenWindowSymbol = "velorinOpenWindow";
using OpenWindowFunction = WindowHost*(const WindowOptions& options);

}  // namespace velorin
