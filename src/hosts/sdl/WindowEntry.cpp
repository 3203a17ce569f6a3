// The window module's one export (hosts/window/WindowHost.h).

#include "hosts/sdl/SdlHost.h"
#include "hosts/window/WindowHost.h"

extern "C" __attribute__((visibility("default"))) velorin::WindowHost* velorinOpenWindow(
    const velorin::WindowOptions& options) {
    return new velorin::SdlHost(options.captureShape);
}
