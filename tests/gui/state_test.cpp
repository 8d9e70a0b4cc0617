// The GUI's state at start and the mouse operations.
#include "tests/support/gui_screen.h"

#include <gtest/gtest.h>

namespace {

TEST(gui_state_start, values)
{
    gui_screen screen{320, 200};
    const gui_state_block &s = gui_state;
    EXPECT_EQ(s.dirty_mode, 1);
    EXPECT_EQ(s.redraw_count, 2);
    // The start position is fixed, not fitted to the screen: (512, 384) lies outside this 320 x
    // 200 one.
    EXPECT_EQ(s.mouse_x, 512);
    EXPECT_EQ(s.mouse_y, 384);
    EXPECT_EQ(s.mouse_clamp_width, 320);
    EXPECT_EQ(s.mouse_clamp_height, 200);
    EXPECT_EQ(s.clip_x0, 0);
    EXPECT_EQ(s.clip_y0, 0);
    // The clip's right and bottom edges are inclusive, so they are one less than the size: 320 - 1
    // = 319 and 200 - 1 = 199.
    EXPECT_EQ(s.clip_x1, 319);
    EXPECT_EQ(s.clip_y1, 199);
    // Cells are 8 x 8 pixels: 320 / 8 = 40 columns and 200 / 8 = 25 rows.
    EXPECT_EQ(s.panel_cols, 40);
    EXPECT_EQ(s.panel_rows, 25);
    EXPECT_EQ(text_grid.cols, 40);
    EXPECT_EQ(text_grid.rows, 25);
    EXPECT_EQ(text_grid.cell_chars[0], 255);
    EXPECT_EQ(text_grid.drawn_chars[40 * 25 - 1], 255);
}

// Starting again keeps the size, the surface and the registered panels, and clears the rest.
TEST(gui_state_start, keeps_what_the_shell_set)
{
    gui_screen screen{160, 80};
    // Static because registration keeps the panel's address, not a copy, and a local one would
    // leave that pointer dangling after the test.
    static panel p = {};
    panel_register(&p);
    gui_state.capture_active = 1;
    gui_state.origin_col = 9;
    gui_state.display_width = 1920;
    gui_event.kind = 4;
    gui_start();
    EXPECT_EQ(gui_state.width, 160);
    EXPECT_EQ(gui_state.surface_pixels, screen.surface.data());
    ASSERT_NE(gui_state.active_panels, nullptr);
    EXPECT_EQ(gui_state.active_panels->p, &p);
    EXPECT_EQ(gui_state.display_width, 1920);
    EXPECT_EQ(gui_state.capture_active, 0);
    EXPECT_EQ(gui_state.origin_col, 0);
    EXPECT_EQ(gui_event.kind, 0);
    grid_font_set(gui_test_font());
}

TEST(gui_mouse, in_with_both_ends_included)
{
    struct in_case {
        int32_t x, y;
        int in;
    };
    // Both corners belong to the box, so 0..24 by 0..7 is 25 x 8 pixels: (24, 7) is in, (25, 7)
    // and (0, 8) are just out.
    for (const in_case &k : {in_case{0, 0, 1}, {24, 7, 1}, {25, 7, 0}, {-1, 0, 0}, {0, 8, 0}, {12, -1, 0}}) {
        gui_event.x = k.x;
        gui_event.y = k.y;
        EXPECT_EQ(gui_mouse_in(0, 0, 24, 7), k.in) << k.x << "," << k.y;
    }
}

TEST(gui_mouse, set_clamps_to_the_clamp_size)
{
    gui_screen screen{320, 200};
    // Each axis is clamped on its own, to 0 below and size - 1 above: -3 gives 0, 9000 gives 199.
    gui_mouse_set(-3, 9000);
    EXPECT_EQ(gui_state.mouse_x, 0);
    EXPECT_EQ(gui_state.mouse_y, 199);
    gui_mouse_set(5000, -1);
    EXPECT_EQ(gui_state.mouse_x, 319);
    EXPECT_EQ(gui_state.mouse_y, 0);
    gui_mouse_set(17, 23);
    EXPECT_EQ(gui_state.mouse_x, 17);
    EXPECT_EQ(gui_state.mouse_y, 23);
}

} // namespace
