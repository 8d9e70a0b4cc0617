// The output preview's items on an 800 x 600 screen with the pictures gen_preview_pictures
// makes: Shift+F keys and the mode bar choose mixer modes, the border's colours and dashes,
// the strip, the mouse-layer markers on the preview and on the deck previews (1280 x 720 and
// smaller sizes), their input and watcher, and the rebuild asked by Shift+F12.
#include "gui/runmode/output_preview.h"

#include "core/engine_settings.h"
#include "core/input.h"
#include "gui/windows/overlay_windows.h"
#include "tests/support/gui_golden.h"
#include "tests/support/gui_screen.h"
#include "tests/support/pack_fixture.h"
#include "tests/support/render_size_scope.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

namespace {

constexpr uint32_t preview_ground = 0x00555555;
constexpr uint32_t white = 0xFFFFFF;
// Colours the generator gives the markers of layers 2..6 and the mode bar's unselected look.
constexpr uint32_t marker_colour[8] = {0xFFFFFF, 0xC08000, 0xA0A0A0, 0xFF2828, 0x28C828, 0x3C5AFF, 0xFFFFA0, 0xFFA800};
constexpr uint32_t dark = 0x242428;

class output_preview_test : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        folder = std::make_unique<temp_folder>();
        pack = gui_pictures_pack_open({{"gen_preview_pictures", "wpreview_modes", "modes"},
                                       {"gen_preview_pictures", "wpreview_strip", "strip"},
                                       {"gen_preview_pictures", "wpreview_markers", "markers"}});
    }
    static void TearDownTestSuite()
    {
        close_pack();
        folder.reset();
    }
    void SetUp() override
    {
        ASSERT_EQ(pack, 0);
        start(800, 600);
    }
    void TearDown() override
    {
        engine_settings.frame_loop = 0;
        gui_state.mouse_area = gui_state.mouse_slot = 0;
        menu_shown = 0;
        mixer_mode = 0;
        for (mouse_layer &l : mouse_layers)
            l = {};
    }

    // A screen of that size with the window built (once) and opened on it, mode 0 chosen.
    void start(int32_t w, int32_t h)
    {
        screen.reset();
        screen = std::make_unique<gui_screen>(w, h);
        std::fill(screen->surface.begin(), screen->surface.end(), preview_ground);
        if (!output_preview_panel.name)
            output_preview_build();
        else
            panel_register(&output_preview_panel);
        mixer_mode = 0;
        preview_modebar_item.head.selected = 0;
        preview_border_pending = 0;
        preview_key_toggle = 0;
        preview_geometry_reset();
        panel_open(&output_preview_panel);
        frames();
    }
    void frames(int n = 2)
    {
        for (int i = 0; i < n; ++i)
            gui_render_frame(screen->surface.data(), 0, screen->width * 4);
    }
    static void key(int32_t scan, bool shift)
    {
        gui_event = {};
        gui_event.kind = 1;
        gui_event.scan = scan;
        gui_event.shift = shift;
        gui_input();
        gui_event = {};
    }
    uint32_t at(int32_t x, int32_t y) const { return screen->pixel(x, y) & 0xFFFFFF; }

    render_size_scope size{1280, 720};
    std::unique_ptr<gui_screen> screen;
    static inline std::unique_ptr<temp_folder> folder;
    static inline int pack = -1;
};

TEST_F(output_preview_test, shift_f1_to_f8_choose_modes_and_colour_the_border)
{
    struct key_case {
        int32_t scan;
        uint8_t mode;
        uint32_t border; // at (641, 100); mode 7 is dashed, green on even rows
    } cases[] = {
        {0x3C, 7, 0x008000}, {0x3D, 5, 0xC08000}, {0x3E, 6, 0x808080}, {0x3F, 1, 0xC00000},
        {0x40, 2, 0x008000}, {0x41, 3, 0x0000C0}, {0x42, 4, 0xFFFFFF}, {0x3B, 0, 0xFFFFFF},
    };
    for (const key_case &c : cases) {
        SCOPED_TRACE(c.scan);
        screen->set_pixel(641, 100, preview_ground);
        key(c.scan, true);
        EXPECT_EQ(mixer_mode, c.mode);
        EXPECT_EQ(preview_modebar_item.head.selected, c.scan - 0x3B);
        frames();
        EXPECT_EQ(at(641, 100), c.border);
        EXPECT_EQ(at(320, 482), c.mode == 7 ? 0xC00000u : c.border); // the bottom line
    }
}

TEST_F(output_preview_test, the_same_key_again_or_without_shift_changes_nothing)
{
    key(0x3D, true); // Shift+F3
    frames();
    EXPECT_EQ(mixer_mode, 5);
    EXPECT_EQ(at(642, 10), 0xC08000u);
    screen->set_pixel(642, 10, preview_ground);
    key(0x3D, true);
    frames();
    EXPECT_EQ(at(642, 10), preview_ground); // not drawn again
    key(0x3E, false);                // F4 alone
    key(0x58, false);                // F12 alone
    frames();
    EXPECT_EQ(mixer_mode, 5);
    EXPECT_EQ(preview_key_toggle, 0);
}

TEST_F(output_preview_test, mode_bar_click_chooses_its_mode_and_shows_it_selected)
{
    EXPECT_EQ(at(3 + 1, 483), white); // FINAL selected at the start
    gui_route_mouse(3 + 490, 483 + 4, 1, 1);
    gui_route_mouse(3 + 490, 483 + 4, 0, 0);
    EXPECT_EQ(mixer_mode, 8);
    frames();
    EXPECT_EQ(at(3 + 481, 483), 0xFFA800u);
    EXPECT_EQ(at(3 + 1, 483), dark);
    EXPECT_EQ(at(641, 100), 0xFFA800u);
}

TEST_F(output_preview_test, mode_none_draws_the_border_dashed_in_four_colours)
{
    key(0x3C, true); // Shift+F2: mode 7
    frames();
    struct dash {
        int32_t x, y;
        uint32_t colour;
    } dashes[] = {
        {641, 0, 0x008000}, {641, 1, 0xC00000}, {641, 480, 0x008000}, {642, 0, 0x0000C0}, {642, 1, 0xFFFFFF},
        {0, 481, 0x008000}, {1, 481, 0x0000C0}, {0, 482, 0xC00000},   {1, 482, 0xFFFFFF}, {642, 482, 0xC00000},
    };
    for (const dash &d : dashes)
        EXPECT_EQ(at(d.x, d.y), d.colour) << d.x << "," << d.y;
}

TEST_F(output_preview_test, the_strip_is_drawn_only_by_a_border_drawing_without_a_pending_change)
{
    EXPECT_EQ(at(560, 490), dark); // drawn at open
    for (int32_t x = 0; x < 640; ++x)
        screen->set_pixel(x, 490, preview_ground);
    key(0x3F, true); // Shift+F5
    frames(1);
    EXPECT_EQ(at(560, 490), preview_ground);
    EXPECT_EQ(at(641, 100), 0xC00000u);
    frames(1);
    EXPECT_EQ(at(560, 490), dark);
}

TEST_F(output_preview_test, single_marker_at_1280_x_720)
{
    gui_state.mouse_area = 1;
    mixer_mode = 1; // deck 0: layer 3
    mouse_layers[3] = {640, 360, 0, 0, 0, 0};
    frames(3); // the watcher arms the markers, the next pass draws them
    // The marker's cell lies at (s + 315, 235): its centre at (320, 240).
    EXPECT_EQ(at(320, 240), white);
    EXPECT_EQ(at(320, 236), marker_colour[3]);
    EXPECT_EQ(at(320, 238), preview_ground); // black in the sheet: transparent
    EXPECT_EQ(preview_geometry_get().height, 360);
    EXPECT_EQ(preview_geometry_get().top, 60);
}

TEST_F(output_preview_test, mode_none_shows_six_half_size_markers)
{
    gui_state.mouse_area = 1;
    key(0x3C, true);
    for (mouse_layer &l : mouse_layers)
        l = {640, 360, 0, 0, 0, 0};
    frames(3);
    // Centres at (ox + 160, oy + 120); layers 0..2 share (480, 360), layer 2 drawn last.
    const struct {
        int32_t x, y, layer;
    } centres[] = {{160, 120, 4}, {480, 120, 5}, {160, 360, 3}, {480, 360, 2}};
    for (const auto &c : centres) {
        EXPECT_EQ(at(c.x, c.y), white) << c.layer;
        EXPECT_EQ(at(c.x, c.y - 4), marker_colour[c.layer]) << c.layer;
    }
}

TEST_F(output_preview_test, deck_markers_stack_in_the_left_strip_while_all_decks_render)
{
    gui_state.mouse_area = 2;
    gui_state.mouse_slot = 13;
    for (mouse_layer &l : mouse_layers)
        l = {640, 360, 0, 0, 0, 0};
    frames(3);
    EXPECT_EQ(at(80, 420), preview_ground); // not while the decks do not all render
    engine_settings.frame_loop = 1;
    frames(3);
    for (int32_t i = 3; i <= 6; ++i) {
        const int32_t cy = 420 - 120 * (i - 3);
        EXPECT_EQ(at(80, cy), white) << i;
        EXPECT_EQ(at(80, cy - 4), marker_colour[i]) << i;
    }
    EXPECT_EQ(at(320, 240), preview_ground); // mode 0's layer is not this preview's: no marker there
}

TEST_F(output_preview_test, markers_stay_inside_a_gui_smaller_than_the_preview)
{
    start(320, 240);
    gui_state.mouse_area = 1;
    key(0x3C, true);
    const mouse_layer places[6] = {{1279, 719, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}, {1279, 0, 0, 0, 0, 0},
                                   {0, 719, 0, 0, 0, 0},   {0, 0, 0, 0, 0, 0}, {1279, 719, 0, 0, 0, 0}};
    std::copy(places, places + 6, mouse_layers);
    frames(3);
    EXPECT_EQ(at(0, 30), white); // layer 4 at (0, 0): centre (0, 30)
    // Only layer 4's marker falls inside the surface; the others lie right of or below it.
    for (int32_t y = 0; y < 240; ++y)
        for (int32_t x = 0; x < 320; ++x)
            if (x > 5 || y < 25 || y > 35) {
                ASSERT_EQ(at(x, y), preview_ground) << x << "," << y;
            }
    EXPECT_EQ(gui_state.clip_x1, 319);
    EXPECT_EQ(gui_state.clip_y1, 239);
}

TEST_F(output_preview_test, geometry_of_a_render_size_below_640_x_480)
{
    render_size_scope small(320, 240);
    preview_geometry_reset();
    gui_state.mouse_area = 1;
    mixer_mode = 1;
    mouse_layers[3] = {160, 120, 0, 0, 0, 0};
    frames(3);
    EXPECT_EQ(preview_geometry_get().height, 480);
    EXPECT_EQ(preview_geometry_get().top, 0);
    EXPECT_EQ(at(320, 240), white); // (160 x 640 / 320 - 5, 480 x 120 / 240 - 5) + 5
}

TEST_F(output_preview_test, input_over_the_preview_arms_the_markers_unless_an_overlay_is_shown)
{
    preview_markers_item.pixel_redraws = 0;
    menu_shown = 1;
    gui_route_mouse(300, 200, 1, 1);
    EXPECT_EQ(preview_markers_item.pixel_redraws, 0);
    EXPECT_EQ(gui_state.capture_active, 0);
    gui_route_mouse(300, 200, 0, 0);
    menu_shown = 0;
    gui_route_mouse(300, 200, 1, 1);
    EXPECT_EQ(preview_markers_item.pixel_redraws, gui_state.redraw_count);
    EXPECT_EQ(gui_state.capture_active, 1);
    gui_route_mouse(300, 200, 0, 0);
    EXPECT_EQ(gui_state.capture_active, 0);
}

TEST_F(output_preview_test, the_watcher_keeps_the_markers_armed_while_the_mouse_is_over_a_preview)
{
    frames();
    EXPECT_EQ(preview_markers_item.pixel_redraws, 0);
    gui_state.mouse_area = 2;
    frames(1);
    EXPECT_EQ(preview_markers_item.pixel_redraws, gui_state.redraw_count);
}

TEST_F(output_preview_test, two_shift_f12_presses_ask_for_one_rebuild)
{
    gui_state.full_redraw_countdown = 0;
    key(0x58, true);
    EXPECT_EQ(preview_key_toggle, 1);
    EXPECT_EQ(gui_state.full_redraw_countdown, 0);
    key(0x58, true);
    EXPECT_EQ(preview_key_toggle, 0);
    EXPECT_EQ(gui_state.full_redraw_countdown, gui_state.redraw_count);
    gui_state.full_redraw_countdown = 0;
}

} // namespace
