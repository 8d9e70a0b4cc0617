// Presentation and the vertical blank on a virtual X display of the test's own: the output
// display's flip waits for the vertical blank (the virtual display gives none, so the window
// system holds presents one refresh period apart), and the frame-rate limiter still holds
// the frame period on top of it.
#include "app/core_thread.h"
#include "app/display.h"
#include "app/shell.h"

#include "core/engine_settings.h"
#include "core/frames.h"
#include "tests/support/render_size_scope.h"
#include "tests/support/x11_fixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class VerticalBlank : public x11_test {
protected:
    void SetUp() override
    {
        x11_test::SetUp();
        if (!set_up())
            return;
        display_list_destroy(&displays);
        display_list_clear(&displays);
        shell_state_reset();
        core_loop_reset();
        engine_settings = {};
        engine_settings.display_primary = 0; // output
        engine_settings.display_secondary = -1;
        engine_settings.output_width = 64;
        engine_settings.output_height = 32;
        engine_settings.scanline_end = 31;
        saved_output = output_frame;
        frame.assign(64 * 33, 0xFF336699);
        output_frame = frame.data();
        shell_state.output_window = sys_window_create(shell_short_title, 0, 0, 1, 1, sys_window_borderless);
        ASSERT_NE(shell_state.output_window.load(), 0u);
    }
    void TearDown() override
    {
        display_list_release_all(&displays);
        display_list_destroy(&displays);
        display_list_clear(&displays);
        output_frame = saved_output;
        engine_settings = {};
        shell_state_reset();
        core_loop_reset();
        x11_test::TearDown();
    }
    render_size_scope size{64, 32};
    std::vector<uint32_t> frame;
    uint32_t *saved_output = nullptr;
};

TEST_F(VerticalBlank, TheOutputWaitsForItAndTheLimiterStillHoldsTheFramePeriod)
{
    displays_setup();
    display_device *output = display_list_get(&displays, 0);
    ASSERT_NE(output, nullptr);
    ASSERT_NE(output->primary_surface, 0u) << "the output display was not made";
    EXPECT_TRUE(sys_screen_waits_vblank(static_cast<sys_screen>(output->primary_surface)));

    // At 25 frames a second each frame lasts 40 ms at least, well above the refresh period.
    engine_settings.fps_max = 25;
    frame_present();
    frame_limiter_wait();
    const uint32_t start = sys_milliseconds();
    for (int i = 0; i < 5; ++i) {
        frame_present();
        frame_limiter_wait();
    }
    EXPECT_GE(sys_milliseconds() - start, 5u * 40u - 1u);

    // The flip showed the frame (at the output window's corner, whatever its size).
    EXPECT_EQ(x.read_screen(0, 0, 1, 1)[0], 0xFF336699u);
}

} // namespace
