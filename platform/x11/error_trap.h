// error_trap.h: catching the X errors of a few requests (internal).
//
// Xlib reports an error to a process-wide handler, whose default ends the program. While an
// error_trap lives, the errors of its display are counted instead; those of any other
// display go on to the handler that was in place before.
#pragma once

#include <X11/Xlib.h>

class error_trap {
public:
    explicit error_trap(Display *display);
    ~error_trap();
    error_trap(const error_trap &) = delete;
    error_trap &operator=(const error_trap &) = delete;

    // The errors of the display so far (the requests sent are waited for first).
    int errors();

private:
    Display *display_;
};
