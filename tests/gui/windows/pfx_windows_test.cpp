// The posteffects channel windows: building, the channel and page switches by call, key and
// tab, the reset button, and the PIPELINE page's layout, labels and dragging.
#include "gfx/text.h"
#include "gui/text_grid.h"
#include "posteffects/effect_table.h"
#include "tests/gui/windows/pfx_windows_fixture.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace {

std::vector<int32_t> deck_calls;
void deck_select_recorder(int32_t n)
{
    deck_calls.push_back(n);
}

int32_t shown_channel_windows()
{
    int32_t shown = 0;
    for (const panel &p : pfx_channel_panels)
        shown = shown * 10 + p.shown;
    return shown;
}

// The nested item of a channel window (its fourth item) and the page it shows.
const panel *page_shown(int32_t window)
{
    const panel_item *item = pfx_channel_panels[window].first_item;
    for (int i = 0; i < 3 && item; ++i)
        item = item->next;
    return item ? static_cast<const nested_panel_item *>(item->descriptor)->panel : nullptr;
}

const picture_areas_item *tab_strip(int32_t window)
{
    return static_cast<const picture_areas_item *>(pfx_channel_panels[window].first_item->next->descriptor);
}

TEST_F(pfx_windows_test, BuildsFourWindowsOnTopOfEachOtherWithTheFirstChannelsOpen)
{
    const char *const names[4] = {"POSTEFFECTS 1", "POSTEFFECTS 2", "POSTEFFECTS 3", "MASTER POSTEFFECTS"};
    for (int32_t c = 0; c < 4; ++c) {
        SCOPED_TRACE(c);
        const panel &p = pfx_channel_panels[c];
        EXPECT_STREQ(p.name, names[c]);
        EXPECT_EQ(p.x, 81);
        EXPECT_EQ(p.y, 5);
        EXPECT_EQ(p.w, 47);
        EXPECT_EQ(p.h, 54);
        EXPECT_EQ(page_shown(c), &pfx_page_panels[pfx_page_set1]);
    }
    const char *const pages[5] = {"POSTEFFECTS SET 1", "POSTEFFECTS SET 2", "POSTEFFECTS SET 3",
                                  "POSTEFFECTS PIPELINE", "POSTEFFECTS COMBO"};
    for (int32_t i = 0; i < 5; ++i)
        EXPECT_STREQ(pfx_page_panels[i].name, pages[i]);
    EXPECT_EQ(shown_channel_windows(), 1000);
    EXPECT_EQ(gui_fg_colours[14], 0xFFD8D8u);
}

TEST_F(pfx_windows_test, ChannelSwitchMovesTheWorkingStateAndTheOpenWindow)
{
    // The working state belongs to channel 0 now; an edit there goes back to channel 0.
    pfx_working_state.nega_on = 1;
    world->states[2].gray_on = 1;
    deck_calls.clear();
    pfx_slot_link = {1, deck_select_recorder};

    pfx_channel_select(6); // from the slot windows' deck selector: channel 2, no call back
    EXPECT_EQ(pfx_gui_channel, 2);
    EXPECT_EQ(world->states[0].nega_on, 1);
    EXPECT_EQ(pfx_working_state.gray_on, 1);
    EXPECT_EQ(pfx_working_state.nega_on, 0);
    EXPECT_EQ(shown_channel_windows(), 10);
    EXPECT_EQ(gui_fg_colours[14], 0xD8D8FFu);
    EXPECT_TRUE(deck_calls.empty());

    pfx_channel_select(3); // from here: the linked slot windows follow with deck 3 + 5
    EXPECT_EQ(pfx_gui_channel, 3);
    EXPECT_EQ(shown_channel_windows(), 1);
    EXPECT_EQ(gui_fg_colours[14], 0xC8C8C8u);
    EXPECT_EQ(deck_calls, std::vector<int32_t>{8});

    pfx_slot_link.linked = 0;
    pfx_channel_select(1);
    EXPECT_EQ(deck_calls.size(), 1u);
    EXPECT_EQ(shown_channel_windows(), 100);
    world->states[0].nega_on = 0;
    world->states[2].gray_on = 0;
}

TEST_F(pfx_windows_test, ChannelKeysAreAltF5ToF8)
{
    pfx_channel_select(4); // the channel tab strip on channel 0
    deck_calls.clear();
    pfx_slot_link = {1, deck_select_recorder};
    pfx_channel_keys(); // no key event: nothing
    EXPECT_TRUE(deck_calls.empty());
    gui_event.kind = 1;
    gui_event.alt = 1;
    gui_event.scan = 0x41; // F7
    pfx_channel_keys();
    EXPECT_EQ(pfx_gui_channel, 2);
    EXPECT_EQ(deck_calls, std::vector<int32_t>{7});
    pfx_channel_keys(); // the channel chosen already: nothing
    EXPECT_EQ(deck_calls.size(), 1u);
    gui_event.alt = 0;
    gui_event.scan = 0x42;
    pfx_channel_keys();
    EXPECT_EQ(pfx_gui_channel, 2);
    gui_event.alt = 1;
    gui_event.scan = 0x3F;
    pfx_channel_keys();
    EXPECT_EQ(pfx_gui_channel, 0);
    gui_event = {};
}

TEST_F(pfx_windows_test, PageKeysChooseThePageOfTheOpenWindow)
{
    pfx_channel_select(2);
    frames();
    key(0x44, true); // Alt+F10: SET 2 in POSTEFFECTS 3, its tab marked
    EXPECT_EQ(pfx_page[2], pfx_page_set2);
    EXPECT_EQ(page_shown(2), &pfx_page_panels[pfx_page_set2]);
    EXPECT_EQ(tab_strip(2)->selected, 1);
    EXPECT_EQ(page_shown(0), &pfx_page_panels[pfx_page_set1]);
    frames();
    EXPECT_EQ(tab_strip(2)->redraws_left, 0);
    key(0x44, true); // again: nothing
    EXPECT_EQ(tab_strip(2)->redraws_left, 0);

    key(0x58, true); // Alt+F12: COMBO
    EXPECT_EQ(pfx_page[2], pfx_page_combo);
    EXPECT_EQ(tab_strip(2)->selected, 4);
    key(0x57, false); // F11 without Alt: nothing
    EXPECT_EQ(pfx_page[2], pfx_page_combo);
    key(0x57, true);
    EXPECT_EQ(pfx_page[2], pfx_page_set3);
    // No key with Alt shows the PIPELINE page.
    for (int32_t scan = 1; scan < 0x80; ++scan) {
        key(scan, true);
        ASSERT_NE(pfx_page[2], pfx_page_pipeline) << "scan code " << scan;
    }
    pfx_channel_select(0);
}

TEST_F(pfx_windows_test, OneTabClickSelectsOnePage)
{
    // x of the tab strip from its left (the strip is drawn 4 pixels right of its item).
    const int32_t strip_x = pfx_window_x + 16 * 8 + 4, strip_y = pfx_window_y;
    struct tab_case {
        int32_t x;
        int32_t page;
    };
    const tab_case cases[] = {{20, pfx_page_set1}, {60, pfx_page_set2}, {100, pfx_page_set3},
                              {150, pfx_page_pipeline}, {200, pfx_page_combo}, {0, pfx_page_set1}};
    frames();
    for (const tab_case &c : cases) {
        SCOPED_TRACE(c.x);
        click(strip_x + c.x, strip_y + 3);
        EXPECT_EQ(pfx_page[0], c.page);
        EXPECT_EQ(page_shown(0), &pfx_page_panels[c.page]);
    }
    // No pixel of the strip lies in two tabs, so a click switches the page once.
    const picture_areas_item *tabs = tab_strip(0);
    const picture_area *areas = picture_areas_rows(const_cast<picture_areas_item *>(tabs));
    for (int32_t x = 0; x < 240; ++x) {
        int32_t covering = 0;
        for (int32_t a = 0; a < tabs->count; ++a)
            covering += areas[a].x0 <= x && x <= areas[a].x1;
        EXPECT_LE(covering, 1) << "x " << x;
    }
}

TEST_F(pfx_windows_test, ResetButtonResetsTheChannelShown)
{
    world->states[1].nega_on = 1;
    world->states[1].mosaic_size = 77;
    pfx_channel_select(1);
    world->states[0].mosaic_size = 55;
    frames();
    // RST at cell (41, 52) of the page.
    click(pfx_page_x + 41 * 8 + 4, pfx_page_y + 52 * 8 + 3);
    EXPECT_EQ(world->states[1].nega_on, 0);
    EXPECT_NE(world->states[1].mosaic_size, 77);
    EXPECT_EQ(world->states[0].mosaic_size, 55);
    pfx_channel_select(0);
    world->states[0].mosaic_size = world->states[1].mosaic_size;
}

// ---- Labels and layout ------------------------------------------------------------------------

int32_t measured(int32_t effect)
{
    int32_t w = 0, h = 0;
    text_measure(&w, &h, 0, "%s", pfx_effect_table[effect].display_name);
    return w + 3;
}

TEST_F(pfx_windows_test, DefaultLayoutPlacesLabelsInFiveColumnsDownTheCanvas)
{
    pfx_state s{};
    pfx_labels_layout(&s);
    // Effect 0 at (178 - w/2, 0), 1 at (252 - w/2, 5), 2 at (360 - w, 11), 3 at (0, 17),
    // 4 at (104 - w/2, 23), 59 in the column of 59 + 2 = 61 -> 1 at 353.
    EXPECT_EQ(s.pipeline[0].x, 178 - measured(0) / 2);
    EXPECT_EQ(s.pipeline[1].x, 252 - measured(1) / 2);
    EXPECT_EQ(s.pipeline[2].x, 360 - measured(2));
    EXPECT_EQ(s.pipeline[3].x, 0);
    EXPECT_EQ(s.pipeline[4].x, 104 - measured(4) / 2);
    EXPECT_EQ(s.pipeline[59].x, 104 - measured(59) / 2);
    EXPECT_EQ(s.pipeline[59].y, 353);
    for (int32_t i = 0; i < 59; ++i)
        EXPECT_EQ(s.pipeline[i].y, 353 * i / 59) << "effect " << i; // 0, 5, 11, 17, 23 ... 347
}

TEST_F(pfx_windows_test, LabelPicturesAreTheNameFramedAndInverted)
{
    for (int32_t e = 0; e < pfx_effect_count; ++e) {
        SCOPED_TRACE(pfx_effect_table[e].display_name);
        const pfx_label_picture &l = pfx_label_image[e];
        const int32_t w = measured(e);
        ASSERT_EQ(l.width, w);
        ASSERT_EQ(l.framed.width, w);
        ASSERT_EQ(l.framed.height, 9);
        ASSERT_EQ(l.inverse.width, w);
        ASSERT_EQ(l.inverse.height, 9);
        // The name alone, drawn at (2, 2) of a picture as the label draws it.
        picture ink{};
        ASSERT_TRUE(img_alloc_grey(&ink, w, 9));
        text_printf_image(&ink, 255, 2, 2, 0, "%s", pfx_effect_table[e].display_name);
        int32_t inked = 0;
        for (int32_t y = 0; y < 9; ++y)
            for (int32_t x = 0; x < w; ++x) {
                const uint8_t name = ink.pixels[y * w + x];
                const bool edge = y == 0 || y == 8 || x == 0 || x == w - 1;
                ASSERT_EQ(l.framed.pixels[y * w + x], edge ? 200 : name) << x << "," << y;
                ASSERT_EQ(l.inverse.pixels[y * w + x], name ? 0 : 255) << x << "," << y;
                inked += name != 0;
            }
        EXPECT_GT(inked, 0);
        picture_free(&ink);
    }
}

TEST_F(pfx_windows_test, AResetLaysTheLabelsOutWhileTheGuiIsOn)
{
    pfx_layout_changed = 0;
    pfx_working_state.pipeline[7] = {3, 3};
    pfx_reset(0);
    pfx_state expected{};
    pfx_labels_layout(&expected);
    EXPECT_EQ(std::memcmp(pfx_working_state.pipeline, expected.pipeline, sizeof expected.pipeline), 0);
    EXPECT_EQ(pfx_layout_changed, 1);
    // The PIPELINE page takes the flag at its next update.
    pfx_page_select(0, pfx_page_pipeline);
    frames(1);
    EXPECT_EQ(pfx_layout_changed, 0);
    std::memcpy(&world->states[0], &pfx_working_state, sizeof(pfx_state));
}

// ---- Dragging ----------------------------------------------------------------------------------

// Effects 2..59 in a column at the left, low on the canvas (x 0, y 200, 202, ... 316); effect
// 1 stands at (200, 100) and effect 0, the one moved, at (200, 300).
void drag_layout(pfx_state &s)
{
    for (int32_t e = 2; e < pfx_effect_count; ++e)
        s.pipeline[e] = {0, 200 + 2 * (e - 2)};
    s.pipeline[1] = {200, 100};
    s.pipeline[0] = {200, 300};
    for (int32_t e = 0; e < pfx_effect_count; ++e)
        s.effect_order[e] = e;
}

TEST_F(pfx_windows_test, AMoveThatSharesARowOrTouchesALabelIsRefused)
{
    const int32_t w0 = pfx_label_image[0].width, w1 = pfx_label_image[1].width;
    struct move_case {
        const char *what;
        int32_t x, y;
        bool accepted;
    };
    const move_case cases[] = {
        {"the obstacle's row, far to the right", 360, 100, false},
        {"a row of the column at the left", 200, 210, false},
        {"touching its right edge", 200 + w1, 101, false},
        {"one pixel right of it", 200 + w1 + 1, 101, true},
        {"touching its left edge", 200 - w0, 101, false},
        {"one pixel left of it", 200 - w0 - 1, 101, true},
        {"touching it from below", 200, 109, false},
        {"one pixel below it", 200, 110, true},
        {"touching it from above", 200, 91, false},
        {"one pixel above it", 200, 90, true},
        {"overlapping it", 205, 103, false},
    };
    for (const move_case &c : cases) {
        SCOPED_TRACE(c.what);
        drag_layout(pfx_working_state);
        EXPECT_EQ(pfx_pipeline_move(0, c.x, c.y), c.accepted);
        const pfx_pipeline_pos now = pfx_working_state.pipeline[0];
        if (c.accepted) {
            EXPECT_EQ(now.x, std::min(c.x, 360 - w0));
            EXPECT_EQ(now.y, c.y);
        } else {
            EXPECT_EQ(now.x, 200);
            EXPECT_EQ(now.y, 300);
        }
    }
}

TEST_F(pfx_windows_test, AnAcceptedMoveIsHeldToTheCanvasAndSortsTheChain)
{
    drag_layout(pfx_working_state);
    ASSERT_TRUE(pfx_pipeline_move(0, 500, 400));
    EXPECT_EQ(pfx_working_state.pipeline[0].x, 360 - pfx_label_image[0].width);
    EXPECT_EQ(pfx_working_state.pipeline[0].y, 353);
    // Effect 1 (y 100) first, then the column by y, effect 0 (y 353) last.
    EXPECT_EQ(pfx_working_state.effect_order[0], 1);
    for (int32_t n = 1; n < 59; ++n)
        EXPECT_EQ(pfx_working_state.effect_order[n], n + 1);
    EXPECT_EQ(pfx_working_state.effect_order[59], 0);
    ASSERT_TRUE(pfx_pipeline_move(0, -20, 150));
    EXPECT_EQ(pfx_working_state.pipeline[0].x, 0);
    EXPECT_EQ(pfx_working_state.effect_order[1], 0);
}

TEST_F(pfx_windows_test, DraggingALabelWithTheMouse)
{
    drag_layout(world->states[0]);
    pfx_page_select(0, pfx_page_pipeline);
    frames();
    // The canvas's label origin is the page's (8, 31); grab effect 0 at (203, 304).
    const int32_t x0 = pfx_page_x + 8, y0 = pfx_page_y + 31;
    gui_route_mouse(x0 + 203, y0 + 304, 1, 1);
    EXPECT_EQ(gui_state.capture_active, 1);
    gui_route_mouse(x0 + 233, y0 + 155, 1, 0);
    EXPECT_EQ(world->states[0].pipeline[0].x, 230);
    EXPECT_EQ(world->states[0].pipeline[0].y, 151);
    // Onto effect 1's row: refused, the drag goes on.
    gui_route_mouse(x0 + 233, y0 + 104, 1, 0);
    EXPECT_EQ(world->states[0].pipeline[0].y, 151);
    EXPECT_EQ(gui_state.capture_active, 1);
    gui_route_mouse(x0 + 233, y0 + 54, 0, 0);
    EXPECT_EQ(gui_state.capture_active, 0);
    EXPECT_EQ(world->states[0].pipeline[0].y, 151);
    frames();
    // The canvas draws the enabled effects in amber: a label drawn there is no longer black.
    bool drawn = false;
    for (int32_t y = 0; y < 9 && !drawn; ++y)
        for (int32_t x = 0; x < pfx_label_image[0].width; ++x)
            drawn = drawn || (screen->pixel(x0 + 230 + x, y0 + 151 + y) & 0xFFFFFF) != 0;
    EXPECT_TRUE(drawn);
}

} // namespace
