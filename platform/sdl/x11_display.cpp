// The X server beneath SDL's X11 driver: a broken connection, the window manager's presence
// and placing a window over a display.
#include "platform/sdl/x11_display.h"

#include "platform/platform.h"

#include <SDL_syswm.h>

#include <atomic>
#include <csignal>
#include <cstdio>

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#endif

namespace {

std::atomic<bool> lost{false};

// Counts the starts and stops of the window system: a wait for the program's end belongs to
// the window system of its count.
std::atomic<uint32_t> watch_count{0};

// How long the program has to end in order once the X server is gone. A thread caught inside
// a call of the X library or the OpenGL driver at that moment may never come back from it;
// unless the window system has been stopped by then, the process ends the way the X library
// would have ended it.
constexpr uint32_t lost_grace_ms = 5000;

#if defined(SDL_VIDEO_DRIVER_X11)

Display *watched = nullptr;

Display *display_of(SDL_Window *window, Window *x_window)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return nullptr;
    if (x_window)
        *x_window = info.info.x11.window;
    return info.info.x11.display;
}

void end_if_stuck(uint32_t count)
{
    sys_sleep_ms(lost_grace_ms);
    if (watch_count != count)
        return;
    std::fputs("the X server has gone and the program did not end by itself: ending it\n", stderr);
    sys_exit_now(1);
}

// Called by the X library on the thread whose call found the connection broken.
int connection_broken(Display *)
{
    if (!lost.exchange(true)) {
        std::fputs("the connection to the X server is broken\n", stderr);
        sys_thread(end_if_stuck, watch_count.load()).detach();
    }
    return 0;
}

// The error handler in place before ours, to which errors go while the server is there.
std::atomic<XErrorHandler> handler_before{nullptr};

// Once the connection is broken the OpenGL driver reports the failures of its calls as X
// errors (a swap of a window it can no longer look up, for one); the X library's own
// handler would end the process on the first of them, under the program's threads.
int error_while_lost(Display *display, XErrorEvent *event)
{
    if (lost)
        return 0;
    const XErrorHandler next = handler_before;
    return next ? next(display, event) : 0;
}

// Called after connection_broken in place of the X library's exit. The library has taken the
// display's lock for this thread and keeps it; given back, other threads' calls fail at once
// instead of waiting for it for ever. The caller's call then returns its failure.
void keep_running(Display *display, void *)
{
    XUnlockDisplay(display);
}

#endif

} // namespace

bool video_lost()
{
    return lost;
}

void video_watch_start()
{
    ++watch_count;
    lost = false;
#if defined(SDL_VIDEO_DRIVER_X11)
    watched = nullptr;
#endif
}

void video_watch_stop()
{
    ++watch_count;
}

bool sys_video_lost()
{
    return lost;
}

#if defined(SDL_VIDEO_DRIVER_X11)

void x11_watch(SDL_Window *window)
{
    Display *display = display_of(window, nullptr);
    if (!display || display == watched)
        return;
    watched = display;
    // A write to a server that has gone must fail and reach connection_broken; by default
    // the broken pipe's signal would end the process on the spot.
    std::signal(SIGPIPE, SIG_IGN);
    XSetIOErrorHandler(connection_broken);
    const XErrorHandler previous = XSetErrorHandler(error_while_lost);
    if (previous != error_while_lost)
        handler_before = previous;
    XSetIOErrorExitHandler(display, keep_running, nullptr);
}

bool x11_window_manager_runs(SDL_Window *window)
{
    Display *display = display_of(window, nullptr);
    if (!display)
        return false;
    // A window manager that follows the common conventions names its check window here.
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None)
        return false;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char *data = nullptr;
    const int got = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW,
                                       &type, &format, &count, &after, &data);
    const bool runs = got == Success && type == XA_WINDOW && format == 32 && count == 1;
    if (data)
        XFree(data);
    return runs;
}

void x11_cover(SDL_Window *window, const SDL_Rect &area)
{
    Window x_window = 0;
    Display *display = display_of(window, &x_window);
    if (!display || area.w < 1 || area.h < 1)
        return;
    XMoveResizeWindow(display, x_window, area.x, area.y, static_cast<unsigned>(area.w),
                      static_cast<unsigned>(area.h));
    XRaiseWindow(display, x_window);
    // Only a window on the screen can take the keyboard (the X server refuses others).
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display, x_window, &attributes) && attributes.map_state == IsViewable)
        XSetInputFocus(display, x_window, RevertToParent, CurrentTime);
    XFlush(display);
}

#else

void x11_watch(SDL_Window *) {}

bool x11_window_manager_runs(SDL_Window *)
{
    return false;
}

void x11_cover(SDL_Window *, const SDL_Rect &) {}

#endif
