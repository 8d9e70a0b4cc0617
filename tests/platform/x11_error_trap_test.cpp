// Counting the X errors of one connection while a trap lives, and handing every other
// connection's errors on to the handler that was there before: also when someone kept the
// trap's handler and put it back after the trap had gone.
#include <gtest/gtest.h>
// After GoogleTest, whose names Xlib's macros would replace.
#include "platform/x11/error_trap.h"

#include <cstdlib>

namespace {

int handed_on = 0;
int record_error(Display *, XErrorEvent *)
{
    ++handed_on;
    return 0;
}

int ignore_error(Display *, XErrorEvent *)
{
    return 0;
}

// A request that fails with BadWindow, waited for.
void fail_once(Display *display)
{
    XMapWindow(display, 0x7FFFFFFF);
    XSync(display, False);
}

class X11ErrorTrap : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!std::getenv("DISPLAY"))
            GTEST_SKIP() << "no X display (DISPLAY is not set)";
        trapped = XOpenDisplay(nullptr);
        other = XOpenDisplay(nullptr);
        if (!trapped || !other)
            GTEST_SKIP() << "the X display cannot be opened";
        handed_on = 0;
        before = XSetErrorHandler(record_error);
    }
    void TearDown() override
    {
        if (trapped && other)
            XSetErrorHandler(before);
        if (trapped)
            XCloseDisplay(trapped);
        if (other)
            XCloseDisplay(other);
    }

    Display *trapped = nullptr;
    Display *other = nullptr;
    XErrorHandler before = nullptr;
};

TEST_F(X11ErrorTrap, CountsItsConnectionsErrorsAndHandsOnTheOthers)
{
    {
        error_trap trap(trapped);
        fail_once(trapped);
        fail_once(trapped);
        EXPECT_EQ(trap.errors(), 2);
        fail_once(other);
        EXPECT_EQ(handed_on, 1);
        EXPECT_EQ(trap.errors(), 2);
    }
    // Gone: the handler before it is back.
    fail_once(trapped);
    EXPECT_EQ(handed_on, 2);
}

TEST_F(X11ErrorTrap, AHandlerPutBackAfterTheTrapNeverHandsOnToItself)
{
    XErrorHandler kept = nullptr;
    {
        error_trap trap(trapped);
        // Another part of the program swaps its handler in for a moment and keeps the trap's.
        kept = XSetErrorHandler(ignore_error);
    }
    // ... and puts the trap's handler back after the trap has gone.
    XSetErrorHandler(kept);
    {
        error_trap trap(trapped);
        fail_once(trapped);
        EXPECT_EQ(trap.errors(), 1);
        // Handed on to the handler that was there before the traps, not back to the trap's own
        // (which would call itself until the stack ran out).
        fail_once(other);
        EXPECT_EQ(handed_on, 1);
    }
}

} // namespace
