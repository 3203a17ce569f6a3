#pragma once
// Loads the window module (WindowHost.h) from the folder the program was started from: the
// build tree and an installed tree both keep it beside the program.

#include <memory>

#include "hosts/window/WindowHost.h"

namespace velorin {

// Opens the window. Throws NoDisplay when there is no display to show it on, std::runtime_error
// saying why when the module cannot be loaded or the window cannot be opened.
std::unique_ptr<WindowHost> openWindow(const WindowOptions& options);

}  // namespace velorin
