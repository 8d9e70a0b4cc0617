// The timeline editor window: its panels built from the tables, the axis with the entries'
// thumbnails and the markers, selecting and deleting an entry with the sub-panel shown and
// hidden, the time fields, the transport and the background.
//
// The window is built once for the program, so the tests share one GUI and one window; each
// test starts from a list of its own.
#include "gfx/tga.h"
#include "gui/windows/timeline_editor.h"
#include "records/timeline.h"
#include "tests/support/gui_screen.h"
#include "tests/support/log_capture.h"
#include "tests/support/pack_fixture.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace {

constexpr uint32_t head_colour = 0xFF0000; // what the test's marker picture holds
constexpr uint32_t placeholder_colour = 0x2040C0;
// Loaded pictures are opaque (alpha 255), and colour blits copy the alpha byte too.
constexpr uint32_t opaque(uint32_t rgb)
{
    return 0xFF000000u | rgb;
}

// A 24-bit TGA of w x h in one colour, with the pixels where paint() is true in another.
template <typename Paint>
std::vector<uint8_t> tga_bytes(int32_t w, int32_t h, uint32_t ink, Paint paint)
{
    std::vector<uint32_t> pixels(static_cast<size_t>(w) * h, 0);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            if (paint(x, y))
                pixels[y * w + x] = ink;
    EXPECT_EQ(tga_save("picture.tga", reinterpret_cast<const uint8_t *>(pixels.data()), w, h, 2, 0), 0);
    return temp_folder::read("picture.tga");
}

class timeline_editor_test : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        folder = std::make_unique<temp_folder>();
        screen = std::make_unique<gui_screen>(1600, 900);
        // The marker heads: row 0 of each part in the test colour, the rest black
        // (transparent); the placeholder thumbnail in one colour.
        const std::vector<datapack_source> files = {
            {"wendarolith\\gui\\tml_cur.tga", tga_bytes(21, 8, head_colour, [](int32_t, int32_t y) { return y == 0; })},
            {"wendarolith\\gui\\pst_noicon.tga",
             tga_bytes(40, 40, placeholder_colour, [](int32_t, int32_t) { return true; })},
        };
        ASSERT_GE(open_separate_pack(files), 0);
        timeline_editor_build();
    }
    static void TearDownTestSuite()
    {
        close_pack();
        screen.reset();
        folder.reset();
    }

    void SetUp() override
    {
        // A list of two entries read from the data folder: at 0 and at 30 s.
        temp_folder::write("dat/timeline.ctd", "presets\\a.crs 0 0 0 cross 1\npresets\\b.crs 30000 1 2000 motion 1\n");
        log_capture quiet;
        timeline_init();
        timeline_editor_init();
        timeline_view.cursor = 0;
        timeline_view.position = 0;
        timeline_state.loop_start = 0;
        axis()->selected_id = -1;
        panel_item_hide(&timeline_editor, nested()); // nothing selected: no sub-panel
        gui_state.capture_active = 0;
    }

    // The window's item of that type at that cell (the n-th such one).
    static panel_item *item(int32_t type, int32_t column, int32_t row, int n = 0)
    {
        for (panel_item *i = timeline_editor.first_item; i; i = i->next)
            if (i->type == type && i->column == column && i->row == row && n-- == 0)
                return i;
        return nullptr;
    }
    static timeline_strip_item *axis()
    {
        return static_cast<timeline_strip_item *>(item(item_timeline_strip, 1, 4)->descriptor);
    }
    static nested_panel_item *nested()
    {
        return static_cast<nested_panel_item *>(item(item_nested_panel, 64, 2)->descriptor);
    }
    static panel_item *preset_item(int32_t type, int32_t column)
    {
        for (panel_item *i = nested()->panel->first_item; i; i = i->next)
            if (i->type == type && i->column == column)
                return i;
        return nullptr;
    }

    // Sends an event to one of the window's items, the mouse relative to the item.
    static void input(panel_item *i, int32_t x, int32_t y, bool held, bool pressed, int32_t wheel = 0)
    {
        gui_state.origin_col = timeline_editor.x + i->column;
        gui_state.origin_row = timeline_editor.y + i->row;
        gui_event = {};
        gui_event.x = x;
        gui_event.y = y;
        gui_event.button1_held = held;
        gui_event.button1_pressed = pressed;
        gui_event.wheel = wheel;
        panel_item_handle(item_mode_input, i);
    }

    // The axis's top-left pixel: cell (1, 100).
    static constexpr int32_t axis_x = 8, axis_y = 800;

    static inline std::unique_ptr<temp_folder> folder;
    static inline std::unique_ptr<gui_screen> screen;
};

TEST_F(timeline_editor_test, built_from_the_window_tables)
{
    EXPECT_STREQ(timeline_editor.name, "TIMELINE");
    EXPECT_EQ(std::make_tuple(timeline_editor.x, timeline_editor.y, timeline_editor.w, timeline_editor.h),
              std::make_tuple(0, 96, 196, 16));
    EXPECT_EQ(timeline_editor.shown, 1);
    ASSERT_NE(gui_state.active_panels, nullptr);
    EXPECT_EQ(gui_state.active_panels->p, &timeline_editor);
    EXPECT_EQ(gui_state.active_panels->next, nullptr);

    using cell = std::tuple<int32_t, int32_t, int32_t>;
    std::vector<cell> window;
    for (panel_item *i = timeline_editor.first_item; i; i = i->next)
        window.emplace_back(i->type, i->column, i->row);
    const std::vector<cell> expected_window = {
        {7, 0, 0},   {12, 0, 0},  {25, 1, 2},   {4, 8, 2},    {16, 13, 2},   {38, 21, 2},
        {38, 34, 2}, {10, 64, 2}, {37, 1, 4},   {26, 1, 4},   {26, 1, 4},    {26, 1, 4},
        {38, 174, 2}, {38, 174, 14}, {0, 7, 14}, {0, 25, 14}, {3, 128, 14},
    };
    EXPECT_EQ(window, expected_window);

    const panel *sub = nested()->panel;
    ASSERT_NE(sub, nullptr);
    EXPECT_STREQ(sub->name, "TIMELINE PRESET");
    // A nested panel takes the nesting item's cell as its origin and the window's size.
    EXPECT_EQ(std::make_tuple(sub->x, sub->y, sub->w, sub->h), std::make_tuple(64, 98, 196, 16));
    std::vector<cell> preset;
    for (panel_item *i = sub->first_item; i; i = i->next)
        preset.emplace_back(i->type, i->column, i->row);
    const std::vector<cell> expected_preset = {{9, 0, 0},   {1, 4, 0},   {38, 14, 0}, {4, 35, 0},
                                               {38, 44, 0}, {24, 57, 0}, {3, 68, 0},  {4, 78, 0}};
    EXPECT_EQ(preset, expected_preset);
    EXPECT_EQ(item(item_nested_panel, 64, 2)->visible, 0);

    // The axis covers the view's duration, scale and position over 194 x 8 cells.
    const timeline_strip_item *a = axis();
    EXPECT_EQ(std::make_tuple(a->width, a->height), std::make_tuple(194, 8));
    EXPECT_EQ(a->scroll_length, &timeline_view.duration);
    EXPECT_EQ(a->zoom, &timeline_view.scale);
    EXPECT_EQ(a->scroll, &timeline_view.position);
    EXPECT_EQ(gui_item_calc_ratio(a), timeline_span());

    // Built once: a second call adds nothing.
    timeline_editor_build();
    size_t items = 0;
    for (panel_item *i = timeline_editor.first_item; i; i = i->next)
        ++items;
    EXPECT_EQ(items, expected_window.size());
}

TEST_F(timeline_editor_test, axis_shows_thumbnails_and_markers)
{
    timeline_bar_redraw();
    gui_panels_update();
    // Neither entry has a thumbnail: both show the placeholder, at x 0 and at
    // 30000 x 1552 / 355419 = 131, 16 pixels below the axis top.
    EXPECT_EQ(screen->pixel(axis_x + 20, axis_y + 36), opaque(placeholder_colour));
    EXPECT_EQ(screen->pixel(axis_x + 131 + 20, axis_y + 36), opaque(placeholder_colour));
    EXPECT_EQ(screen->pixel(axis_x + 131 - 1, axis_y + 36), 0u);
    // The cursor (0 ms) and the loop start (0 ms) lie at x 0, the loop end (60000 ms) at
    // 60000 x 1552 / 355419 = 262. The cursor is drawn last: its head at (x - 4, y), its line
    // from y + 4 to y + 56; the loop lines run from y to y + 60 with their flags at y + 58,
    // the start flag ending at its line, the end flag beginning there.
    EXPECT_EQ(screen->pixel(axis_x - 4, axis_y), opaque(head_colour));
    EXPECT_EQ(screen->pixel(axis_x, axis_y + 30), 0xFFA000u);
    EXPECT_EQ(screen->pixel(axis_x, axis_y + 57), 0xA0FFCDu);
    EXPECT_EQ(screen->pixel(axis_x - 5, axis_y + 58), opaque(head_colour));
    EXPECT_EQ(screen->pixel(axis_x + 262, axis_y + 30), 0xA0E0FFu);
    EXPECT_EQ(screen->pixel(axis_x + 262 + 5, axis_y + 58), opaque(head_colour));
    // Below the head's first row the picture is black, which is transparent.
    EXPECT_NE(screen->pixel(axis_x - 4, axis_y + 1), 0xFF000000u);
}

TEST_F(timeline_editor_test, selecting_an_entry_shows_the_sub_panel_and_delete_hides_it)
{
    gui_panels_update();
    panel_item *strip = item(item_timeline_strip, 1, 4);
    input(strip, 131 + 5, 16 + 5, true, true); // a press on the thumbnail at 30 s
    EXPECT_EQ(timeline_selection.selected, 1);
    EXPECT_EQ(timeline_selection.sel_time, 30000);
    EXPECT_EQ(timeline_selection.sel_xfade_time, 2000);
    EXPECT_EQ(item(item_nested_panel, 64, 2)->visible, 1);
    // Dragging it 10 pixels to the right: 10 x 60000 / 262 = 2290 ms later.
    input(strip, 131 + 15, 16 + 5, true, false);
    EXPECT_EQ(timeline_list.entries[1].time, 32290);
    input(strip, 131 + 15, 16 + 5, false, false);
    EXPECT_EQ(gui_state.capture_active, 0);

    // The delete button of the sub-panel.
    const button_item *del = static_cast<button_item *>(preset_item(item_button, 68)->descriptor);
    del->on_click();
    EXPECT_EQ(timeline_list.count, 1);
    EXPECT_EQ(timeline_selection.selected, -1);
    EXPECT_EQ(axis()->selected_id, -1);
    EXPECT_EQ(item(item_nested_panel, 64, 2)->visible, 0);
}

TEST_F(timeline_editor_test, time_fields_show_the_model_and_ask_the_axis_to_redraw)
{
    timeline_view.cursor = 65432;
    gui_panels_update();
    gui_panels_update();
    axis()->redraws_left = 0;
    timeline_view.cursor = 65433;
    gui_panels_update();
    EXPECT_EQ(gui_row_text(174, 98, 20), "00:01:05.433 CURSOR");
    EXPECT_EQ(gui_row_text(174, 110, 21), "00:05:00.000 DURATION");
    EXPECT_EQ(axis()->redraws_left, gui_state.redraw_count);

    // The transition time of the selected entry shows at most 59.999 s and writes it back
    // into the entry.
    timeline_bar_select(1);
    timeline_selection.sel_xfade_time = 75000;
    nested_panel_item *sub = nested();
    panel_redraw(sub->panel);
    EXPECT_EQ(timeline_selection.sel_xfade_time, 59999);
    EXPECT_EQ(timeline_list.entries[1].xfade_time, 59999);
    EXPECT_EQ(gui_row_text(64 + 44, 98, 12), "59.999~169~~170~time");
}

TEST_F(timeline_editor_test, transport_zoom_and_cursor_marker)
{
    // The third transport button sets the loop start at the cursor.
    timeline_view.cursor = 5000;
    input(item(item_picture_buttons, 1, 2), 22 + 5, 5, true, true);
    EXPECT_EQ(timeline_state.loop_start, 5000);
    EXPECT_EQ(timeline_state.loop_end, 60000);
    // The wheel on the scale fader: (1000 - 16 + 1) / 64 = 15 a notch.
    input(item(item_fader, 7, 14), 10, 3, false, false, 1);
    EXPECT_EQ(timeline_view.scale, 31);
    timeline_view.scale = 16;

    // A press on the strip above the thumbnails moves the cursor there and grabs it:
    // 100 x 355419 / 1552 = 22900 ms, shown back at x 99.
    panel_item *cursor = item(item_position_handle, 1, 4, 2);
    timeline_view.cursor = 0;
    gui_panels_update();
    input(cursor, 100, 0, true, true);
    EXPECT_EQ(timeline_view.cursor, 22900);
    EXPECT_EQ(gui_state.capture_active, 1);
    // Dragged to 200: the handle moves from 99 by 100 pixels, 199 x 355419 / 1552 = 45572.
    input(cursor, 200, 30, true, false);
    EXPECT_EQ(timeline_view.cursor, 45572);
    input(cursor, 200, 30, false, false);
    EXPECT_EQ(gui_state.capture_active, 0);
}

TEST_F(timeline_editor_test, background_redraws_the_window_texts_over_it)
{
    const custom_item *bg = static_cast<custom_item *>(item(item_custom, 0, 0)->descriptor);
    grid_print(3, 97, "%s", "x");
    const int32_t text_cell = 97 * text_grid.cols + 3, empty_cell = 97 * text_grid.cols + 5;
    text_grid.cell_flags[text_cell] = 0;
    bg->draw_pixels(0, 768, const_cast<custom_item *>(bg));
    // A black window of 1568 x 120 with its outline 8 pixels lower.
    EXPECT_EQ(screen->pixel(5, 770), 0u);
    EXPECT_EQ(screen->pixel(0, 776), 0xF9D157u);
    EXPECT_EQ(screen->pixel(1567, 800), 0xF9D157u);
    EXPECT_EQ(screen->pixel(700, 895), 0xF9D157u);
    EXPECT_EQ(text_grid.cell_flags[text_cell] & 0x7F, gui_state.redraw_count);
    EXPECT_EQ(text_grid.cell_flags[empty_cell], 0);
}

} // namespace
