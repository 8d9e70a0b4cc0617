// x11_fixture: the base of tests that run the window system on a virtual X display of their
// own (private_x_display.h): the display started, the window system started on SDL's X11
// driver (or the driver a test names), both stopped afterwards; the test skipped, saying
// why, when there is no display. A fixture that adds to SetUp calls x11_test::SetUp() first
// and returns when the test is skipped or failed.
#pragma once

#include "platform/platform.h"
#include "tests/support/private_x_display.h"

#include <gtest/gtest.h>

#include <cstdlib>

class x11_test : public ::testing::Test {
protected:
    explicit x11_test(const char *driver = "x11") : driver_(driver) {}
    void SetUp() override
    {
        if (!x.ok())
            GTEST_SKIP() << "no private X display: " << x.reason();
        // A window system left running (on another driver or display) by an earlier test of
        // the same program stops first.
        sys_video_quit();
        setenv("SDL_VIDEODRIVER", driver_, 1);
        // Screens draw with SDL's software renderer, straight into the window: Mesa's software
        // OpenGL driver, behind SDL's OpenGL renderer, leaks two small blocks once a streaming
        // texture has been shown and unloads itself before the leak check could name it.
        setenv("SDL_RENDER_DRIVER", "software", 1);
        setenv("SDL_FRAMEBUFFER_ACCELERATION", "0", 1);
        ASSERT_TRUE(sys_video_init()) << sys_video_error();
    }
    void TearDown() override
    {
        sys_video_quit();
        unsetenv("SDL_RENDER_DRIVER");
        unsetenv("SDL_FRAMEBUFFER_ACCELERATION");
    }
    // True when the test goes on after SetUp.
    bool set_up() const { return !IsSkipped() && !HasFatalFailure(); }

    private_x_display x;

private:
    const char *driver_;
};
