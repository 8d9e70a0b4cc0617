// The toolbar: the frame-rate text and graph against values worked out by hand, the buttons'
// clicks, pictures and animations, the window buttons, the quit prompt through its phases,
// and the whole bar's cells and pixels against a dump and a golden picture.
//
// The bar is built once for the program; the tests share one screen (1024 x 64, the bar at
// column 81: pixels 648..1023, rows 0..39) and the icons that gen_gui_icons makes.
#include "core/config.h"
#include "core/engine_settings.h"
#include "core/shell.h"
#include "gfx/picture_load.h"
#include "gui/toolbar/toolbar.h"
#include "gui/windows/overlay_windows.h"
#include "mixer/mixer.h"
#include "platform/platform.h"
#include "records/records.h"
#include "tests/support/gui_golden.h"
#include "tests/support/gui_screen.h"
#include "tests/support/pack_fixture.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int32_t bar_x = 648; // column 81
const std::vector<std::string> icons = {"ico_fps25_on",  "ico_fps25_off", "ico_rec_on", "ico_rec_off",
                                        "ico_snap",      "ico_preset",    "ico_off",    "ico_monoscope",
                                        "ico_setup",     "ico_structure", "ico_kormel", "ico_lock"};

float rate = 0.0f; // the engine's measured rate, as the toolbar reads it
int screenshots = 0, snapshots = 0;

uint32_t px(const picture &p, int32_t x, int32_t y)
{
    return reinterpret_cast<const uint32_t *>(p.pixels)[y * p.width + x];
}

class toolbar_test : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        folder = std::make_unique<temp_folder>();
        screen = std::make_unique<gui_screen>(1024, 64);
        font = gui_real_font();
        ASSERT_EQ(gui_icons_pack_open(icons), 0);
        gui_links.fps_measured = &rate;
        records_links.screenshot_request = [] { ++screenshots; };
        records_links.state_snap_request = [] { ++snapshots; };
        toolbar_build();
    }
    static void TearDownTestSuite()
    {
        gui_links.fps_measured = nullptr;
        records_links.screenshot_request = nullptr;
        records_links.state_snap_request = nullptr;
        close_pack();
        screen.reset();
        folder.reset();
    }
    void SetUp() override
    {
        if (font.size() == 2048)
            grid_font_set(font.data());
        rate = 25.0f;
        engine_settings.fps25 = 0;
        engine_settings.saveavi_state = 0;
        engine_settings.saveavi_frame = 0;
        shell_state.run_state = 0;
        monoscope_on = 0;
        gui_snap_icon_flash = gui_state_icon_flash = 0;
        screenshots = snapshots = 0;
        gui_screen::now_ms = 0;
    }
    void frame() { gui_render_frame(screen->surface.data(), 0, screen->width * 4); }
    void frames(int n)
    {
        for (int i = 0; i < n; ++i)
            frame();
    }
    void click(int32_t x, int32_t y) { gui_route_mouse(bar_x + x, y, 1, 1); }

    // An icon as the program loads it.
    static picture icon(const char *name)
    {
        picture p{};
        EXPECT_EQ(picture_load((std::string("wendarolith\\gui\\") + name).c_str(), &p, -1, -1), 0) << name;
        return p;
    }

    static inline std::unique_ptr<temp_folder> folder;
    static inline std::unique_ptr<gui_screen> screen;
    static inline std::vector<uint8_t> font;
};

TEST(gui_print_fps, five_characters_with_leading_zeros)
{
    struct fps_case {
        float rate;
        const char *text;
    };
    const fps_case cases[] = {
        {22.5f, "0|22.5"}, {7.0f, "00|7.0"}, {1500.0f, "|999.0"}, {999.96f, "|999.0"},
        {100.0f, "|100.0"}, {0.0f, "00|0.0"}, {9.96f, "0|10.0"},  {-3.0f, "0|-3.0"},
    };
    for (const fps_case &c : cases) {
        char text[32];
        EXPECT_EQ(gui_print_fps(text, sizeof text, "%s|%s", c.rate), static_cast<int>(std::strlen(c.text)));
        EXPECT_STREQ(text, c.text) << c.rate;
    }
    // A short buffer takes what fits.
    char small[4];
    gui_print_fps(small, sizeof small, "%s|%s", 22.5f);
    EXPECT_STREQ(small, "0|2");
}

// The graph's new column (column 79) from the top row down, after one update at the rate:
// rows of the rate's colour at the bottom, one row of its shade above them, grey (every
// byte 64) above that. Colours worked out from the colour table by hand.
TEST_F(toolbar_test, graph_column_by_rate)
{
    struct column_case {
        float rate;
        int32_t grey_rows;       // from the top
        int32_t shade_rows;      // 0 or 1
        uint32_t shade, colour;  // 0xAARRGGBB
        uint32_t text_colour;    // foreground 13 afterwards
    };
    const column_case cases[] = {
        // 25.5: a = 64, between (23, 255, 0) and (0, 255, 0): R = 23 - 1472 / 127 = 12; shade
        // R (12 - 64) x 64 / 127 + 64 = 38, G 191 x 64 / 127 + 64 = 160, B 64; 26 rows.
        {25.5f, 4, 1, 0xFF26A040u, 0xFF0CFF00u, 0x0CFF00u},
        // 29.5: between (128, 255, 128) and (170, 255, 170): 149, 255, 149; shade 106, 160,
        // 139; 30 rows and the shade in row 0.
        {29.5f, 0, 1, 0xFF6AA08Bu, 0xFF95FF95u, 0x95FF95u},
        // 0: one red row; its shade is (64, 64, 64) at a = 0.
        {0.0f, 29, 1, 0xFF404040u, 0xFFFF0000u, 0xFF0000u},
        // Below 0 counts as 1: two red rows.
        {-3.0f, 28, 1, 0xFF404040u, 0xFFFF0000u, 0xFF0000u},
        // From 30 on the bar fills the column; there is no row above it to shade.
        {30.0f, 0, 0, 0, 0xFFAAFFAAu, 0xAAFFAAu}, // entry 30 exactly: (170, 255, 170)
        // 31.99: a = 126 between (212, 255, 213) and white: 254, 255, 254.
        {31.99f, 0, 0, 0, 0xFFFEFFFEu, 0xFEFFFEu},
        {40.0f, 0, 0, 0, 0xFFFFFFFFu, 0xFFFFFFu},
        {5000.0f, 0, 0, 0, 0xFFFFFFFFu, 0xFFFFFFu},
    };
    picture_item item{};
    for (const column_case &c : cases) {
        rate = c.rate;
        toolbar_fps_graph_update(&item);
        EXPECT_EQ(item.redraws_left, gui_state.redraw_count);
        const uint32_t colour = c.colour;
        for (int32_t y = 0; y < 31; ++y) {
            const uint32_t want = y < c.grey_rows                      ? 0x40404040u
                                  : y < c.grey_rows + c.shade_rows ? c.shade
                                                                     : colour;
            EXPECT_EQ(px(toolbar_fps_graph, 79, y), want) << "rate " << c.rate << " row " << y;
        }
        EXPECT_EQ(gui_fg_colours[13], c.text_colour) << c.rate;
    }
    // Each update moves the columns one place to the left.
    EXPECT_EQ(px(toolbar_fps_graph, 78, 30), 0xFFFFFFFFu); // 40
    EXPECT_EQ(px(toolbar_fps_graph, 72, 30), 0xFF0CFF00u); // 25.5, seven updates ago
    EXPECT_EQ(px(toolbar_fps_graph, 72, 4), 0xFF26A040u);
}

TEST_F(toolbar_test, fixed_rate_and_record_buttons)
{
    picture on = icon("ico_fps25_on.tga"), off = icon("ico_fps25_off.tga");
    picture rec_on = icon("ico_rec_on.tga"), rec_off = icon("ico_rec_off.tga");
    frames(2);
    EXPECT_EQ(px(toolbar_fixed_button, 8, 8), px(off, 8, 8));
    EXPECT_EQ(px(toolbar_record_button, 8, 8), px(rec_on, 8, 8)); // the start button while idle

    rate = 48.0f;
    click(11 * 8 + 15, 15);
    EXPECT_EQ(engine_settings.fps25, 1);
    EXPECT_EQ(rate, 25.0f); // shown until the next measurement
    frame();
    EXPECT_EQ(px(toolbar_fixed_button, 8, 8), px(on, 8, 8));
    EXPECT_EQ(screen->pixel(bar_x + 88 + 8, 8), px(on, 8, 8));
    rate = 48.0f;
    click(11 * 8, 0);
    EXPECT_EQ(engine_settings.fps25, 0);
    EXPECT_EQ(rate, 48.0f);
    click(11 * 8 + 16, 0); // beside it
    EXPECT_EQ(engine_settings.fps25, 0);

    struct record_step {
        uint8_t state_before;
        uint8_t state_after;
    };
    const record_step steps[] = {{0, 1}, {1, 2}, {2, 2}};
    engine_settings.saveavi_frame = 99;
    for (const record_step &s : steps) {
        engine_settings.saveavi_state = s.state_before;
        click(21 * 8 + 3, 3);
        EXPECT_EQ(engine_settings.saveavi_state, s.state_after) << int(s.state_before);
    }
    EXPECT_EQ(engine_settings.saveavi_frame, 0);
    engine_settings.saveavi_frame = 42;
    frames(2);
    EXPECT_EQ(gui_row_text(101, 2, 4), "0042");
    EXPECT_EQ(px(toolbar_record_button, 8, 8), px(rec_off, 8, 8));
    engine_settings.saveavi_state = 0; // the engine stopped
    frames(2);
    EXPECT_EQ(gui_row_text(101, 2, 4), "");
    EXPECT_EQ(px(toolbar_record_button, 8, 8), px(rec_on, 8, 8));

    // The monoscope switch.
    click(14 * 8 + 31, 23);
    EXPECT_EQ(monoscope_on, 1);
    click(14 * 8, 0);
    EXPECT_EQ(monoscope_on, 0);
    for (picture *p : {&on, &off, &rec_on, &rec_off})
        picture_free(p);
}

// A press lets the icon's upper part (rows 0..10) drop out row by row: frame k of the
// animation shows it from row k + 1 on, cut at row 14 from frame 3 on; rows 13..15 (the
// tray) stay; frame 14 shows the tray alone and frame 15 the icon at rest.
TEST_F(toolbar_test, screenshot_and_snapshot_animations)
{
    struct anim {
        const char *icon;
        picture *button;
        int32_t x; // item pixel column
        uint8_t *flag;
        int *requests;
    };
    const anim anims[] = {{"ico_snap.tga", &toolbar_shot_button, 25 * 8, &gui_snap_icon_flash, &screenshots},
                          {"ico_preset.tga", &toolbar_snapshot_button, 29 * 8, &gui_state_icon_flash, &snapshots}};
    for (const anim &a : anims) {
        picture ico = icon(a.icon);
        // Row y of the button shows icon row source(k, y), or nothing (-1).
        auto source = [](int32_t k, int32_t y) -> int32_t {
            if (k == 0 || k == 15)
                return y <= 10 || y >= 13 ? y : -1;
            if (k <= 2 && y >= k + 1 && y <= k + 11)
                return y - (k + 1);
            if (k >= 3 && k <= 13 && y >= k + 1 && y <= 14)
                return y - (k + 1);
            return y >= 13 ? y : -1;
        };
        auto check = [&](int32_t k) {
            for (int32_t y = 0; y < 16; ++y)
                for (int32_t x = 0; x < 17; ++x) {
                    const int32_t s = source(k, y);
                    const uint32_t want = s < 0 || x == 0 || x == 16 ? 0u : px(ico, x, s);
                    ASSERT_EQ(px(*a.button, x, y), want) << a.icon << " step " << k << " at " << x << "," << y;
                }
        };
        check(0);
        click(a.x + 16, 15);
        EXPECT_EQ(*a.requests, 1) << a.icon;
        for (int32_t k = 1; k <= 15; ++k) {
            frame();
            check(k);
        }
        frames(3);
        check(0); // at rest
        // Whoever sets the flag starts it: the engine for the screenshot key.
        *a.flag = 1;
        frame();
        check(1);
        frames(16);
        check(0);
        picture_free(&ico);
    }
}

TEST_F(toolbar_test, window_buttons_keep_one_window_shown)
{
    struct press {
        int32_t x;        // pixel in the bar
        uint8_t menu, structure, about;
    };
    const press presses[] = {
        {34 * 8 + 16, 1, 0, 0}, // MENU
        {41 * 8, 0, 0, 1},      // ABOUT closes MENU
        {41 * 8 + 16, 0, 0, 0}, // ABOUT again closes it
        {37 * 8 + 20, 0, 1, 0}, // STRUCTURE
        {34 * 8, 1, 0, 0},      // MENU closes STRUCTURE
        {34 * 8 + 17, 1, 0, 0}, // beside the MENU button: nothing
        {34 * 8, 0, 0, 0},
    };
    for (const press &p : presses) {
        click(p.x, 15);
        EXPECT_EQ(menu_shown, p.menu) << p.x;
        EXPECT_EQ(structure_shown, p.structure) << p.x;
        EXPECT_EQ(about_shown, p.about) << p.x;
        EXPECT_EQ(menu_panel.shown, p.menu);
        EXPECT_EQ(structure_panel.shown, p.structure);
        EXPECT_EQ(about_panel.shown, p.about);
    }
}

TEST_F(toolbar_test, quit_prompt)
{
    picture off = icon("ico_off.tga");
    const int32_t quit_x = 44 * 8;
    // A pixel of the power sign, and the quit button's green there against a factor of 160.
    int32_t gx = 0, gy = 0;
    for (int32_t y = 0; y < 17 && !gx; ++y)
        for (int32_t x = 0; x < 24; ++x)
            if (((px(off, x, y) >> 8) & 0xFF) > 200) {
                gx = x;
                gy = y;
                break;
            }
    ASSERT_NE(gx, 0);
    const uint32_t full = (px(off, gx, gy) >> 8) & 0xFF;
    auto green = [&] { return (px(toolbar_quit_button, gx, gy) >> 8) & 0xFF; };

    // Without "fastquit" the first click asks.
    click(quit_x + 23, 16);
    ASSERT_EQ(shell_state.run_state.load(), 1);
    struct phase {
        int32_t t;         // ms since the prompt started
        const char *text;  // at column 125, row 3
        uint32_t factor;   // green factor of 160
    };
    const phase phases[] = {
        // e = (t mod 2800) / 2; factor (111840 - 160 e) / 699 up to e = 699, then
        // (160 e - 112000) / 699; texts by e / 100 in the first 5.6 s, then Y, Y/, Y/N.
        {0, "  Y", 160},    {250, " Y/", 131},  {500, "Y/N", 102},  {1398, "Y  ", 0},
        {1500, " / ", 11},  {2000, "Y/N", 68},   {2700, "   ", 148}, {4000, "Y  ", 22},
        {5599, "   ", 160}, {5700, "Y  ", 148},  {5800, "Y/ ", 137}, {6000, "Y/N", 114},
        {8300, "   ", 148}, {8400, "Y  ", 160},
    };
    for (const phase &p : phases) {
        gui_screen::now_ms = 1000 + p.t;
        frame(); // the prompt starts at 1000
        EXPECT_EQ(gui_row_text(125, 3, 3), std::string(p.text).erase(std::string(p.text).find_last_not_of(' ') + 1))
            << p.t;
        EXPECT_EQ(green(), full * p.factor / 160) << p.t;
    }
    // "No": the prompt ends, its cells are blanked and the green comes back in 7 frames
    // from the last factor.
    gui_screen::now_ms = 1000 + 1398;
    frame();
    ASSERT_EQ(green(), 0u);
    click(quit_x + 16, 24);
    EXPECT_EQ(shell_state.run_state.load(), 0);
    frame(); // the prompt is still drawn in this frame, then ended
    EXPECT_EQ(gui_row_text(125, 3, 3), "");
    for (uint32_t d = 1; d <= 7; ++d) {
        frame();
        EXPECT_EQ(green(), full * (160 * d / 7) / 160) << d;
    }
    frames(2);
    EXPECT_EQ(green(), full);

    // "Yes" quits.
    click(quit_x, 0);
    ASSERT_EQ(shell_state.run_state.load(), 1);
    frame();
    click(quit_x + 7, 31);
    EXPECT_EQ(shell_state.run_state.load(), 2);
    shell_state.run_state = 0;
    frames(10);

    // With "fastquit" one click quits.
    config_add_line("fastquit");
    click(quit_x + 12, 8);
    EXPECT_EQ(shell_state.run_state.load(), 2);
    config_table.count--; // the line added above is the last row
    shell_state.run_state = 0;
    frames(10);
    picture_free(&off);
}

// The whole bar after a few frames at 25.5 fps while recording frame 42 at 12:34:56.
TEST_F(toolbar_test, bar_against_its_dump_and_golden_picture)
{
    const sys_local_time noon = {2026, 12, 13, 12, 34, 56};
    sys_fix_local_time(&noon);
    // Opened afresh on an empty grid, as the run-mode screen opens it.
    grid_clear(0, 0, 128, 8);
    panel_open(&toolbar_panel);
    engine_settings.saveavi_state = 1;
    engine_settings.saveavi_frame = 42;
    for (int i = 0; i < 80; ++i) { // the graph: a ramp from 0 to 39.5 fps
        rate = 0.5f * i;
        frame();
    }
    rate = 25.5f;
    frames(2);
    sys_fix_local_time(nullptr);

    const std::string fps_attrs = "05" + gui_repeat("0d", 4) + "0000020202";
    EXPECT_EQ(gui_row_text(81, 4, 20), "025.5~169~~170~FPS  12:34:56");
    EXPECT_EQ(gui_row_attrs(81, 4, 10), fps_attrs);
    EXPECT_EQ(gui_cells_dump(81, 0, 47, 5),
              "2: " + gui_blanks(20) + "0042|" + gui_empties(20) + gui_repeat("00", 4) + gui_empties(23) + "\n" +
                  "4: 025.5~169~~170~FPS  12:34:56|" + fps_attrs + gui_empties(2) + gui_repeat("00", 8) +
                  gui_empties(27) + "\n");
    gui_golden_check(*screen, "toolbar.tga", bar_x, 0, 376, 40);
    engine_settings.saveavi_state = 0;
}

} // namespace
