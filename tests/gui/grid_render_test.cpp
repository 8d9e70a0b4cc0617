// The text grid's renderer: redraw counting, the three looks of a cell, the cursor, the
// glyph pictures and the font.
#include "core/frames.h"
#include "tests/support/gui_screen.h"
#include "tests/support/pack_fixture.h"
#include "tests/support/render_size_scope.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr uint32_t grid_sentinel = 0x00123456;

class grid_render_test : public ::testing::Test {
protected:
    gui_screen screen{320, 240};

    // Renders once; the number of cells it drew (each reports one merged 8 x 8 rectangle).
    int32_t render_count_cells()
    {
        gui_dirty_list.dirty_count = 0;
        screen.render();
        int32_t cells = 0;
        for (int32_t i = 0; i < gui_dirty_list.dirty_count; ++i)
            cells += gui_dirty_list.dirty_rects[i].w / 8;
        return cells;
    }

    void fill_cell_pixels(int32_t col, int32_t row, uint32_t v)
    {
        for (int32_t y = 0; y < 8; ++y)
            for (int32_t x = 0; x < 8; ++x)
                screen.set_pixel(col * 8 + x, row * 8 + y, v);
    }
};

TEST_F(grid_render_test, a_change_is_drawn_on_redraw_count_renders)
{
    grid_print(0, 0, "AB");
    EXPECT_EQ(render_count_cells(), 2);
    EXPECT_EQ(render_count_cells(), 2);
    EXPECT_EQ(render_count_cells(), 0);

    grid_print(0, 0, "AB"); // the same text: no plane changes
    EXPECT_EQ(render_count_cells(), 0);
    grid_print(0, 0, "^+AB"); // forced
    EXPECT_EQ(render_count_cells(), 2);
    EXPECT_EQ(render_count_cells(), 2);
    EXPECT_EQ(render_count_cells(), 0);

    gui_state.redraw_count = 3;
    grid_print(0, 0, "AC");
    EXPECT_EQ(render_count_cells(), 1);
    EXPECT_EQ(render_count_cells(), 1);
    EXPECT_EQ(render_count_cells(), 1);
    EXPECT_EQ(render_count_cells(), 0);
}

TEST_F(grid_render_test, fill_clear_and_invalidate_force_a_redraw)
{
    grid_fill(2, 1, 3, 2, 0, 0x00); // character 0 too
    EXPECT_EQ(render_count_cells(), 6);
    EXPECT_EQ(render_count_cells(), 6);
    EXPECT_EQ(render_count_cells(), 0);

    grid_print(0, 5, "XY");
    render_count_cells();
    render_count_cells();
    grid_clear(0, 5, 2, 1);
    EXPECT_EQ(render_count_cells(), 0); // emptied cells are not drawn
    grid_print(0, 5, "XY");             // the text that was there before
    EXPECT_EQ(render_count_cells(), 2);
    EXPECT_EQ(render_count_cells(), 2);

    grid_invalidate(0, 5, 2, 1);
    render_count_cells();
    EXPECT_EQ(render_count_cells(), 2);
    EXPECT_EQ(render_count_cells(), 0);
}

// Opaque cells: ink in the foreground colour, the rest in the background colour, by the
// colour tables' start values (index 4 background red, index 10 foreground 0xF1C44B).
TEST_F(grid_render_test, opaque_cell_pixels)
{
    grid_print(1, 1, "#4a#A");
    screen.render();
    for (int32_t y = 0; y < 8; ++y)
        for (int32_t x = 0; x < 8; ++x) {
            const bool ink = (gui_test_font_row('A', y) >> (7 - x)) & 1;
            EXPECT_EQ(screen.pixel(8 + x, 8 + y), ink ? 0xF1C44Bu : 0xFF0000u) << x << "," << y;
        }
    gui_fg_colour_set(10, 0x010203);
    grid_invalidate(1, 1, 1, 1);
    screen.render();
    EXPECT_EQ(screen.pixel(8 + 7, 8 + 0), 0x010203u); // 'A' + 0 = 0x41: bit 0 set
}

TEST_F(grid_render_test, ink_only_cells_keep_the_surface)
{
    fill_cell_pixels(0, 0, grid_sentinel);
    grid_print(0, 0, "^0#4a#A");
    screen.render();
    for (int32_t y = 0; y < 8; ++y)
        for (int32_t x = 0; x < 8; ++x) {
            const bool ink = (gui_test_font_row('A', y) >> (7 - x)) & 1;
            EXPECT_EQ(screen.pixel(x, y), ink ? 0xF1C44Bu : grid_sentinel);
        }
}

// Translucent: the output frame's pixel with B, G, R quartered (alpha kept) plus the
// background's R, G, B times 192 / 256, for redraw_count renders; then 64 renders ink only.
TEST_F(grid_render_test, translucent_cells_then_ink_only)
{
    render_size_scope size(320, 240);
    std::vector<uint32_t> frame(320 * 241, 0x80402010);
    uint32_t *saved = output_frame;
    output_frame = frame.data();

    grid_print(0, 0, "#2f#A"); // background 0x808080: 0x80 * 192 / 256 = 0x60
    screen.render();
    screen.render();
    grid_mark_translucent(0, 0, 2, 1);
    EXPECT_EQ(text_grid.cell_flags[0], 0xC2);
    EXPECT_EQ(text_grid.cell_flags[1], 0); // empty cell

    // Glyph 'A' row 0 is 0x41: pixel 0 paper, pixel 1 ink.
    int32_t draws = 0, translucent = 0;
    for (int32_t n = 0; n < 70; ++n) {
        screen.set_pixel(0, 0, grid_sentinel);
        draws += render_count_cells();
        if (screen.pixel(0, 0) == 0x80706864u) {
            ++translucent;
        } else if (n >= 2 && n < 66) {
            EXPECT_EQ(screen.pixel(0, 0), grid_sentinel) << n;
        }
    }
    EXPECT_EQ(translucent, 2);
    EXPECT_EQ(draws, 66);
    EXPECT_EQ(screen.pixel(1, 0), gui_fg_colours[15]);
    output_frame = saved;
}

TEST_F(grid_render_test, cursor_blinks_in_the_first_half_of_each_second)
{
    // Glyph 249's bottom row is (249 + 7) mod 256 = 0: all background (black).
    grid_print(2, 1, "~249~");
    screen.render();
    screen.render();
    grid_cursor_set(2, 1);
    grid_cursor_show();
    auto bar_inverted = [&] {
        int inverted = 0;
        for (int32_t x = 17; x <= 22; ++x)
            inverted += screen.pixel(x, 15) == 0xFFFFFF;
        return inverted;
    };
    gui_screen::now_ms = 1100;
    screen.render();
    EXPECT_EQ(bar_inverted(), 6);
    EXPECT_EQ(screen.pixel(16, 15), 0u);
    EXPECT_EQ(screen.pixel(23, 15), 0u);
    EXPECT_EQ(text_grid.cursor_phase, 1);

    gui_screen::now_ms = 1500; // exactly half: nothing changes
    screen.render();
    EXPECT_EQ(bar_inverted(), 6);
    EXPECT_EQ(text_grid.cursor_phase, 1);

    gui_screen::now_ms = 1600; // second half: the cell is marked, drawn over next time
    screen.render();
    EXPECT_EQ(text_grid.cursor_phase, 0);
    EXPECT_EQ(render_count_cells(), 1);
    EXPECT_EQ(bar_inverted(), 0);

    gui_screen::now_ms = 2100; // shown again, then hidden in phase 1
    screen.render();
    EXPECT_EQ(bar_inverted(), 6);
    grid_cursor_hide();
    EXPECT_EQ(text_grid.cursor_phase, 2);
    EXPECT_EQ(render_count_cells(), 1); // the old cell is drawn over
    EXPECT_EQ(bar_inverted(), 0);
}

// The outline of a glyph picture: the six neighbours above, left, above-left, right, below
// and below-right of the ink, not above-right or below-left.
TEST_F(grid_render_test, glyph_picture_outline)
{
    static uint8_t font[2048] = {};
    font[1 * 8 + 3] = 0x10; // glyph 1: one ink pixel at x 3, y 3
    grid_font_set(font);
    const picture &p = grid_glyph_pictures[1];
    ASSERT_EQ(p.width, 10);
    ASSERT_EQ(p.type, 1);
    auto at = [&](int x, int y) { return p.pixels[y * 10 + x]; };
    EXPECT_EQ(at(4, 4), 255);
    for (auto [x, y] : {std::pair{4, 3}, {3, 4}, {3, 3}, {5, 4}, {4, 5}, {5, 5}})
        EXPECT_EQ(at(x, y), 1) << x << "," << y;
    EXPECT_EQ(at(5, 3), 0);
    EXPECT_EQ(at(3, 5), 0);
    int set = 0;
    for (int i = 0; i < 100; ++i)
        set += p.pixels[i] != 0;
    EXPECT_EQ(set, 7);
}

// Without the font the grid still works: every glyph is blank and a cell shows its
// background.
TEST_F(grid_render_test, missing_font_is_logged_and_blank)
{
    temp_folder folder;
    close_pack();
    screen.log.clear();
    grid_init(320, 240);
    EXPECT_TRUE(screen.log.contains("guidev6.fnt"));
    for (int i = 0; i < 2048; ++i)
        ASSERT_EQ(text_grid.font[i], 0) << i;
    grid_print(0, 0, "#4a#A");
    screen.render();
    EXPECT_EQ(screen.pixel(1, 0), 0xFF0000u);
}

TEST_F(grid_render_test, font_from_the_pack)
{
    temp_folder folder;
    std::vector<uint8_t> bytes(2048);
    for (int i = 0; i < 2048; ++i)
        bytes[i] = static_cast<uint8_t>(i * 7);
    ASSERT_GE(open_separate_pack({{"wendarolith\\gui\\guidev6.fnt", bytes}}), 0);
    grid_init(320, 240);
    EXPECT_EQ(std::vector<uint8_t>(text_grid.font, text_grid.font + 2048), bytes);
    // Glyph 2's first row is byte 16 = 0x70: pixels 1..3 ink.
    EXPECT_EQ(grid_glyph_pictures[2].pixels[1 * 10 + 2], 255);
    EXPECT_EQ(grid_glyph_pictures[2].pixels[1 * 10 + 1], 1);

    ASSERT_GE(open_separate_pack({{"wendarolith\\gui\\guidev6.fnt", std::vector<uint8_t>(100, 0xFF)}}), 0);
    screen.log.clear();
    grid_init(320, 240);
    EXPECT_TRUE(screen.log.contains("GUI font too short"));
    EXPECT_EQ(text_grid.font[0], 0);
    close_pack();
}

} // namespace
