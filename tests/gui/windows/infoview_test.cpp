// The info view: its shade and bin tables, the five pages against pictures drawn from the
// texts and places they must show, when each page is drawn again, the log's wheel, and the
// window against a golden picture.
//
// The view is built once for the program; the tests share one screen (640 x 768, the window
// at (488, 712)) and each starts on a page of its own.
#include "core/engine_settings.h"
#include "core/frames.h"
#include "core/input.h"
#include "core/log.h"
#include "core/shell.h"
#include "gfx/text.h"
#include "gui/windows/infoview.h"
#include "records/records.h"
#include "tests/support/gui_golden.h"
#include "tests/support/gui_screen.h"
#include "tests/support/pack_fixture.h"
#include "tests/support/render_size_scope.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int32_t window_x = 488, window_y = 712; // column 61, row 89
constexpr int32_t area_x = window_x + 2, area_y = window_y + 12;
constexpr uint32_t marker = 0x123456;

// The area as the page must show it: the texts at their places, grey 200, in font 0.
struct text_at {
    int32_t x, y;
    std::string text;
};
std::vector<uint8_t> expected_area(const std::vector<text_at> &texts)
{
    picture p{};
    img_alloc_grey(&p, 152, 35);
    for (const text_at &t : texts)
        text_printf_image(&p, 200, t.x, t.y, 0, "%s", t.text.c_str());
    std::vector<uint8_t> bytes(p.pixels, p.pixels + 152 * 35);
    picture_free(&p);
    return bytes;
}
std::vector<uint8_t> shown_area()
{
    return std::vector<uint8_t>(infoview_text_picture.pixels, infoview_text_picture.pixels + 152 * 35);
}

class infoview_test : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        folder = std::make_unique<temp_folder>();
        screen = std::make_unique<gui_screen>(640, 768);
        font = gui_real_font();
        ASSERT_EQ(gui_icons_pack_open({"winfoview_sel"}), 0);
        infoview_build();
        // Another suite of this program may have built it under an earlier screen.
        bool listed = false;
        for (panel_node *n = gui_state.active_panels; n; n = n->next)
            listed |= n->p == &infoview_panel;
        if (!listed) {
            panel_register(&infoview_panel);
            panel_open(&infoview_panel);
        }
    }
    static void TearDownTestSuite()
    {
        close_pack();
        screen.reset();
        folder.reset();
    }
    void SetUp() override
    {
        if (font.size() == 2048)
            grid_font_set(font.data());
        events_clear();
        event_list.recording_on = 1;
        engine_settings.norecord = 0;
        midi_in_active = 0;
        midi_monitor_lines = {};
        infoview_log_scroll = 0;
        gui_screen::now_ms = 5000;
    }

    // Selects the page by a click on its tab and lets the window settle.
    void page(int32_t n)
    {
        static const int32_t tab_x[5] = {10, 50, 90, 118, 140};
        if (infoview_page != n)
            gui_route_mouse(window_x + tab_x[n], window_y + 6, 1, 1);
        ASSERT_EQ(infoview_page, n);
        settle();
    }
    void frame()
    {
        infoview_events_copy(gui_screen::now_ms);
        gui_render_frame(screen->surface.data(), 0, screen->width * 4);
    }
    void settle()
    {
        for (int i = 0; i < 4; ++i)
            frame();
    }
    // Whether the next frame draws the page: a marker in its area is painted over.
    bool page_drawn_by_next_frame()
    {
        screen->set_pixel(area_x + 100, area_y + 30, marker);
        frame();
        return screen->pixel(area_x + 100, area_y + 30) != marker;
    }

    static inline std::unique_ptr<temp_folder> folder;
    static inline std::unique_ptr<gui_screen> screen;
    static inline std::vector<uint8_t> font;
};

TEST_F(infoview_test, shade_and_bin_tables)
{
    struct shade {
        int32_t row, height;
        uint8_t value;
    };
    // r = 33 - row: short bars 255 (k - r) / (k + 1); the top 16 rows of a tall bar 14, 30,
    // ..., 254; 255 below them; 0 above the bar.
    const shade shades[] = {
        {33, 0, 0},   {33, 5, 212}, {28, 5, 0},   {27, 5, 0},    {33, 15, 239}, {18, 15, 0},
        {33, 16, 255}, {32, 16, 254}, {17, 16, 14}, {16, 16, 0},  {16, 33, 255}, {15, 33, 254},
        {0, 33, 14},  {1, 33, 30},  {30, 4, 51},
    };
    for (const shade &s : shades)
        EXPECT_EQ(infoview_bar_shades[s.row][s.height], s.value) << "row " << s.row << " height " << s.height;
    const int32_t bins[][2] = {{0, 0}, {1, 1}, {73, 126}, {146, 253}, {147, 255}};
    for (const auto &b : bins)
        EXPECT_EQ(infoview_bin_of_column[b[0]], b[1]) << "column " << b[0];
}

TEST_F(infoview_test, redrawn_when_their_source_changes)
{
    page(0); // the histogram follows the output every frame
    EXPECT_TRUE(page_drawn_by_next_frame());
    EXPECT_TRUE(page_drawn_by_next_frame());

    page(1); // black, drawn on the page change only
    EXPECT_FALSE(page_drawn_by_next_frame());

    page(2);
    EXPECT_FALSE(page_drawn_by_next_frame());
    event_insert(1000, "source", "up,plasma", 1);
    EXPECT_TRUE(page_drawn_by_next_frame());
    settle();
    EXPECT_FALSE(page_drawn_by_next_frame());

    page(3);
    EXPECT_FALSE(page_drawn_by_next_frame());
    log_printf("a line");
    EXPECT_TRUE(page_drawn_by_next_frame());
    settle();
    EXPECT_FALSE(page_drawn_by_next_frame());

    page(4);
    EXPECT_FALSE(page_drawn_by_next_frame());

    // A click on the tab already selected does nothing.
    gui_route_mouse(window_x + 140, window_y + 6, 1, 1);
    EXPECT_FALSE(page_drawn_by_next_frame());
}

TEST_F(infoview_test, past_events_newest_at_the_bottom)
{
    struct event {
        int32_t time;
        const char *name, *value;
    };
    struct events_case {
        const char *what;
        std::vector<event> events;
        std::vector<text_at> shown;
    };
    const std::vector<events_case> cases = {
        {"empty", {}, {}},
        {"later than the clock left out",
         {{1000, "fader", "1,2"}, {2000, "blur", nullptr}, {3000, "mixer", "xfade,40"}, {9000, "late", "x"}},
         {{0, 28, "00:00:03.000,mixer,xfade,40\r\n"},
          {0, 21, "00:00:02.000,blur\r\n"},
          {0, 14, "00:00:01.000,fader,1,2\r\n"}}},
        {"five newest of seven",
         {{100, "e1", "1"}, {200, "e2", "2"}, {300, "e3", "3"}, {400, "e4", "4"}, {500, "e5", "5"},
          {600, "e6", "6"}, {700, "e7", "7"}},
         {{0, 28, "00:00:00.700,e7,7\r\n"},
          {0, 21, "00:00:00.600,e6,6\r\n"},
          {0, 14, "00:00:00.500,e5,5\r\n"},
          {0, 7, "00:00:00.400,e4,4\r\n"},
          {0, 0, "00:00:00.300,e3,3\r\n"}}},
    };
    page(2);
    for (const events_case &c : cases) {
        events_clear();
        for (const event &e : c.events)
            event_insert(e.time, e.name, e.value, 1);
        infoview_page_select(2); // asks for a fresh copy
        settle();
        EXPECT_EQ(shown_area(), expected_area(c.shown)) << c.what;
    }

    // With recording disabled the page says so, whatever the list holds.
    engine_settings.norecord = 1;
    infoview_page_select(2);
    settle();
    EXPECT_EQ(shown_area(), expected_area({{40, 20, "RECORD DISABLED"}}));
}

TEST_F(infoview_test, log_lines_and_their_wheel)
{
    for (int i = 0; i < 8; ++i)
        log_printf("line %d", i);
    page(3);
    // The log keeps the title texts of its calls; the page shows them newest at the bottom.
    auto expected_from = [](int32_t back) {
        std::vector<text_at> texts;
        sys_lock_guard guard(log_lock());
        for (int32_t i = 0; i < 5; ++i)
            if (const char *t = log_list_text(back + i))
                texts.push_back({0, 28 - 7 * i, std::string(t, strnlen(t, 4))});
        return expected_area(texts);
    };
    EXPECT_EQ(shown_area(), expected_from(0));

    struct wheel_case {
        int32_t wheel;
        uint8_t ctrl;
        int32_t scroll;
    };
    const wheel_case steps[] = {{2, 0, 2}, {1, 1, 7}, {-1, 0, 6}, {-20, 0, 0}, {-1, 0, 0}};
    for (const wheel_case &w : steps) {
        input_state.input_lctrl = w.ctrl;
        gui_route_mouse(window_x + 60, window_y + 30, 0, 0, w.wheel);
        input_state.input_lctrl = 0;
        EXPECT_EQ(infoview_log_scroll, w.scroll) << "wheel " << w.wheel;
        settle();
        EXPECT_EQ(shown_area(), expected_from(w.scroll)) << "wheel " << w.wheel;
    }

    // Scrolled past the oldest line: black.
    infoview_log_scroll = log_list_count();
    infoview_watch(4);
    gui_event.wheel = 0;
    settle();
    EXPECT_EQ(shown_area(), expected_area({}));

    // Other pages leave the scroll alone.
    infoview_log_scroll = 3;
    page(1);
    gui_route_mouse(window_x + 60, window_y + 30, 0, 0, 2);
    EXPECT_EQ(infoview_log_scroll, 3);
}

TEST_F(infoview_test, midi_monitor_page)
{
    page(4);
    EXPECT_EQ(shown_area(), expected_area({{40, 20, "NO MIDI PRESENT"}}));

    midi_in_active = 1;
    std::strcpy(midi_monitor_lines.lines[0], "b0 - 10");
    std::strcpy(midi_monitor_lines.lines[1], "b0 - 11");
    std::strcpy(midi_monitor_lines.lines[2], "b1 - 7f");
    midi_monitor_lines.count = 3;
    settle();
    EXPECT_EQ(shown_area(), expected_area({{0, 28, "b1 - 7f"}, {0, 21, "b0 - 11"}, {0, 14, "b0 - 10"}}));
}

TEST_F(infoview_test, outline_in_the_page_colour)
{
    const uint32_t colours[5] = {0xE2D008, 0x658A00, 0xD87A00, 0x088DE2, 0xB61769};
    for (int32_t p = 0; p < 5; ++p) {
        page(p);
        EXPECT_EQ(screen->pixel(window_x, window_y + 30) & 0xFFFFFF, colours[p]) << p;       // left edge
        EXPECT_EQ(screen->pixel(window_x + 80, window_y + 47) & 0xFFFFFF, colours[p]) << p;  // bottom edge
        EXPECT_EQ(screen->pixel(window_x + 151, window_y + 20) & 0xFFFFFF, colours[p]) << p; // right edge
    }
}

// Page 0 of a 320 x 240 frame whose left half is (R, G, B) = (40, 120, 200) and right half
// (200, 40, 120). Sampled every second pixel from (2, 2): 79 x 119 samples on the left, 80 x
// 119 on the right. Normalised to 33, each bin below a used value becomes
// 33 x (count / 2) / 9520 = 16, the used bins themselves 16 as well, all others 0. Columns
// 23, 69 and 115 show bins 39, 119 and 199: bars of height 16, shaded 255 at the bottom row,
// 254 above it, ..., 14 at row 17 and 0 from row 16 up.
TEST_F(infoview_test, histogram_window_against_its_golden_picture)
{
    render_size_scope size(320, 240);
    std::vector<uint32_t> frame(320 * 240);
    for (int32_t y = 0; y < 240; ++y)
        for (int32_t x = 0; x < 320; ++x)
            frame[y * 320 + x] = x < 160 ? 0xFF2878C8u : 0xFFC82878u;
    uint32_t *saved = output_frame;
    output_frame = frame.data();
    page(0);
    output_frame = saved;

    struct probe {
        int32_t column, row;
        uint32_t rgb;
    };
    const probe probes[] = {
        {23, 33, 0xFFFF00}, {23, 32, 0xFEFE00}, {23, 17, 0x0E0E00}, {23, 16, 0},  // red, green
        {69, 33, 0x00FFFF}, {69, 17, 0x000E0E}, {69, 0, 0},                        // green, blue
        {115, 33, 0xFF00FF}, {115, 18, 0x1E001E},                                  // red, blue
        {10, 33, 0},        {116, 33, 0},       {147, 33, 0},
    };
    for (const probe &p : probes)
        EXPECT_EQ(screen->pixel(area_x + p.column, area_y + p.row) & 0xFFFFFF, p.rgb)
            << "column " << p.column << " row " << p.row;

    // The window's text cells stay empty: it draws pixels only.
    EXPECT_EQ(gui_cells_dump(61, 89, 19, 6), "");
    gui_golden_check(*screen, "infoview.tga", window_x, window_y, 152, 48);
}

} // namespace
