#pragma once
// Keeps the loss of the window on X11 from killing the program. Xlib's default handlers print
// and exit with status 1 when a request names a window that is gone (another client destroyed
// it) and when the connection breaks (xdotool windowkill, the X server ending). While a window
// is watched, its DestroyNotify, errors about it and a broken connection only mark it lost, and
// the host ends the program as if the window had been closed. Does nothing for other video
// drivers.

struct SDL_Window;
struct SDL_SysWMmsg;

namespace velorin::x11 {

// Starts watching `window` when SDL runs it on X11.
void watch(SDL_Window* window);

// Whether the watched window was destroyed from outside or its connection broke.
bool windowLost();

// Waits until an event may have come from the display, `timeout_ms` has passed (negative: no
// limit) or the connection has broken, as SDL's own wait would not: once the connection is dead it
// waits on for ever. False when no window is watched.
bool waitForEvent(int timeout_ms);

// Whether events may be waiting: some have come from the display (one read of the connection),
// it is broken, or no window is watched (nothing is known).
bool eventsMayWait();

// Takes note of a window-system event (SDL_SYSWMEVENT): the watched window's DestroyNotify.
void noteEvent(const SDL_SysWMmsg* message);

// Puts the handlers back as they were.
void unwatch();

}  // namespace velorin::x11
