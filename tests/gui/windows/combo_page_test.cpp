// The COMBO page and the combo saving behind its SAVE button: the grid's slots, clicks,
// Delete, the page, fade and automatic-change controls, the saved combo's slot, label,
// icon and page, a save that fails, and the value limits of the parameter pages.
#include "core/frames.h"
#include "faders/maps.h"
#include "gfx/text.h"
#include "gui/windows/pfx_internal.h"
#include "posteffects/module_data.h"
#include "tests/gui/windows/pfx_windows_fixture.h"
#include "tests/support/render_size_scope.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

// Cell i of the grid: the page's cell (1, 1), then 72 x 36 pixels a cell, five a row.
int32_t cell_x(int32_t i)
{
    // Cells run left to right, then down. Cell 7 is in column 7 % 5 = 2, so it starts 8 + 144 =
    // 152 pixels right of the page's edge.
    return pfx_page_x + 8 + 72 * (i % 5);
}
int32_t cell_y(int32_t i)
{
    // Cell 7 is in row 7 / 5 = 1, which puts its top at 8 + 36 = 44 pixels below the page's.
    return pfx_page_y + 8 + 36 * (i / 5);
}
int32_t cell_px(int32_t col)
{
    return pfx_page_x + 8 * col;
}
int32_t cell_py(int32_t row)
{
    return pfx_page_y + 8 * row;
}

// The page item at a cell.
template <typename T>
T *combo_item(int32_t type, int32_t col, int32_t row)
{
    // The descriptor carries no type of its own, so T has to be the struct that belongs to the
    // item type asked for. A position without such an item gives null, which the callers assert
    // against before use.
    for (panel_item *i = pfx_page_panels[pfx_page_combo].first_item; i; i = i->next)
        if (i->type == type && i->column == col && i->row == row)
            return static_cast<T *>(i->descriptor);
    return nullptr;
}

std::string file_text(const std::string &path)
{
    const std::vector<uint8_t> bytes = temp_folder::read(path);
    return std::string(bytes.begin(), bytes.end());
}

// Starts each test with empty slots, cleared channels, no name or description typed, and channel
// 0's COMBO page drawn, so the tests can count slots from 0.
class combo_page_test : public pfx_windows_test {
protected:
    void SetUp() override
    {
        pfx_windows_test::SetUp();
        combo_slots_clear();
        for (pfx_channel &r : pfx_channels)
            pfx_channel_clear(&r);
        combo_name_text[0] = 0;
        combo_desc_text[0] = 0;
        pfx_page_select(0, pfx_page_combo);
        frames();
    }
    void TearDown() override { combo_slots_clear(); }

    // Fills slot with a copy of channel 0's state with the given change, and a label.
    static void fill(int32_t slot, const char *name, uint8_t nega = 0)
    {
        combo_slot &s = combo_slots[slot];
        s.used = 1;
        std::snprintf(s.name, sizeof s.name, "%s", name);
        // The slot gets a block of its own, so setting nega_on in the copy leaves channel 0's
        // state alone. A test can then tell from the channel's nega_on whether the slot was
        // loaded.
        s.state = static_cast<pfx_state *>(std::calloc(1, sizeof(pfx_state)));
        *s.state = world->states[0];
        s.state->nega_on = nega;
        // Made last, because the label is the picture of the name copied in above.
        combo_label_make(slot);
    }
};

// A page holds 50 slots, so cell 7 of page 2 is slot 2 * 50 + 7 = 107. The test checks that clicks
// reach that slot and not slot 7.
TEST_F(combo_page_test, ACellShowsTheSlotOfThePageAndTakesClicksOnIconAndName)
{
    fill(107, "WIDE NAME", 1);
    pfx_channels[0].combo_page = 2;
    // combo_page was written directly, past the page control whose setter asks for a redraw, so
    // the grid must be told here.
    combo_grid_redraw(-1);
    frames();
    const int32_t x = cell_x(7), y = cell_y(7);
    int32_t w = 0, h = 0;
    text_measure(&w, &h, 0, "%s", "WIDE NAME");
    // The name is centred on x + 32 and takes clicks up to w / 2 to either side, so the click
    // positions below hold only if the label has this width.
    ASSERT_EQ(combo_slots[107].label.width, w);
    ASSERT_EQ(combo_slots[107].label.height, 7);

    // Button 2 on the icon marks the slot, on the name chooses it for automatic change.
    right_click(x + 10, y + 10);
    EXPECT_EQ(pfx_channels[0].combo_marks[107], 1);
    right_click(x + 32 + w / 2, y + 27);
    EXPECT_EQ(pfx_channels[0].autochange_select[107], 1);
    // Button 2 toggles. A hit here would have turned the choice back to 0, so the unchanged 1
    // shows a miss.
    right_click(x + 32 + w / 2 + 1, y + 27); // just right of the name: nothing
    EXPECT_EQ(pfx_channels[0].autochange_select[107], 1);
    right_click(x + 32 - w / 2, y + 31);
    EXPECT_EQ(pfx_channels[0].autochange_select[107], 0);
    // The last pixel of the 64 x 24 icon. It still counts as the icon and toggles the mark off
    // again.
    right_click(x + 63, y + 23);
    EXPECT_EQ(pfx_channels[0].combo_marks[107], 0);
    EXPECT_EQ(pfx_channels[0].combo_marks[7], 0);

    // Button 1 on the icon puts slot 107 on the channel; on the name it does nothing.
    click(x + 32, y + 28);
    // Slot 107 holds nega_on = 1, so a 0 here means that the slot was not loaded.
    EXPECT_EQ(world->states[0].nega_on, 0);
    click(x + 5, y + 5);
    EXPECT_EQ(world->states[0].nega_on, 1);
    world->states[0].nega_on = 0;
    pfx_channels[0].combo_page = 0;
}

TEST_F(combo_page_test, DeleteEmptiesTheChosenSlotsOfThePageShown)
{
    // Slots 3, 4 and 5 are on page 0 and 160 is on page 3. Slot 4 is filled but not chosen, so it
    // must survive both deletes.
    for (int32_t slot : {3, 4, 5, 160})
        fill(slot, "C");
    pfx_channel &r = pfx_channels[0];
    for (int32_t slot : {3, 5, 160, 161}) // 161 holds nothing
        r.autochange_select[slot] = 1;
    const int32_t delete_x = cell_px(38) + 4, delete_y = cell_py(48) + 3;

    r.combo_page = 3; // slots 150..199
    click(delete_x, delete_y);
    EXPECT_EQ(combo_slots[160].used, 0);
    EXPECT_EQ(combo_slots[160].state, nullptr);
    EXPECT_EQ(r.autochange_select[160], 0);
    // Delete passes over an empty slot, and its choice stays set.
    EXPECT_EQ(r.autochange_select[161], 1);
    for (int32_t slot : {3, 4, 5}) {
        EXPECT_EQ(combo_slots[slot].used, 1) << slot;
        EXPECT_NE(combo_slots[slot].state, nullptr) << slot;
    }
    // -11 asks for the whole grid to be redrawn; a cell number there, as after a save on the page
    // shown, stands for that cell alone.
    EXPECT_EQ(pfx_combo_grid.previous_hover, -11);

    r.combo_page = 0;
    click(delete_x, delete_y);
    EXPECT_EQ(combo_slots[3].used, 0);
    EXPECT_EQ(combo_slots[5].used, 0);
    EXPECT_EQ(combo_slots[3].label.pixels, nullptr);
    EXPECT_EQ(combo_slots[4].used, 1);
    EXPECT_EQ(r.autochange_select[3], 0);
}

TEST_F(combo_page_test, FadeAndAutomaticChangeControls)
{
    pfx_channel &r = pfx_channels[0];
    fader_item *bar = combo_item<fader_item>(item_fader, 19, 50);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->value, &r.fade_pos);
    // Bit 0x80 is set while the manual fade is off. It clears below once fade_external and
    // fade_active are set and a frame has run.
    EXPECT_EQ(bar->flags, 0x81);

    r.fade_external = 1;
    r.fade_active = 1;
    r.fade_pos = 100;
    frames(1);
    EXPECT_EQ(bar->flags, 0x01);
    click(cell_px(28) + 4, cell_py(50) + 3); // "man" off
    // Switching "man" off also stops the fade under way and takes its position from 100 back to 0.
    EXPECT_EQ(r.fade_external, 0);
    EXPECT_EQ(r.fade_active, 0);
    EXPECT_EQ(r.fade_pos, 0);
    EXPECT_EQ(bar->flags, 0x81);

    // Values left over from an earlier run, so that the reset made by switching on can be seen.
    r.autochange_ticks = 77;
    r.autochange_last = 5;
    click(cell_px(1) + 4, cell_py(51) + 3); // autochange on
    EXPECT_EQ(r.autochange_on, 1);
    EXPECT_EQ(r.autochange_ticks, 0);
    EXPECT_EQ(r.autochange_last, -1);
    click(cell_px(1) + 4, cell_py(50) + 3); // xfade on
    EXPECT_EQ(r.autochange_fade, 1);

    // Another channel brings its own page and settings.
    pfx_channels[1].combo_page = 4;
    pfx_channel_select(1);
    pfx_page_select(1, pfx_page_combo);
    frames();
    // The same bar item now points at channel 1's field; with the old pointer it would go on
    // showing and moving channel 0's fade.
    EXPECT_EQ(bar->value, &pfx_channels[1].fade_pos);
    choice_cb_item *pages = combo_item<choice_cb_item>(item_choice_cb, 36, 47);
    ASSERT_NE(pages, nullptr);
    EXPECT_EQ(pages->get(), 4);
    pages->set(6);
    EXPECT_EQ(pfx_channels[1].combo_page, 6);
    EXPECT_EQ(pfx_combo_grid.previous_hover, -11);
    EXPECT_GT(pfx_combo_grid.redraws_left, 0);
    pfx_channel_select(0);
}

// ---- Saving ------------------------------------------------------------------------------------

const std::string combo_dir = "dat/wendarolith/combos/";

class combo_save_test : public combo_page_test {
protected:
    void SetUp() override
    {
        combo_page_test::SetUp();
        const sys_local_time fixed{2026, 3, 7, 9, 5, 2};
        // The file names are made from the clock: 7 March 2026, 09:05:02 gives velm-070326-090502.
        sys_fix_local_time(&fixed);
        frame.assign(640 * 481, 0);
        // Each pixel holds its own index under a full alpha byte, so a pixel found in an icon
        // tells where it was cut from. The largest index fits in the low 24 bits.
        for (size_t i = 0; i < frame.size(); ++i)
            frame[i] = static_cast<uint32_t>(i) | 0xFF000000u;
        saved_frame = output_frame;
        output_frame = frame.data();
        input_state.mouse_x = input_state.mouse_y = 0;
    }
    void TearDown() override
    {
        // The frame belongs to the fixture and goes away with it, so the global pointer must be
        // put back first.
        output_frame = saved_frame;
        sys_fix_local_time(nullptr);
        std::error_code ignored;
        // With the clock fixed, the next test makes the same file names, and one test needs the
        // folder's name free for a plain file.
        std::filesystem::remove_all("dat/wendarolith/combos", ignored);
        combo_page_test::TearDown();
    }
    static uint32_t icon_pixel(int32_t slot, int32_t i)
    {
        uint32_t v;
        std::memcpy(&v, combo_slots[slot].icon.pixels + 4 * i, 4);
        return v & 0xFFFFFF;
    }
    std::vector<uint32_t> frame;
    uint32_t *saved_frame = nullptr;
};

TEST_F(combo_save_test, ASaveFillsTheFirstFreeSlotAndShowsIt)
{
    EXPECT_EQ(combo_save_click(), -1); // no name: nothing
    EXPECT_EQ(combo_slots[0].used, 0);

    // Only the used flags are set, which is enough to make 73 the first free slot.
    for (int32_t slot = 0; slot < 73; ++slot)
        combo_slots[slot].used = 1;
    pfx_working_state.nega_on = 1; // the operator's edit, not yet back in the channel
    std::strcpy(combo_name_text, "my look");
    pfx_channels[0].combo_page = 1;
    combo_name_entry.dirty = 0;
    // A value other than the 23 expected below, so that the save itself must have set it.
    pfx_combo_grid.previous_hover = -1;
    ASSERT_EQ(combo_save_click(), 73);
    EXPECT_STREQ(combo_slots[73].name, "MY LOOK");
    ASSERT_NE(combo_slots[73].state, nullptr);
    EXPECT_EQ(combo_slots[73].state->nega_on, 1);
    int32_t w = 0, h = 0;
    text_measure(&w, &h, 0, "%s", "MY LOOK");
    EXPECT_EQ(combo_slots[73].label.width, w);
    EXPECT_EQ(combo_slots[73].label.height, 7);
    EXPECT_EQ(pfx_channels[0].combo_page, 1);
    // Slot 73 is on page 1, which starts at slot 50: 73 - 50 = 23.
    EXPECT_EQ(pfx_combo_grid.previous_hover, 23); // only its cell
    EXPECT_STREQ(combo_name_text, "");
    EXPECT_EQ(combo_name_entry.dirty, 1);
    const std::string text = file_text(combo_dir + "velm-070326-090502.cmb");
    // Searching backwards from position 0 can match only at the start, so this checks how the file
    // begins and leaves the rest open.
    EXPECT_EQ(text.rfind("$combo_name,MY LOOK\r\n$combo_desc,\r\n$combo_pos,73\r\n"
                         "$combo_icon,velm-070326-090502.tga\r\ninit\r\n",
                         0),
              0u);

    // Saved while page 0 is shown: the page turns to the slot's and the grid redraws whole.
    pfx_channels[0].combo_page = 0;
    std::strcpy(combo_name_text, "next");
    ASSERT_EQ(combo_save_click(), 74);
    EXPECT_EQ(pfx_channels[0].combo_page, 1);
    EXPECT_EQ(pfx_combo_grid.previous_hover, -11);
    pfx_working_state.nega_on = world->states[0].nega_on = 0;
    pfx_channels[0].combo_page = 0;
}

TEST_F(combo_save_test, ASaveThatCannotWriteItsFileKeepsTheNameAndTheSlotFree)
{
    // A plain file under the folder's name makes creating the .cmb file fail.
    temp_folder::write("dat/wendarolith/combos", "a file where the folder should be");
    std::strcpy(combo_name_text, "lost");
    EXPECT_EQ(combo_save_click(), -1);
    EXPECT_TRUE(screen->log.has("ERROR (combo_save) >> can't create dat\\wendarolith\\combos\\velm-070326-090502.cmb file"));
    EXPECT_EQ(combo_slots[0].used, 0);
    EXPECT_EQ(combo_slots[0].state, nullptr);
    EXPECT_STREQ(combo_name_text, "lost");
    std::filesystem::remove("dat/wendarolith/combos");

    // All slots in use: nothing changes and the name stays too.
    for (int32_t slot = 0; slot < pfx_combo_slot_count; ++slot)
        combo_slots[slot].used = 1;
    // The name is still "lost", so it is the full list that refuses this save and not an empty
    // name.
    EXPECT_EQ(combo_save_click(), -1);
    EXPECT_TRUE(screen->log.has("ERROR (combo_save) >> maximum 450 combos"));
    EXPECT_STREQ(combo_name_text, "lost");
    combo_name_text[0] = 0;
}

TEST_F(combo_save_test, TheIconIsCutFromTheFrameAtTheMouseAndStaysInsideIt)
{
    struct cut_case {
        int32_t w, h;         // frame size
        int32_t mx, my;       // mouse
        int32_t left, top;    // where the icon is cut
    };
    // The corner is held to at most w - 65 and h - 25. For 640 x 480 that is 575 and 455, so the
    // 64 x 24 icon ends at 638 and 478, one pixel short of the frame's last column and row.
    const cut_case cases[] = {
        {640, 480, 600, 470, 575, 455}, // the right and bottom edges: 575..638, 455..478
        {640, 480, 0, 0, 0, 0},
        {640, 480, 100, 200, 100, 200},
        {1280, 720, 10, 20, 10, 20},     // rows 1280 pixels apart
        {1280, 720, 1270, 719, 1215, 695},
        {100, 40, 90, 30, 35, 15},       // a frame below 640 x 480: cut inside it
    };
    int32_t n = 0;
    for (const cut_case &c : cases) {
        SCOPED_TRACE(c.w);
        SCOPED_TRACE(c.mx);
        render_size_scope size(c.w, c.h);
        std::vector<uint32_t> f(static_cast<size_t>(c.w) * (c.h + 1));
        for (size_t i = 0; i < f.size(); ++i)
            f[i] = static_cast<uint32_t>(i) | 0xFF000000u;
        output_frame = f.data();
        input_state.mouse_x = c.mx;
        input_state.mouse_y = c.my;
        std::snprintf(combo_name_text, sizeof combo_name_text, "icon %d", n);
        const int slot = combo_save_click();
        // Slots filled by earlier cases stay in use, so case n lands in slot n.
        ASSERT_EQ(slot, n++);
        const picture &icon = combo_slots[slot].icon;
        ASSERT_EQ(icon.width, 64);
        ASSERT_EQ(icon.height, 24);
        for (int32_t row : {0, 1, 23})
            for (int32_t col : {0, 63}) {
                // Case one, row 1, column 63: (455 + 1) * 640 + 575 + 63 = 292478. Row 1 would
                // show a wrong distance between rows, which row 0 can't.
                const uint32_t expected = static_cast<uint32_t>((c.top + row) * c.w + c.left + col) & 0xFFFFFF;
                EXPECT_EQ(icon_pixel(slot, row * 64 + col), expected) << row << "," << col;
            }
    }
    // The last case's buffer ended with the loop, so the output goes back to the fixture's frame.
    output_frame = frame.data();
}

// ---- Limits ------------------------------------------------------------------------------------

TEST_F(combo_page_test, LimitsFollowTheFrameSizeAndTheLoadedLists)
{
    pfx_limit_items &l = pfx_limits;
    ASSERT_NE(l.zoom2x_x, nullptr);
    // The counts are global and other tests read them, so they are kept here and put back at the
    // end.
    const int32_t saved_offsets = pfx_offset_map_count, saved_maps = fader_map_count, saved_fonts = pfx_font_count,
                  saved_pictures = pfx_picture_count;
    pfx_offset_map_count = fader_map_count = pfx_font_count = pfx_picture_count = 0;
    l.offset_map->max = l.grad_map->max = l.vector_grad_map->max = l.overlay_pic->max = 0;
    l.font_face->count = 0;
    {
        render_size_scope size(1280, 720);
        pfx_gui_limits_fit();
        for (int32_t max : {l.zoom2x_x->max, l.position_x->max, l.position_pad->x_max})
            EXPECT_EQ(max, 1279);
        for (int32_t max : {l.zoom2x_y->max, l.position_y->max, l.position_pad->y_max})
            EXPECT_EQ(max, 719);
        // Empty lists leave their ranges as they were.
        EXPECT_EQ(l.offset_map->max, 0);
        EXPECT_EQ(l.grad_map->max, 0);
        EXPECT_EQ(l.font_face->count, 0);
        EXPECT_EQ(l.overlay_pic->max, 0);

        pfx_offset_map_count = 3;
        fader_map_count = 5;
        pfx_font_count = 2;
        pfx_picture_count = 9;
        pfx_gui_limits_fit();
        // The map and picture limits are the last index, count - 1, while the font choice takes
        // the count itself.
        EXPECT_EQ(l.offset_map->max, 2);
        EXPECT_EQ(l.grad_map->max, 4);
        EXPECT_EQ(l.vector_grad_map->max, 4);
        EXPECT_EQ(l.font_face->count, 2);
        EXPECT_EQ(l.overlay_pic->max, 8);
    }
    pfx_offset_map_count = saved_offsets;
    fader_map_count = saved_maps;
    pfx_font_count = saved_fonts;
    pfx_picture_count = saved_pictures;
    l.offset_map->max = l.grad_map->max = l.vector_grad_map->max = l.overlay_pic->max = 0;
    l.font_face->count = 0;
    // The size scope has closed and the counts are back, so this refits the limits to the usual
    // frame: 640 wide gives 639.
    pfx_gui_limits_fit();
    EXPECT_EQ(l.zoom2x_x->max, 639);
}

} // namespace
