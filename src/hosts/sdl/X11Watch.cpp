#include "hosts/sdl/X11Watch.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <poll.h>

#include <cstdio>

#if defined(SDL_VIDEO_DRIVER_X11)

namespace velorin::x11 {

namespace {

// One window, one display connection: the state of the process's Xlib handlers.
Display* gDisplay = nullptr;
Window gWindow = 0;
bool gLost = false;
XErrorHandler gPreviousErrorHandler = nullptr;
XIOErrorHandler gPreviousIoHandler = nullptr;

int onError(Display* display, XErrorEvent* error) {
    if (gWindow != 0 && error->resourceid == gWindow) {
        gLost = true;
        return 0;
    }
    return gPreviousErrorHandler != nullptr ? gPreviousErrorHandler(display, error) : 0;
}

int onIoError(Display* display) {
    if (display != gDisplay) {
        return gPreviousIoHandler != nullptr ? gPreviousIoHandler(display) : 0;
    }
    std::fputs("velorin: the connection to the display was lost; the window is gone\n", stderr);
    return 0;
}

// Called after onIoError; returning, instead of ending the process as Xlib's own does, leaves
// the connection dead (every later call on it returns at once) and the program running to its
// end.
void onIoErrorExit(Display*, void*) { gLost = true; }

}  // namespace

void watch(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return;
    gDisplay = info.info.x11.display;
    gWindow = info.info.x11.window;
    gLost = false;
    XSync(gDisplay, False);  // errors of earlier requests still go to the handler they met
    gPreviousErrorHandler = XSetErrorHandler(onError);
    gPreviousIoHandler = XSetIOErrorHandler(onIoError);
    XSetIOErrorExitHandler(gDisplay, onIoErrorExit, nullptr);
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
}

bool windowLost() { return gLost; }

bool waitForEvent(int timeout_ms) {
    if (gDisplay == nullptr) return false;
    if (gLost) return true;
    XFlush(gDisplay);
    if (XEventsQueued(gDisplay, QueuedAlready) > 0) return true;
    pollfd connection{ConnectionNumber(gDisplay), POLLIN, 0};
    ::poll(&connection, 1, timeout_ms);  // a broken connection ends it too
    return true;
}

bool eventsMayWait() {
    if (gDisplay == nullptr || gLost) return true;
    // After reading: events that came in with a reply wait in XCB's queue, not Xlib's.
    return XEventsQueued(gDisplay, QueuedAfterReading) > 0 || gLost;
}

void noteEvent(const SDL_SysWMmsg* message) {
    if (gWindow == 0 || message == nullptr || message->subsystem != SDL_SYSWM_X11) return;
    const XEvent& event = message->msg.x11.event;
    if (event.type == DestroyNotify && event.xdestroywindow.window == gWindow) gLost = true;
}

void unwatch() {
    if (gDisplay == nullptr) return;
    XSetErrorHandler(gPreviousErrorHandler);
    XSetIOErrorHandler(gPreviousIoHandler);
    gDisplay = nullptr;
    gWindow = 0;
}

}  // namespace velorin::x11

#else

namespace velorin::x11 {
void watch(SDL_Window*) {}
bool windowLost() { return false; }
bool waitForEvent(int) { return false; }
bool eventsMayWait() { return true; }
void noteEvent(const SDL_SysWMmsg*) {}
void unwatch() {}
}  // namespace velorin::x11

#endif
