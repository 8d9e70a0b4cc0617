// Counting the X errors of one display while a trap lives.
#include "platform/x11/error_trap.h"

#include <atomic>

namespace {

// Traps live on the main thread one at a time; Xlib calls the handler on the thread whose
// request failed, which may be another thread with a connection of its own.
std::atomic<Display *> trapped{nullptr};
std::atomic<int> trapped_errors{0};
std::atomic<XErrorHandler> before{nullptr};

int count_error(Display *display, XErrorEvent *event)
{
    if (display == trapped) {
        ++trapped_errors;
        return 0;
    }
    const XErrorHandler next = before;
    return next ? next(display, event) : 0;
}

} // namespace

error_trap::error_trap(Display *display) : display_(display)
{
    XSync(display_, False);
    trapped = display_;
    trapped_errors = 0;
    // Our handler may still be in place when someone else kept it and put it back: it must
    // never hand on to itself.
    const XErrorHandler previous = XSetErrorHandler(count_error);
    if (previous != count_error)
        before = previous;
}

error_trap::~error_trap()
{
    XSync(display_, False);
    XSetErrorHandler(before);
    trapped = nullptr;
}

int error_trap::errors()
{
    XSync(display_, False);
    return trapped_errors;
}
