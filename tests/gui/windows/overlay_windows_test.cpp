// The MENU, STRUCTURE and ABOUT windows at a render size of 1280 x 720: their cells against
// rows written out from the window tables, MENU's ranges and buttons, the diagram's geometry,
// connectors, focus frames and box texts, ABOUT's texts, and each window against a golden
// picture.
//
// The windows are built once for the program; the tests share one 640 x 480 screen and open
// one window at a time.
#include "core/config.h"
#include "core/decks.h"
#include "core/engine_settings.h"
#include "core/frames.h"
#include "core/input.h"
#include "core/memory.h"
#include "core/mixer_state.h"
#include "core/shell.h"
#include "gfx/text.h"
#include "gui/windows/overlay_windows.h"
#include "mixer/mixer.h"
#include "tests/support/gui_golden.h"
#include "tests/support/gui_screen.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

float average_rate = 22.5f;

class overlay_windows_test : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        saved_size = render_size;
        render_size = {1280, 720};
        screen = std::make_unique<gui_screen>(640, 480);
        font = gui_real_font();
        menu_window_build();
        structure_window_build();
        about_window_build();
    }
    static void TearDownTestSuite()
    {
        screen.reset();
        render_size = saved_size;
    }
    void SetUp() override
    {
        if (font.size() == 2048)
            grid_font_set(font.data());
        grid_clear(0, 0, 80, 60);
        for (panel *p : {&menu_panel, &structure_panel, &about_panel})
            p->shown = 0;
    }
    void TearDown() override { gui_links.fps_average = nullptr; }
    void open(panel *p)
    {
        panel_open(p);
        for (int i = 0; i < 3; ++i)
            gui_render_frame(screen->surface.data(), 0, screen->width * 4);
    }
    static std::string rule(int n) { return gui_repeat("~196~", n); }

    static inline std::unique_ptr<gui_screen> screen;
    static inline std::vector<uint8_t> font;
    static inline frame_size saved_size;
};

// ---- MENU ------------------------------------------------------------------------------------------

TEST_F(overlay_windows_test, menu_cells)
{
    mixer_state_reset();
    engine_settings.fps_nolimit = 0;
    engine_settings.fps_max = 50;
    engine_settings.video_fps = 25;
    engine_settings.output_shift_x = 12;
    engine_settings.output_shift_y = 0;
    engine_settings.scanline_start = 0;
    engine_settings.scanline_end = 719;
    std::strcpy(engine_settings.avi_dir, "avi");
    std::strcpy(engine_settings.snap_dir, "snaps");
    std::strcpy(engine_settings.state_dir, "state");
    mixer_state.scanline_blank = 1;
    mixer_state.scanline_blank_top = 60;
    mixer_state.scanline_blank_bottom = 60;
    open(&menu_panel);

    // Columns 5..74, rows 15..46 hold the filled ground (blanks of attribute 20); the items
    // print over it in the table's order.
    struct row {
        int32_t row;
        std::string text; // from column 5
    };
    const std::vector<row> rows = {
        {16, ""},
        {17, "#20#" + rule(28) + " RUNTIME SETUP " + rule(27)},
        {20, "  0050~169~~170~fps max" + gui_blanks(10) + "fps no limit~166~~160~~161~"},
        {23, "  auto snap~166~~160~~161~" + gui_blanks(11) + "004~169~~170~snap period"},
        {25, "   snap dir~208~snaps" + gui_repeat("~207~", 50) + "~209~"},
        {28, "  0025~169~~170~video fps"},
        {30, "    avi dir~208~avi" + gui_repeat("~207~", 52) + "~209~"},
        {33, "  state dir~208~state" + gui_repeat("~207~", 50) + "~209~"},
        {36, "  stripes~166~~162~~163~" + gui_blanks(13) + "0060~169~~170~top height" + gui_blanks(6) +
                 "0060~169~~170~bottom height"},
        {39, "  0012~169~~170~shift x" + gui_blanks(10) + "0000~169~~170~shift y"},
        {41, "  0000~169~~170~scanline start" + gui_blanks(3) + "0719~169~~170~scanline end"},
        {44, "  ~175~MIXER RESET~134~" + gui_blanks(10) + "~175~RESET ALL~134~" + gui_blanks(11) +
                 "~175~MIDI INIT~134~"},
        {46, ""},
    };
    for (const row &r : rows) {
        std::string want = r.text;
        if (want.rfind("#20#", 0) == 0)
            want = want.substr(4);
        EXPECT_EQ(gui_row_text(5, r.row, 70), want) << "row " << r.row;
    }
    // The ground: blanks of attribute 20 across the 70 columns, nothing outside them.
    EXPECT_EQ(gui_row_attrs(0, 16, 80), gui_empties(5) + gui_repeat("20", 70) + gui_empties(5));
    EXPECT_EQ(gui_cells_dump(0, 47, 80, 13), "");
    EXPECT_EQ(gui_cells_dump(0, 0, 80, 15), "");
    gui_golden_check(*screen, "menu_window.tga", 40, 120, 560, 256);
}

TEST_F(overlay_windows_test, menu_ranges_follow_the_render_size)
{
    open(&menu_panel);
    struct wheel_case {
        int32_t col, row; // the item's cell
        int32_t *value;
        int32_t start, wheel, result;
    };
    const wheel_case cases[] = {
        {7, 20, &engine_settings.fps_max, 97, 5, 99},                // fps max 1..99
        {7, 20, &engine_settings.fps_max, 3, -5, 1},
        {30, 36, &mixer_state.scanline_blank_top, 355, 10, 360},    // half of 720
        {52, 36, &mixer_state.scanline_blank_bottom, 2, -5, 0},
        {7, 39, &engine_settings.output_shift_x, 1275, 10, 1279},   // width - 1
        {30, 39, &engine_settings.output_shift_y, 715, 10, 719},    // height - 1
        {30, 41, &engine_settings.scanline_end, 718, 3, 719},
    };
    for (const wheel_case &c : cases) {
        *c.value = c.start;
        gui_route_mouse(8 * c.col + 4, 8 * c.row + 4, 0, 0, c.wheel);
        EXPECT_EQ(*c.value, c.result) << "cell " << c.col << "," << c.row;
    }
}

TEST_F(overlay_windows_test, menu_buttons)
{
    open(&menu_panel);
    // RESET ALL changes nothing.
    mixer_state.cross_fade = 77;
    monoscope_on = 1;
    const mixer_state_block before = mixer_state;
    gui_route_mouse(8 * 30 + 4, 8 * 44 + 4, 1, 1);
    EXPECT_EQ(std::memcmp(&before, &mixer_state, sizeof before), 0);
    EXPECT_EQ(monoscope_on, 1);

    // MIXER RESET: the mixer's defaults and the key R's switches off.
    typed_line_enabled = 1;
    state_browse_index = 5;
    gui_route_mouse(8 * 7 + 4, 8 * 44 + 4, 1, 1);
    EXPECT_EQ(mixer_state.cross_fade, 0);
    EXPECT_EQ(mixer_state.brightness, 64);
    EXPECT_EQ(monoscope_on, 0);
    EXPECT_EQ(typed_line_enabled, 0);
    EXPECT_EQ(state_browse_index, 0);

    // MIDI INIT closes the inputs.
    midi_in_active = 1;
    gui_route_mouse(8 * 52 + 4, 8 * 44 + 4, 1, 1);
    EXPECT_EQ(midi_in_active, 0);
}

// ---- STRUCTURE ---------------------------------------------------------------------------------------

// The pixels that a text of the box's font covers, drawn as the diagram draws box texts:
// at (x, y) in colour, from (3, 1) of the box.
void expect_box_text(const gui_screen &s, int32_t x, int32_t y, const char *text, uint32_t colour)
{
    picture p{};
    img_alloc_grey(&p, 52, 32);
    text_printf_image(&p, 255, 3, 1, 0, "%s", text);
    int32_t set = 0;
    for (int32_t j = 0; j < 32; ++j)
        for (int32_t i = 0; i < 52; ++i)
            if (p.pixels[j * 52 + i]) {
                ++set;
                EXPECT_EQ(s.pixel(x + i, y + j) & 0xFFFFFF, colour) << text << " at " << i << "," << j;
            }
    EXPECT_GT(set, 0) << text;
    picture_free(&p);
}

TEST_F(overlay_windows_test, structure_diagram_geometry)
{
    for (deck &d : decks)
        d.module = -1;
    std::strcpy(mixer_state.fader_type_name, "cross");
    std::strcpy(mixer_state.fader2_type_name, "cross");
    std::strcpy(mixer_state.fader3_type_name, "cross");
    struct place {
        int32_t kind, x, y;
    };
    struct table_case {
        uint8_t with_fx, last;
        std::vector<place> places;
    };
    // x = 48 + 68 x column; column 0 from y 160 in steps of 48; a mix halfway between its
    // inputs (integer division), a one-input box level with its input.
    const table_case cases[] = {
        {0, 0, {{0, 48, 160}, {3, 48, 304}, {4, 116, 160}, {6, 116, 256}, {8, 184, 184}, {9, 252, 220},
                {10, 320, 262}, {11, 388, 262}, {12, 456, 262}}},
        {1, 0, {{7, 116, 304}, {10, 320, 262}, {11, 388, 262}}},
        {0, 1, {{11, 320, 220}, {10, 388, 262}, {12, 456, 262}}},
        {1, 1, {{7, 116, 304}, {11, 320, 220}, {10, 388, 262}}},
    };
    for (const table_case &c : cases) {
        engine_settings.master_with_fx = c.with_fx;
        engine_settings.master_last = c.last;
        std::fill(screen->surface.begin(), screen->surface.end(), 0u);
        structure_diagram_draw();
        structure_node *table = structure_tables[c.last * 2 + c.with_fx];
        for (const place &p : c.places) {
            const structure_node *n = table;
            while (n->kind != -1 && n->kind != p.kind)
                ++n;
            ASSERT_NE(n->kind, -1) << p.kind;
            EXPECT_EQ(n->x, p.x) << "kind " << p.kind << " fx " << int(c.with_fx) << " last " << int(c.last);
            EXPECT_EQ(n->y, p.y) << "kind " << p.kind << " fx " << int(c.with_fx) << " last " << int(c.last);
        }
    }
    engine_settings.master_with_fx = 0;
    engine_settings.master_last = 0;
    std::fill(screen->surface.begin(), screen->surface.end(), 0u);
    focus_layer = 1;
    structure_diagram_draw();
    const uint32_t deck0 = 0xFF7060, deck1 = 0x60C8FF, deck2 = 0xFFD040, mix = 0x60FF80;
    struct probe {
        int32_t x, y;
        uint32_t rgb;
    };
    const probe probes[] = {
        {48, 160, deck0},  {99, 191, deck0}, {60, 170, deck0}, // Source 1: outline corners, its rule
        {100, 176, deck0}, {115, 176, deck0},                  // the stub into PFX 1
        {168, 176, deck0}, {176, 184, deck0},                  // PFX 1 into Mix 1's upper half
        {168, 224, deck1}, {176, 216, deck1},                  // PFX 2 into its lower half
        {45, 205, deck1},  {48, 205, deck1}, {46, 205, 0},     // focus 1: dotted, every third pixel
        {113, 205, deck1}, {42, 157, 0},                       // around PFX 2, not Source 1
        {184, 184, mix},   {236, 200, mix},  {168, 272, deck2}, // Mix 1 and PFX 3 into Mix 2
    };
    for (const probe &p : probes)
        EXPECT_EQ(screen->pixel(p.x, p.y) & 0xFFFFFF, p.rgb) << p.x << "," << p.y;

    // Box texts: the label under the top edge, the contents below the rule.
    expect_box_text(*screen, 48, 162, "Source 1", deck0);
    expect_box_text(*screen, 48, 172, "\n<none>", deck0);
    expect_box_text(*screen, 184, 186, "Mix 1", mix);
    expect_box_text(*screen, 184, 196, "\ncross", mix);
    expect_box_text(*screen, 116, 162, "PFX 1 | 0", deck0);
    focus_layer = 0;
}

TEST_F(overlay_windows_test, structure_window_cells_and_picture)
{
    mixer_state_reset(); // the mix boxes show the faders' type names
    for (deck &d : decks)
        d.module = -1;
    engine_settings.master_with_fx = 0;
    engine_settings.master_last = 1;
    open(&structure_panel);
    EXPECT_EQ(gui_row_text(5, 17, 70), rule(30) + " STRUCTURE " + rule(29));
    EXPECT_EQ(gui_row_text(5, 39, 70), gui_blanks(50) + "master with fx~166~~160~~161~");
    EXPECT_EQ(gui_row_text(5, 41, 70), gui_blanks(53) + "master last~166~~162~~163~");
    EXPECT_EQ(gui_row_attrs(0, 44, 80), gui_empties(5) + gui_repeat("20", 70) + gui_empties(5));
    EXPECT_EQ(gui_cells_dump(0, 45, 80, 15), "");
    focus_layer = 6;
    structure_diagram_draw();
    focus_layer = 0;
    gui_golden_check(*screen, "structure_window.tga", 40, 120, 560, 240);
    engine_settings.master_last = 0;
}

// ---- ABOUT ------------------------------------------------------------------------------------------

TEST_F(overlay_windows_test, about_cells)
{
    gui_links.fps_average = [] { return average_rate; };
    const int32_t cores = engine_settings.render_cores;
    engine_settings.render_cores = 0;
    config_add_line("%config=quillevante.cfg");
    const int64_t memory = mem_usage.exchange(13107200); // 12.5 MB
    open(&about_panel);
    mem_usage += memory - 13107200;
    config_table.count--; // the line added above is the last row
    EXPECT_EQ(gui_row_text(20, 17, 40), rule(10) + " ABOUT WENDAROLITH " + rule(11));
    EXPECT_EQ(gui_row_text(20, 24, 40), "  " + rule(36));
    EXPECT_EQ(gui_row_text(20, 26, 40), "              ENGINE INFO");
    EXPECT_EQ(gui_row_text(20, 28, 40), "   1280x720~169~~170~RESOLUTION" + gui_blanks(6) + "1~169~~170~CORES");
    EXPECT_EQ(gui_row_text(20, 34, 40), "  " + rule(36));
    EXPECT_EQ(gui_row_attrs(20, 28, 3), "202020");
    // Memory in megabytes (mem_usage / 2^20, one decimal) and the average rate in five
    // characters: the leading zero in the format's first attribute (20), the number in 2d.
    EXPECT_EQ(gui_row_text(23, 30, 35), "12.5 mb~169~~170~MEM" + gui_blanks(4) + "022.5~169~~170~AVERAGE FPS");
    EXPECT_EQ(gui_row_attrs(39, 30, 5), "202d2d2d2d");
    EXPECT_EQ(gui_row_text(20, 32, 40), "   CONFIG: quillevante.cfg");
    gui_golden_check(*screen, "about_window.tga", 160, 112, 320, 256);
    engine_settings.render_cores = static_cast<int32_t>(cores);
    (void)about_shown;
}

} // namespace
