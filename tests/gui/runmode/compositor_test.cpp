// The run-mode compositor on memory surfaces of 800 x 600: the quit state, the first clear on
// full-screen and windowed surfaces, the background, the cursor's save slots per surface, the
// cursor saved and put back around the preview area and cut at the surface's edges, the
// posteffects channel bracket, the translucent overlay cells and the rebuild.
#include "gui/runmode/compositor.h"

#include "core/decks.h"
#include "core/shell.h"
#include "gui/windows/overlay_windows.h"
#include "gui/windows/slot_windows.h"
#include "tests/support/gui_screen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int32_t W = 800, H = 600;
constexpr uint32_t ground = 0x00555555; // what the tests paint before a frame
constexpr uint32_t ink = 0x00FF00FF;    // the cursor's colour

// An 8 x 16 cursor: opaque ink, with the transparent value in its first column and the value
// 0 (black, drawn) in its second.
std::vector<uint32_t> cursor_picture()
{
    std::vector<uint32_t> c(8 * 16, ink);
    for (int32_t j = 0; j < 16; ++j) {
        c[j * 8 + 0] = 0xFF000000u;
        c[j * 8 + 1] = 0x00000000u;
    }
    return c;
}

class compositor_test : public ::testing::Test {
protected:
    gui_screen screen{W, H};
    std::vector<uint32_t> cursor = cursor_picture();

    void SetUp() override
    {
        gui_runmode_start();
        gui_runmode.background_on = 0;
        gui_runmode.background_pixels = nullptr;
        ASSERT_TRUE(gui_runmode_cursor_set(cursor.data(), 8, 16));
        gui_state.full_redraw_countdown = 0;
        shell_state.run_state = 0;
        menu_shown = structure_shown = about_shown = 0;
        std::fill(screen.surface.begin(), screen.surface.end(), ground);
    }
    void TearDown() override
    {
        gui_runmode_cursor_set(nullptr, 0, 0);
        shell_state.run_state = 0;
        gui_state.dirty_mode = 1;
    }
    void compose(std::vector<uint32_t> &surface, int32_t offset = 0, int32_t pitch = W * 4)
    {
        gui_compose_frame(surface.data(), offset, pitch);
    }
    // A full-screen frame with the mouse at (x, y).
    void frame_at(std::vector<uint32_t> &surface, int32_t x, int32_t y)
    {
        gui_mouse_set(x, y);
        compose(surface);
    }
    static uint32_t at(const std::vector<uint32_t> &s, int32_t x, int32_t y, int32_t pitch_px = W)
    {
        return s[static_cast<size_t>(y) * pitch_px + x];
    }
    // A glyph drawn in the cell at (col, row): some pixel of it is not black.
    static bool cell_inked(const std::vector<uint32_t> &s, int32_t col, int32_t row)
    {
        for (int32_t y = 0; y < 8; ++y)
            for (int32_t x = 0; x < 8; ++x)
                if (at(s, col * 8 + x, row * 8 + y) != 0)
                    return true;
        return false;
    }
};

TEST_F(compositor_test, quit_state_leaves_surface_and_state_alone)
{
    shell_state.run_state = 2;
    gui_state.dirty_mode = 0;
    compose(screen.surface);
    EXPECT_TRUE(std::all_of(screen.surface.begin(), screen.surface.end(), [](uint32_t p) { return p == ground; }));
    EXPECT_EQ(gui_runmode.first_clear_count, 1);
    EXPECT_EQ(gui_runmode.previous_surface, nullptr);
}

TEST_F(compositor_test, first_full_screen_frame_only_clears)
{
    gui_test_panel p;
    text_item text = {"AB"};
    panel_create(&p.p, "T", 1, 1, 4, 1);
    panel_add_item(&p.p, 0, 0, &text, item_text);
    panel_register(&p.p);
    panel_open(&p.p);
    gui_state.dirty_mode = 0;

    compose(screen.surface);
    EXPECT_TRUE(std::all_of(screen.surface.begin(), screen.surface.end(), [](uint32_t p) { return p == 0; }));
    EXPECT_EQ(gui_runmode.previous_surface, nullptr); // the frame ended with the clear
    EXPECT_EQ(gui_runmode.cursor_slot_x[0], -1);

    compose(screen.surface);
    EXPECT_TRUE(cell_inked(screen.surface, 1, 1)); // the text's cells are drawn now
    EXPECT_EQ(gui_runmode.previous_surface, screen.surface.data());
}

TEST_F(compositor_test, first_windowed_frame_clears_reports_and_composes_without_cursor)
{
    gui_test_panel p;
    text_item text = {"AB"};
    panel_create(&p.p, "T", 1, 1, 4, 1);
    panel_add_item(&p.p, 0, 0, &text, item_text);
    panel_register(&p.p);
    panel_open(&p.p);
    gui_state.dirty_mode = 1;
    gui_dirty_list.dirty_count = 0;
    gui_mouse_set(700, 550);

    compose(screen.surface);
    ASSERT_GE(gui_dirty_list.dirty_count, 1);
    const gui_dirty_rect &first = gui_dirty_list.dirty_rects[0];
    EXPECT_EQ(first.x, 0);
    EXPECT_EQ(first.y, 0);
    EXPECT_EQ(first.w, W);
    EXPECT_EQ(first.h, H);
    EXPECT_TRUE(cell_inked(screen.surface, 1, 1)); // composed in the same frame
    EXPECT_EQ(at(screen.surface, 705, 555), 0u); // cleared, and no cursor on a windowed frame
    EXPECT_EQ(gui_runmode.cursor_slot_x[gui_runmode.cursor_slot], -1);
}

TEST_F(compositor_test, clear_copies_the_background_from_the_surface_start)
{
    std::vector<uint32_t> background(static_cast<size_t>(W) * H);
    for (size_t i = 0; i < background.size(); ++i)
        background[i] = static_cast<uint32_t>(i * 2654435761u) & 0xFFFFFF;
    gui_runmode.background_on = 1;
    gui_runmode.background_pixels = background.data();
    gui_state.dirty_mode = 0;
    compose(screen.surface, 8 * W + 16); // the GUI origin elsewhere: the clear still starts at 0
    EXPECT_EQ(screen.surface, background);
}

TEST_F(compositor_test, save_slots_alternate_on_one_surface_and_the_fifth_origin_shares_slot_3)
{
    gui_state.dirty_mode = 1;
    std::vector<int32_t> slots;
    for (int i = 0; i < 4; ++i) {
        compose(screen.surface);
        slots.push_back(gui_runmode.cursor_slot);
    }
    EXPECT_EQ(slots, (std::vector<int32_t>{0, 1, 0, 1}));

    gui_runmode_start();
    slots.clear();
    // Five GUI origins in five buffers; then the first again.
    std::vector<std::vector<uint32_t>> buffers(5, std::vector<uint32_t>(static_cast<size_t>(W) * H));
    for (int i = 0; i < 5; ++i) {
        compose(buffers[i], 8 * i);
        slots.push_back(gui_runmode.cursor_slot);
    }
    compose(buffers[0], 0);
    slots.push_back(gui_runmode.cursor_slot);
    EXPECT_EQ(slots, (std::vector<int32_t>{0, 1, 2, 3, 3, 0}));
}

// Two buffers shown in turn (two GUI origins): each keeps its own saved cursor.
TEST_F(compositor_test, cursor_is_saved_drawn_and_put_back_outside_the_preview_area)
{
    std::vector<uint32_t> a(static_cast<size_t>(W) * H, ground), b = a;
    gui_state.dirty_mode = 0;
    gui_runmode.first_clear_count = 0;
    frame_at(a, 700, 500);
    EXPECT_EQ(at(a, 700, 500), ground); // the transparent column
    EXPECT_EQ(at(a, 701, 500), 0u);     // the value 0 is drawn
    EXPECT_EQ(at(a, 707, 515), ink);
    frame_at(b, 300, 300);
    frame_at(a, 720, 550);
    EXPECT_EQ(at(a, 707, 515), ground); // put back
    EXPECT_EQ(at(a, 701, 500), ground);
    EXPECT_EQ(at(a, 727, 565), ink);
    EXPECT_EQ(at(b, 307, 315), ink); // the other buffer is not touched
}

TEST_F(compositor_test, cursor_is_put_back_only_outside_the_preview_area)
{
    struct restore_case {
        int32_t x, y;
        int32_t wide;
        const char *what;
        // (dx, dy) from the cursor, and whether that pixel is put back.
        std::vector<std::tuple<int32_t, int32_t, bool>> pixels;
    } cases[] = {
        {100, 100, 0, "wholly inside", {{7, 0, false}, {7, 15, false}}},
        {636, 470, 0, "straddling x = 640 and y = 480",
         {{3, 0, false}, {4, 0, true}, {7, 9, true}, {3, 9, false}, {3, 10, true}, {2, 15, true}}},
        {796, 470, 1, "straddling x = 800 with gui_wide 1", {{3, 0, false}, {3, 10, true}}},
        {100, 470, 0, "across y = 480 only", {{7, 9, false}, {7, 10, true}}},
        {650, 100, 0, "right of the preview", {{2, 0, true}, {7, 15, true}}},
    };
    for (const restore_case &c : cases) {
        SCOPED_TRACE(c.what);
        gui_runmode_start();
        gui_runmode.first_clear_count = 0;
        gui_state.dirty_mode = 0;
        gui_state.main_view_column = c.wide;
        std::vector<uint32_t> a(static_cast<size_t>(W) * H, ground), b = a;
        frame_at(a, c.x, c.y);
        frame_at(b, 10, 590);
        frame_at(a, 10, 590);
        for (const auto &[dx, dy, restored] : c.pixels)
            EXPECT_EQ(at(a, c.x + dx, c.y + dy), restored ? ground : ink) << dx << "," << dy;
    }
    gui_state.main_view_column = 0;
}

TEST_F(compositor_test, cursor_is_cut_to_the_surface)
{
    gui_state.dirty_mode = 0;
    gui_runmode.first_clear_count = 0;
    std::vector<uint32_t> b(static_cast<size_t>(W) * H, ground);
    frame_at(screen.surface, W - 3, H - 2); // 3 x 2 pixels of the cursor fit
    EXPECT_EQ(at(screen.surface, W - 1, H - 1), ink);
    EXPECT_EQ(at(screen.surface, W - 2, H - 2), 0u);
    frame_at(b, 0, 0);
    frame_at(screen.surface, 5, 5);
    EXPECT_EQ(at(screen.surface, W - 1, H - 1), ground);
    EXPECT_EQ(at(screen.surface, W - 2, H - 2), ground);
}

// The GUI origin 16 pixels right of and 8 rows below the surface start, the surface no larger
// than the mouse's clamp size: a cursor at the clamp's corner is cut where the surface ends,
// not at the clamp size from the GUI origin.
TEST_F(compositor_test, cursor_is_cut_to_the_surface_below_an_offset_origin)
{
    gui_state.dirty_mode = 0;
    gui_runmode.first_clear_count = 0;
    const int32_t offset = 8 * W + 16;
    std::vector<uint32_t> surface(static_cast<size_t>(W) * H + 64, ground);
    gui_mouse_set(W - 20, H - 10); // 4 columns and 2 rows left before the surface ends
    compose(surface, offset);
    EXPECT_EQ(at(surface, W - 1, H - 1), ink);
    EXPECT_EQ(at(surface, 0, H - 1), ground); // no row ran on into the next one
    for (size_t i = static_cast<size_t>(W) * H; i < surface.size(); ++i)
        ASSERT_EQ(surface[i], ground) << "written past the surface at " << i;
}

TEST_F(compositor_test, update_pass_edits_the_posteffects_channel_of_the_windows)
{
    int32_t work = 0, channels[4] = {10, 20, 30, 40};
    void *const saved_work = deck_pfx_channels.work_state;
    void *saved[4];
    const int32_t saved_size = deck_pfx_channels.state_size;
    for (int c = 0; c < 4; ++c) {
        saved[c] = deck_pfx_channels.channels[c];
        deck_pfx_channels.channels[c] = &channels[c];
    }
    deck_pfx_channels.work_state = &work;
    deck_pfx_channels.state_size = sizeof work;

    static int32_t *seen;
    seen = &work;
    gui_test_panel p;
    mode_callback_item bump = {2, [](int32_t) { *seen += 1; }};
    panel_create(&p.p, "T", 0, 0, 1, 1);
    panel_add_item(&p.p, 0, 0, &bump, item_mode_callback);
    panel_register(&p.p);
    panel_open(&p.p);
    const int32_t saved_channel = pfx_gui_channel;
    pfx_gui_channel = 2;
    gui_state.dirty_mode = 1;
    compose(screen.surface);
    compose(screen.surface);
    EXPECT_EQ(channels[2], 32);
    EXPECT_EQ(channels[0], 10);
    EXPECT_EQ(channels[3], 40);

    pfx_gui_channel = saved_channel;
    deck_pfx_channels.work_state = saved_work;
    deck_pfx_channels.state_size = saved_size;
    for (int c = 0; c < 4; ++c)
        deck_pfx_channels.channels[c] = saved[c];
}

TEST_F(compositor_test, overlay_flags_make_the_menu_rectangle_translucent_every_frame)
{
    const panel saved = menu_panel;
    menu_panel.x = 0;
    menu_panel.y = 0;
    menu_panel.w = 80;
    menu_panel.h = 60;
    gui_state.dirty_mode = 1;
    const auto translucent = [](int32_t col, int32_t row) {
        return (text_grid.cell_flags[row * text_grid.cols + col] & 0xC0) == 0xC0;
    };
    int32_t col = 3; // a fresh cell for each flag: a cell keeps its translucent flag
    for (uint8_t *flag : {&menu_shown, &structure_shown, &about_shown}) {
        grid_print(col, 3, "X");
        grid_print(90, 3, "Y"); // outside the rectangle
        compose(screen.surface);
        EXPECT_FALSE(translucent(col, 3));
        *flag = 1;
        compose(screen.surface);
        compose(screen.surface);
        EXPECT_TRUE(translucent(col, 3));
        EXPECT_FALSE(translucent(90, 3));
        *flag = 0;
        col += 2;
    }
    menu_panel = saved;
}

TEST_F(compositor_test, rebuild_clears_surface_and_cells_and_counts_down)
{
    gui_state.dirty_mode = 1;
    gui_runmode.first_clear_count = 0;
    grid_print(3, 3, "X");
    slot_state.shown_module[0] = slot_state.shown_module[1] = 4;
    gui_state.full_redraw_countdown = 2;
    compose(screen.surface);
    EXPECT_EQ(gui_state.full_redraw_countdown, 1);
    EXPECT_EQ(text_grid.cell_chars[3 * text_grid.cols + 3], 255);
    EXPECT_EQ(at(screen.surface, 400, 300), 0u);
    EXPECT_EQ(slot_state.shown_module[0], static_cast<int32_t>(0xFFFF8888u));
    EXPECT_EQ(slot_state.shown_module[1], static_cast<int32_t>(0xFFFF8888u));
    compose(screen.surface);
    EXPECT_EQ(gui_state.full_redraw_countdown, 0);
    screen.set_pixel(400, 300, ground);
    compose(screen.surface);
    EXPECT_EQ(at(screen.surface, 400, 300), ground); // no rebuild, no clear
}

TEST_F(compositor_test, cursor_set_refuses_an_empty_cursor)
{
    EXPECT_FALSE(gui_runmode_cursor_set(cursor.data(), 0, 16));
    EXPECT_EQ(gui_runmode.cursor_slot_buffer[0], nullptr);
    gui_state.dirty_mode = 0;
    gui_runmode.first_clear_count = 0;
    frame_at(screen.surface, 700, 500); // no cursor: nothing drawn, the position is kept
    EXPECT_EQ(at(screen.surface, 707, 515), ground);
    EXPECT_EQ(gui_runmode.cursor_slot_x[0], 700);
}

} // namespace
