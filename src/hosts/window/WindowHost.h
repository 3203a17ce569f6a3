#pragma once
// The window as the program's entry sees it. The window host (src/hosts/sdl) is built as a
// module of its own, velorin-window.so beside the program, and loaded only when a window is
// opened, so that headless runs and the batch commands never load SDL and its libraries. The
// module exports one function, which makes the host.

#include <stdexcept>

#include "ega/Host.h"
#include "pictures/PngWriter.h"

namespace velorin {

class WindowHost : public Host {
public:
    // Closes the window now (before the credits go to standard output).
    virtual void closeWindow() = 0;
};

// There is no display a window could be seen on; what() says why.
class NoDisplay : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct WindowOptions {
    PictureShape captureShape = PictureShape::Pixels;  // of the pictures Ctrl+F5 saves
};

inline constexpr const char* kWindowModuleFile = "velorin-window.so";

// The module's one export: opens the window, or throws NoDisplay or std::runtime_error saying why
// it cannot.
inline constexpr const char* kOpenWindowSymbol = "velorinOpenWindow";
using OpenWindowFunction = WindowHost*(const WindowOptions& options);

}  // namespace velorin
