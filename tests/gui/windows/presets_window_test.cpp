// The PRESETS window (at column 129, row 5, on a 1408 x 480 screen): the grid of a bank's
// thumbnails, placeholders and marks, picks with and without timeline mode, the "last"
// read-out, the replace and update buttons, timeline_add_preset, and the window against a
// golden picture.
#include "gui/windows/presets_window.h"
#include "records/records.h"
#include "records/timeline.h"
#include "tests/support/gui_golden.h"
#include "tests/support/gui_screen.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int32_t window_left = 129 * 8, window_top = 5 * 8; // the window's top-left pixel
// The top-left pixel of grid cell i: the grid at cell row 2, first cell at (6, 0), pitch 46.
int32_t preset_cell_x(int32_t i) { return window_left + 6 + 46 * (i % 8); }
int32_t preset_cell_y(int32_t i) { return window_top + 16 + 46 * (i / 8); }

const char *last_pick_path = "unset";
void snap_spy(const char *path) { last_pick_path = path; }

class presets_window_test : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        screen = std::make_unique<gui_screen>(1408, 480);
        font = gui_real_font();
        folder = std::make_unique<temp_folder>();
        gui_icons_pack_open({"pst", "pst_sel", "pst_noicon"});
        presets_window_build();
    }
    static void TearDownTestSuite()
    {
        screen.reset();
        folder.reset();
    }
    void SetUp() override
    {
        if (font.size() == 2048)
            grid_font_set(font.data());
        // Bank 0: slots 0 (red thumbnail), 1 (no thumbnail pixels) and 9 (blue, marked); bank
        // 1: slot 5 (green).
        slot(0, 0, "state\\red.crs", 0xFF0000, 0);
        slot(0, 1, "state\\bare.crs", -1, 0);
        slot(0, 9, "state\\blue_marked_with_a_long_name.crs", 0x0000FF, 1);
        slot(1, 5, "state\\green.crs", 0x00FF00, 0);
        preset_page = 0;
        preset_timeline_mode = 0;
        preset_last_name = nullptr;
        preset_last_bank = preset_last_slot = 0;
        preset_snap_request = snap_spy;
        timeline_view.cursor = 4000;
        timeline_selection.selected = -1;
    }
    void TearDown() override
    {
        for (int32_t i = 0; i < timeline_list.count; ++i)
            std::free(timeline_list.entries[i].name);
        timeline_list.count = 0;
        for (launcher_bank &b : launcher_banks)
            for (launcher_preset &p : b.slots) {
                std::free(p.name);
                picture_free(&p.thumb);
                p = launcher_preset{};
            }
        preset_snap_request = nullptr;
    }
    static void slot(int32_t bank, int32_t s, const char *name, int32_t colour, uint8_t flag)
    {
        launcher_preset &p = launcher_banks[bank].slots[s];
        p.used = 1;
        p.flag = flag;
        p.name = static_cast<char *>(std::malloc(std::strlen(name) + 1));
        std::strcpy(p.name, name);
        if (colour >= 0) {
            img_alloc_rgba(&p.thumb, 40, 40);
            for (int32_t i = 0; i < 1600; ++i)
                reinterpret_cast<uint32_t *>(p.thumb.pixels)[i] = 0xFF000000u | static_cast<uint32_t>(colour);
        }
    }
    static void frames(int n = 3)
    {
        for (int i = 0; i < n; ++i)
            gui_render_frame(screen->surface.data(), 0, screen->width * 4);
    }
    static void reopen()
    {
        grid_clear(0, 0, 176, 60);
        panel_open(&presets_panel);
        frames();
    }
    static void click_cell(int32_t i, uint8_t right = 0)
    {
        const int32_t x = preset_cell_x(i) + 20, y = preset_cell_y(i) + 20;
        gui_event.button2_pressed = right;
        gui_event.button2_held = right;
        gui_route_mouse(x, y, !right, !right);
        gui_event.button2_pressed = gui_event.button2_held = 0;
        gui_route_mouse(x, y, 0, 0);
        frames(1);
    }
    static void click(int32_t col, int32_t row)
    {
        gui_route_mouse(8 * (129 + col) + 4, 8 * (5 + row) + 4, 1, 1);
        gui_route_mouse(8 * (129 + col) + 4, 8 * (5 + row) + 4, 0, 0);
        frames(1);
    }
    static uint32_t at(int32_t x, int32_t y) { return screen->pixel(x, y) & 0xFFFFFF; }

    static inline std::unique_ptr<gui_screen> screen;
    static inline std::unique_ptr<temp_folder> folder;
    static inline std::vector<uint8_t> font;
};

} // namespace

TEST_F(presets_window_test, grid_shows_thumbnails_placeholders_and_marks)
{
    reopen();
    EXPECT_EQ(at(preset_cell_x(0) + 20, preset_cell_y(0) + 20), 0xFF0000u);
    EXPECT_EQ(at(preset_cell_x(0) + 39, preset_cell_y(0) + 39), 0xFF0000u);
    // No thumbnail pixels: the placeholder's dark middle and its edge.
    EXPECT_EQ(at(preset_cell_x(1) + 5, preset_cell_y(1) + 20), 0x242428u);
    EXPECT_EQ(at(preset_cell_x(1), preset_cell_y(1) + 20), 0x787880u);
    // Marked: the amber frame over the thumbnail, the key colour left out.
    EXPECT_EQ(at(preset_cell_x(9), preset_cell_y(9) + 20), 0xFFAA00u);
    EXPECT_EQ(at(preset_cell_x(9) + 20, preset_cell_y(9) + 20), 0x0000FFu);
    // Free slots: pattern tile 10, never a thumbnail colour.
    for (int32_t i : {2, 8, 63})
        EXPECT_NE(at(preset_cell_x(i) + 20, preset_cell_y(i) + 20), 0xFF0000u) << i;
    // The page choice, the switch, the read-out and the buttons.
    EXPECT_EQ(gui_row_text(129 + 36, 5 + 49, 10), "~17~~181~PAGE ~1~~181~~16~"); // the name between the choice's arrows
    EXPECT_EQ(gui_row_text(129 + 1, 5 + 50, 20), "timeline mode~166~~160~~161~");
    EXPECT_EQ(gui_row_text(129 + 1, 5 + 51, 29), "last~181~no preset");
    EXPECT_EQ(gui_row_text(129 + 36, 5 + 51, 8), "~175~update~134~");
    EXPECT_EQ(gui_row_text(129 + 36, 5 + 52, 8), "~175~replac~134~");
    gui_golden_check(*screen, "presets_window.tga", window_left, window_top, 376, 432);
}

TEST_F(presets_window_test, page_change_redraws_the_new_bank)
{
    reopen();
    preset_page_set(1);
    frames();
    EXPECT_EQ(at(preset_cell_x(5) + 20, preset_cell_y(5) + 20), 0x00FF00u);
    EXPECT_NE(at(preset_cell_x(0) + 20, preset_cell_y(0) + 20), 0xFF0000u); // bank 1's slot 0 is free
    preset_page_set(0);
    frames();
    EXPECT_EQ(at(preset_cell_x(0) + 20, preset_cell_y(0) + 20), 0xFF0000u);
}

TEST_F(presets_window_test, picks_and_marks)
{
    reopen();
    click_cell(9);
    EXPECT_STREQ(preset_last_name, "state\\blue_marked_with_a_long_name.crs");
    EXPECT_EQ(preset_last_slot, 9);
    EXPECT_EQ(timeline_list.count, 0); // timeline mode off
    // A right click flips the mark.
    click_cell(0, 1);
    EXPECT_EQ(launcher_banks[0].slots[0].flag, 1);
    click_cell(0, 1);
    EXPECT_EQ(launcher_banks[0].slots[0].flag, 0);
    // A free slot cannot be clicked.
    click_cell(2);
    EXPECT_EQ(preset_last_slot, 9);

    // Timeline mode on: picks are appended at the cursor.
    click(1, 50);
    ASSERT_EQ(preset_timeline_mode, 1);
    click_cell(0);
    ASSERT_EQ(timeline_list.count, 1);
    const timeline_entry &e = timeline_list.entries[0];
    EXPECT_EQ(e.time, 4000);
    EXPECT_EQ(e.active, 1);
    EXPECT_EQ(e.bank, 0);
    EXPECT_EQ(e.slot, 0);
    EXPECT_EQ(e.thumb, &launcher_banks[0].slots[0].thumb);
    EXPECT_STREQ(e.name, "state\\red.crs");
    // A full list takes no more.
    timeline_list.count = timeline_capacity - 1;
    click_cell(1);
    click_cell(9);
    EXPECT_EQ(timeline_list.count, timeline_capacity);
    std::free(timeline_list.entries[timeline_capacity - 1].name);
    timeline_list.entries[timeline_capacity - 1].name = nullptr;
    timeline_list.count = 1;
}

TEST_F(presets_window_test, timeline_add_preset_needs_timeline_mode_and_a_known_name)
{
    timeline_add_preset("state\\green.crs");
    EXPECT_EQ(timeline_list.count, 0);
    preset_timeline_mode = 1;
    timeline_add_preset("state\\nothing.crs");
    EXPECT_EQ(timeline_list.count, 0);
    timeline_add_preset("state\\green.crs");
    ASSERT_EQ(timeline_list.count, 1);
    EXPECT_EQ(timeline_list.entries[0].bank, 1);
    EXPECT_EQ(timeline_list.entries[0].slot, 5);
}

TEST_F(presets_window_test, last_read_out)
{
    struct label_case {
        const char *name;
        std::string text;
    };
    const std::string forty = "0123456789012345678901234567890123456789";
    const label_case cases[] = {
        {nullptr, "last~181~no preset           "},
        {"abcde", "last~181~abcde" + std::string(15, ' ')},
        {"abcdefghijklmnopqrstuvwxy", "last~181~abcdefghijklmnopqrstuvwxy"},
        {"abcdefghijklmnopqrst", "last~181~abcdefghijklmnopqrst"},
        {forty.c_str(), "last~181~" + forty.substr(0, 32)},
    };
    for (const label_case &c : cases) {
        preset_last_name = c.name;
        EXPECT_EQ(preset_last_text(0, nullptr), c.text) << (c.name ? c.name : "(null)");
    }
}

TEST_F(presets_window_test, replace_and_update)
{
    reopen();
    preset_timeline_mode = 1;
    click_cell(0); // entry 0: red
    click_cell(9); // entry 1: blue, now the last pick
    ASSERT_EQ(timeline_list.count, 2);
    timeline_list.entries[0].time = 1234;
    timeline_list.entries[0].xfade = 1;

    // Nothing selected: replace changes nothing (and writes nowhere before the list).
    const timeline_entry before = timeline_list.entries[0];
    click(36, 52);
    EXPECT_STREQ(timeline_list.entries[0].name, "state\\red.crs");
    EXPECT_EQ(timeline_list.entries[0].slot, before.slot);

    timeline_selection.selected = 0;
    click(36, 52);
    const timeline_entry &e = timeline_list.entries[0];
    EXPECT_STREQ(e.name, "state\\blue_marked_with_a_long_name.crs");
    EXPECT_EQ(e.slot, 9);
    EXPECT_EQ(e.thumb, &launcher_banks[0].slots[9].thumb);
    EXPECT_EQ(e.time, 1234);
    EXPECT_EQ(e.xfade, 1);

    // Update asks for a snapshot into the last picked preset's file.
    click(36, 51);
    EXPECT_EQ(last_pick_path, preset_last_name);
}
