/*
 * Detects that an SDL window on X11 has gone away. After watch has recorded the window and
 * installed the Xlib handlers, either an X error naming that window or a DestroyNotify passed to
 * noteEvent sets the flag that windowLost reports; unwatch puts the earlier handlers back. When
 * SDL has no X11 driver, the same functions do nothing and the window never counts as lost.
 */
#include "platform/sdl/X11Watch.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <cstdio>
#include <cstdlib>

#if defined(SDL_VIDEO_DRIVER_X11)

namespace velorin::x11 {

namespace {

// One window, one display connection: the state of the process's Xlib handlers.
Display* gDisplay = nullptr;
Window gWindow = 0;
bool gLost = false;
int gStatusOnDisconnect = 0;
XErrorHandler gPreviousErrorHandler = nullptr;
XIOErrorHandler gPreviousIoHandler = nullptr;

int onError(Display* display, XErrorEvent* error) {
    // Only errors about the watched window are absorbed here; others go on to the handler that was
    // installed before.
    if (gWindow != 0 && error->resourceid == gWindow) {
        gLost = true;
        return 0;
    }
    return gPreviousErrorHandler != nullptr ? gPreviousErrorHandler(display, error) : 0;
}

// Xlib ends the process when this returns, so it ends it itself.
int onIoError(Display*) {
    std::fputs("velorin: the connection to the display was lost; the window is gone\n", stderr);
    std::exit(gStatusOnDisconnect);
}

}  // namespace

void watch(SDL_Window* window) {
    SDL_SysWMinfo info;
    // SDL checks this version before filling the structure, so it must be set first.
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return;
    gDisplay = info.info.x11.display;
    gWindow = info.info.x11.window;
    gLost = false;
    XSync(gDisplay, False);  // errors of earlier requests still go to the handler they met
    gPreviousErrorHandler = XSetErrorHandler(onError);
    gPreviousIoHandler = XSetIOErrorHandler(onIoError);
    // SDL leaves these events off by default; without them noteEvent would have no messages to
    // examine.
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
}

bool windowLost() { return gLost; }

void noteEvent(const SDL_SysWMmsg* message) {
    if (gWindow == 0 || message == nullptr || message->subsystem != SDL_SYSWM_X11) return;
    const XEvent& event = message->msg.x11.event;
    if (event.type == DestroyNotify && event.xdestroywindow.window == gWindow) gLost = true;
}

// Clearing gDisplay makes a second call harmless. gLost is kept, so windowLost still answers
// afterwards.
void unwatch() {
    if (gDisplay == nullptr) return;
    XSetErrorHandler(gPreviousErrorHandler);
    XSetIOErrorHandler(gPreviousIoHandler);
    gDisplay = nullptr;
    gWindow = 0;
}

void setStatusOnDisconnect(int status) { gStatusOnDisconnect = status; }

}  // namespace velorin::x11

#else

namespace velorin::x11 {
void watch(SDL_Window*) {}
bool windowLost() { return false; }
void noteEvent(const SDL_SysWMmsg*) {}
void unwatch() {}
void setStatusOnDisconnect(int) {}
}  // namespace velorin::x11

#endif
