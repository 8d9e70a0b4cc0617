// Counting the X errors of one display while a trap lives.
#include "platform/x11/error_trap.h"

namespace {

// Traps live on the main thread one at a time; Xlib calls the handler on the thread whose
// request failed.
Display *trapped = nullptr;
int trapped_errors = 0;
XErrorHandler before = nullptr;

int count_error(Display *display, XErrorEvent *event)
{
    if (display == trapped) {
        ++trapped_errors;
        return 0;
    }
    return before ? before(display, event) : 0;
}

} // namespace

error_trap::error_trap(Display *display) : display_(display)
{
    XSync(display_, False);
    trapped = display_;
    trapped_errors = 0;
    before = XSetErrorHandler(count_error);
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
