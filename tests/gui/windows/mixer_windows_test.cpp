// The mixer windows (MIXER FADER1..3, MIXER MASTER inside MIXER ALL) on a 640 x 768 screen:
// cells against rows written from the window tables, the fader type grid and labels, the
// switches, the map wheel and previews, the focus read-outs, the master window's blur,
// time-distortion and colour drawings, and the whole frame against a golden picture.
//
// The windows are built once for the program, with four test fader maps and the colour
// strips from the generated data pack.
#include "core/decks.h"
#include "core/mixer_state.h"
#include "core/shell.h"
#include "faders/maps.h"
#include "faders/protocol.h"
#include "gui/windows/mixer_windows.h"
#include "midi/midi.h"
#include "mixer/mixer.h"
#include "records/records.h"
#include "tests/support/gui_golden.h"
#include "tests/support/gui_screen.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <utility>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int32_t top = 62; // MIXER ALL's first row

class mixer_windows_test : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        saved_count = fader_map_count;
        for (int32_t i = 0; i < 4; ++i) {
            saved_maps[i] = fader_maps[i];
            fader_maps[i] = {};
            img_alloc_grey(&fader_maps[i].thumbnail, 32, 24);
            // Map i: a ramp across the thumbnail, steeper for each map, so each differs.
            for (int32_t y = 0; y < 24; ++y)
                for (int32_t x = 0; x < 32; ++x)
                    fader_maps[i].thumbnail.pixels[y * 32 + x] = static_cast<uint8_t>(x * 8 * (i + 1) + y);
        }
        fader_map_count = 4;
        screen = std::make_unique<gui_screen>(1280, 768);
        font = gui_real_font();
        folder = std::make_unique<temp_folder>();
        pack = gui_icons_pack_open({"wmix_ccol", "wmix_keycl"});
        midi_touchpad.enabled = 1;
        // The faders' type names and parameter texts are mixer_state's, as the mixer binds them.
        mixer_state_block &s = mixer_state;
        fader_mixer_fields fields{};
        fields.faders[0] = {s.fader_type_name, s.fader_param, s.fader.seq_type, s.fader.seq_param, &s.fader.seq_rec};
        fields.faders[1] = {s.fader2_type_name, s.fader2_param, s.fader2.seq_type, s.fader2.seq_param,
                            &s.fader2.seq_rec};
        fields.faders[2] = {s.fader3_type_name, s.fader3_param, s.fader3.seq_type, s.fader3.seq_param,
                            &s.fader3.seq_rec};
        faders_bind_mixer(fields);
        mixer_windows_build();
    }
    static void TearDownTestSuite()
    {
        faders_bind_mixer({});
        screen.reset();
        folder.reset();
        for (int32_t i = 0; i < 4; ++i) {
            picture_free(&fader_maps[i].thumbnail);
            fader_maps[i] = saved_maps[i];
        }
        fader_map_count = saved_count;
    }
    void SetUp() override
    {
        if (font.size() == 2048)
            grid_font_set(font.data());
        mixer_state_reset();
        // The MIX switches start off, as in the program; nothing but their clicks sets them.
        for (int32_t &flag : mixer_windows.mix_flag)
            flag = 0;
        focus_layer = 0;
        control_off_flag = 0;
        midi_touchpad.mode = 1;
        midi_touchpad.selected_page = -1;
        mixer_calls.event_insert = event_insert;
        events_clear();
        event_list.recording_on = 1;
    }
    void TearDown() override
    {
        mixer_calls.event_insert = nullptr;
        events_clear();
    }
    static void frames(int n = 3)
    {
        for (int i = 0; i < n; ++i)
            gui_render_frame(screen->surface.data(), 0, screen->width * 4);
    }
    // Opens MIXER ALL afresh: every item draws from the current state.
    static void reopen()
    {
        grid_clear(0, 0, 160, 96);
        panel_open(&mixer_all_panel);
        frames();
    }
    // A click, and the frames that follow it.
    static void click(int32_t col, int32_t row)
    {
        gui_route_mouse(8 * col + 4, 8 * (top + row) + 4, 1, 1);
        gui_route_mouse(8 * col + 4, 8 * (top + row) + 4, 0, 0);
        frames(1);
    }
    static void wheel(int32_t x, int32_t y, int32_t steps) { gui_route_mouse(x, 8 * top + y, 0, 0, steps); }

    static inline std::unique_ptr<gui_screen> screen;
    static inline std::unique_ptr<temp_folder> folder;
    static inline std::vector<uint8_t> font;
    static inline int pack = -1;
    static inline int32_t saved_count;
    static inline fader_map_row saved_maps[4];
};

std::string last_event(const char *name)
{
    std::string value = "(none)";
    for (const record_event *e = &event_list.first; e != event_list.end; e = e->next)
        if (e->name && std::strcmp(e->name, name) == 0 && e->value)
            value = e->value;
    return value;
}

} // namespace

// The fader 1 window's rows (columns 0..19) and a few of the master window's (columns 40..79)
// after a reset, written from the window tables: items print their labels after "%03d",
// switches their off or on text, the type grid its 16 entries with "crs" chosen.
TEST_F(mixer_windows_test, cells_of_the_fader_and_master_windows)
{
    mixer_state.cross_fade = 7;
    mixer_state.fader.rotate_add = 32;
    mixer_state.brightness = 64;
    reopen();
    const std::string arrow = "~169~~167~~167~~170~";
    struct row {
        int32_t col, row, w;
        std::string text;
    };
    const std::vector<row> rows = {
        {0, 1, 20, "      ~154~CROSS"},
        {0, 2, 20, "      ~155~"},
        {0, 3, 20, "      ~150~~167~~167~~167~~167~~167~~140~fader1"},
        {0, 4, 20, "       gen~166~~162~~163~"},
        {0, 6, 20, "       seq~166~~160~~161~"},
        {0, 9, 20, "  007" + arrow + "CROSSFADE~1~"},
        {0, 11, 20, " CRS  add  map  lmc"},
        {0, 12, 20, " lum  ads  mpa  lci"},
        {0, 16, 20, " 000~169~FMAP~167~~164~  ms3~166~~160~~161~"},
        {0, 17, 20, " 032~169~lrot~166~~160~~161~ dir~166~~24~"},
        {0, 18, 20, gui_blanks(18) + "~141~"},
        {0, 19, 20, "      ~169~OLN~166~~160~~161~"},
        {0, 21, 20, "       fad~166~~160~~161~"},
        {0, 22, 20, "       dir~166~~24~"},
        {0, 25, 20, " MIX~166~~136~~137~  KL    ~142~~143~~144~~145~"},
        {0, 27, 20, "         CF~1~GEN~241~"},
        {0, 31, 20, " r s f h 000~169~hld"},
        {40, 5, 40, "  000~169~~167~~167~~167~~167~~170~CONTRAST   064~169~~167~~167~~170~BRIGHTNESS"},
        {40, 9, 40, "       gray~166~~160~~161~"},
        {40, 13, 40, "       MT~251~ ls  lm          aa  fs  fm"},
        {40, 14, 40, "       hr  vr  gs          000~169~map~167~~164~"},
        {40, 15, 40, "       seq~166~~160~~161~              ~159~~166~~160~~161~ gen~166~~160~~161~"},
        {40, 19, 40, "         GEN~241~                 KEY"},
        {40, 23, 40, " r s f h 000~169~hld     dw up cl clear~166~~160~~161~"},
        {40, 27, 40, "         MOUSE~241~"},
        // Without the touchpad's read-outs only the key focus shows; here the touchpad is on.
        {96, 33, 40, "PADfocus:mx1-mx2   KEYfocus:src1"},
    };
    for (const row &r : rows)
        EXPECT_EQ(gui_row_text(r.col, top + r.row, r.w), r.text) << "row " << r.row << " col " << r.col;
    // The chosen type grid entry is drawn in attribute 01, the others in 00; the key focus in
    // its deck colour 80.
    EXPECT_EQ(gui_row_attrs(1, top + 11, 8), "010101----000000");
    EXPECT_EQ(gui_row_attrs(124, top + 33, 4), "80808080");
    // MIXER FADER3 is not shown in the two-fader layout: the master window starts at 40.
    EXPECT_EQ(gui_row_text(40, top + 3, 1), "");
    gui_golden_check(*screen, "mixer_all.tga", 0, 8 * top, 640, 272);
}

TEST_F(mixer_windows_test, fader_type_labels_follow_the_fader_type_table)
{
    // Row for row the fader types' own names.
    int32_t n = 0;
    for (; fader_type_labels[n].name; ++n) {
        ASSERT_LT(n, fader_type_count);
        EXPECT_STREQ(fader_type_labels[n].name, fader_types[n].name) << n;
    }
    EXPECT_EQ(n, fader_type_count);
}

TEST_F(mixer_windows_test, fader_type_label_and_grid_position)
{
    struct label_case {
        int32_t fader;
        const char *type;
        const char *label;
        int32_t position;
    };
    const label_case cases[] = {
        {0, "stripe", "~154~#01#STRIPE    ", -1}, // a type without a grid entry
        {0, "colorize", "~154~#01#COLORIZE  ", 3},
        {1, "mapalfarot", "~154~#01#MAPALFAROT", 10},
        {2, "flash", "~154~#01#FLASH     ", 15},
        {0, "nothing", "~154~#01#???", -1},
        {1, "nothing", "???", -1},
        {2, "", "???", -1},
    };
    char *names[3] = {mixer_state.fader_type_name, mixer_state.fader2_type_name, mixer_state.fader3_type_name};
    for (const label_case &c : cases) {
        std::strcpy(names[c.fader], c.type);
        EXPECT_STREQ(mixer_fader_label(c.fader), c.label) << c.fader << " " << c.type;
        EXPECT_EQ(mixer_fader_type_get(c.fader), c.position) << c.fader << " " << c.type;
    }
}

TEST_F(mixer_windows_test, choosing_a_type_switches_the_fader_and_records_it)
{
    reopen();
    // "map" is grid entry 8 at (10,0) of the grid at (1,11): MIXER FADER2 is 20 columns on.
    click(20 + 11, 11);
    EXPECT_STREQ(mixer_state.fader2_type_name, "map");
    EXPECT_EQ(last_event("fader2"), "map");

    // With a parameter text the value is "name,parameter"; MIXER FADER1's "add" at (5,0).
    click(1 + 5, 11);
    EXPECT_STREQ(mixer_state.fader_type_name, "add");
    std::strcpy(mixer_state.fader_param, "40");
    mixer_fader_type_set(0, 12);
    EXPECT_STREQ(mixer_state.fader_type_name, "lumacut");
    const std::string recorded = last_event("fader");
    EXPECT_EQ(recorded.rfind("lumacut", 0), 0u) << recorded;
    if (mixer_state.fader_param[0]) {
        EXPECT_EQ(recorded, std::string("lumacut,") + mixer_state.fader_param);
    } else {
        EXPECT_EQ(recorded, "lumacut");
    }

    // No grid entry for the position: nothing changes, nothing is recorded.
    events_clear();
    mixer_fader_type_set(2, 16);
    EXPECT_EQ(last_event("fader3"), "(none)");
    EXPECT_STREQ(mixer_state.fader3_type_name, "cross");
}

// A click sets the next index: flags write 1 or 0, the direction switches -1 or +1 as they
// read their field (the outline fade's by its sign, the rotation's as "below 1").
TEST_F(mixer_windows_test, switches_read_and_write_their_fields)
{
    struct switch_case {
        int32_t col, row;
        int32_t *field;
        int32_t before, after;
    };
    mixer_state_block &m = mixer_state;
    const switch_case cases[] = {
        {7, 4, &m.cross_fade_gen.on, 1, 0},
        {7, 4, &m.cross_fade_gen.on, 5, 0},
        {27, 4, &m.cross_fade2_gen.on, 0, 1},
        {7, 6, &m.fader.seq_play, 0, 1},
        {7, 19, &m.fader.outline, 0, 1},
        {7, 21, &m.fader.outline_fade, 1, 0},
        {7, 22, &m.fader.outline_fade_dir, 1, -1},
        {7, 22, &m.fader.outline_fade_dir, 0, -1},  // 0 reads as 0 (sign bit clear)
        {7, 22, &m.fader.outline_fade_dir, -1, 1},
        {13, 17, &m.fader.rotate_dir, 1, -1},
        {13, 17, &m.fader.rotate_dir, 0, 1},        // 0 reads as 1 (below 1)
        {10, 17, &m.fader.rotate, 0, 1},
        {13, 16, &m.fader_map_3rd, 0, 1},
        {33, 17, &m.fader2.rotate_dir, -1, 1},
        {1, 25, &mixer_windows.mix_flag[0], 0, 1},
        {21, 25, &mixer_windows.mix_flag[1], 1, 0},
        {47, 9, &m.gray, 0, 1},
        {47, 1, &m.contrast_gen, 0, 1},
        {47, 15, &m.blur_seq_play, 1, 0},
        {70, 23, &m.key_level_clear, 0, 1},
    };
    for (const switch_case &c : cases) {
        *c.field = c.before;
        reopen();
        click(c.col, c.row);
        EXPECT_EQ(*c.field, c.after) << "switch at " << c.col << "," << c.row << " from " << c.before;
    }
}

TEST_F(mixer_windows_test, map_wheel_wraps_over_the_map_count)
{
    reopen();
    // The preview of fader n lies at (15,19) of its window; wheel over its pixel (5, 5).
    auto preview_wheel = [](int32_t fader, int32_t steps) { wheel(8 * (20 * fader + 15) + 5, 8 * 19 + 5, steps); };
    struct wheel_case {
        int32_t fader, start, steps, result;
        int32_t map_3rd, cross_fade;
    };
    const wheel_case cases[] = {
        {0, 0, -1, 3, 0, 0},   {0, 3, 1, 0, 0, 0},     {0, 2, -7, 3, 0, 0},  {1, 1, 2, 3, 0, 0},
        {0, 1, 1, 2, 1, 0},    {0, 1, 1, 2, 1, 255},   {0, 1, 1, 1, 1, 1},   {0, 1, 1, 1, 1, 254},
        {1, 1, 1, 2, 1, 100},  // the third-source switch holds fader 1 only
    };
    for (const wheel_case &c : cases) {
        int32_t *index = c.fader == 0 ? &mixer_state.fader_map : &mixer_state.fader2_map;
        *index = c.start;
        mixer_state.fader_map_3rd = c.map_3rd;
        mixer_state.cross_fade = c.cross_fade;
        preview_wheel(c.fader, c.steps);
        EXPECT_EQ(*index, c.result) << "fader " << c.fader << " from " << c.start << " by " << c.steps;
    }
    // Outside the 32 x 24 preview the wheel does nothing.
    mixer_state.fader_map = 0;
    mixer_state.fader_map_3rd = 0;
    wheel(8 * 15 + 33, 8 * 19 + 5, 1);
    EXPECT_EQ(mixer_state.fader_map, 0);

    // One map: the index stays 0. No map at all: nothing moves (and nothing divides by 0).
    fader_map_count = 1;
    mixer_map_wheel(1, -1);
    EXPECT_EQ(mixer_state.fader2_map, 0);
    fader_map_count = 0;
    mixer_state.fader2_map = 0;
    mixer_map_wheel(1, 1);
    EXPECT_EQ(mixer_state.fader2_map, 0);
    fader_map_count = 4;
}

TEST_F(mixer_windows_test, previews_copy_the_map_thumbnails)
{
    mixer_state.fader_map = 2;
    mixer_state.fader2_map = 1;
    reopen();
    // The preview at pixel (8*15, 8*(top+19)) of fader 1 shows map 2's ramp: x * 24 + y.
    for (int32_t f = 0; f < 2; ++f) {
        const int32_t map = f == 0 ? 2 : 1;
        for (auto [x, y] : {std::pair{0, 0}, {5, 3}, {31, 23}, {10, 20}}) {
            const uint32_t v = static_cast<uint8_t>(x * 8 * (map + 1) + y);
            EXPECT_EQ(screen->pixel(8 * (20 * f + 15) + x, 8 * (top + 19) + y) & 0xFFFFFF, v * 0x010101u)
                << "fader " << f + 1 << " at " << x << "," << y;
        }
    }
    // The invert button asks the mixer to invert fader 1's map and makes every preview copy
    // its thumbnail again (the mixer's inversion stands in for a changed thumbnail here).
    fader_maps[2].thumbnail.pixels[0] = 200;
    frames();
    EXPECT_EQ(screen->pixel(8 * 15, 8 * (top + 19)) & 0xFFFFFF, 0u); // not copied again by itself
    click(18, 18);
    EXPECT_EQ(mixer_state.fader.invert, 1);
    frames();
    EXPECT_EQ(screen->pixel(8 * 15, 8 * (top + 19)) & 0xFFFFFF, 200 * 0x010101u);
    EXPECT_EQ(screen->pixel(8 * 35 + 5, 8 * (top + 19) + 3) & 0xFFFFFF, uint32_t(5 * 16 + 3) * 0x010101u);
    fader_maps[2].thumbnail.pixels[0] = 0;
}

TEST_F(mixer_windows_test, focus_read_outs)
{
    struct key_case {
        uint8_t trig, capture;
        int32_t focus;
        const char *text;
    };
    const key_case keys[] = {
        {1, 1, 0, "#C4#TRIG"}, {0, 1, 0, "#B7#IGUI"}, {0, 0, 0, "#80#src1"}, {0, 0, 1, "#90#src2"},
        {0, 0, 2, "#A0#src3"}, {0, 0, 3, "#F7#mstr"}, {0, 0, 4, "none"},     {0, 0, 5, "#10#mix1"},
        {0, 0, 6, "#20#mix2"}, {0, 0, 7, "#E7#mix3"}, {0, 0, 8, "#17#tool"}, {0, 0, 9, "none"},
    };
    for (const key_case &c : keys) {
        control_off_flag = c.trig;
        gui_state.key_capture = c.capture;
        focus_layer = c.focus;
        EXPECT_STREQ(mixer_key_focus_label(0, nullptr), c.text) << c.focus;
    }
    gui_state.key_capture = 0;

    struct pad_case {
        uint8_t enabled, mode;
        int32_t page;
        const char *text;
    };
    const pad_case pads[] = {
        {0, 1, -1, ""},
        {1, 0, -1, "       "},
        {1, 9, -1, "#E7#mix#01# #00#MST"},
        {1, 8, 0, "#87#row#00    "},
        {1, 10, -1, "#80#src1#01#pfx"},
        {1, 10, 2, "#80#src1#00#    "},
        {1, 13, -1, "#F7#mst#01# pfx"},
        {1, 13, 0, "#F7#mst#00# #F7#src"},
        {1, 14, -1, "undefed"},
        {1, 255, 1, "undefed"},
    };
    for (const pad_case &c : pads) {
        midi_touchpad.enabled = c.enabled;
        midi_touchpad.mode = c.mode;
        midi_touchpad.selected_page = c.page;
        EXPECT_STREQ(mixer_pad_focus_label(0, nullptr), c.text) << int(c.mode) << " " << c.page;
    }
    midi_touchpad.enabled = 1;
}

// ---- MIXER MASTER ------------------------------------------------------------------------

TEST_F(mixer_windows_test, blur_modes_fill_the_sequence_and_are_recorded)
{
    reopen();
    // The blur mode list at (7,13) of the master window (column 40): "mt", "ls", "lm" in row
    // 0 at 0, 4, 8; "hr", "vr", "gs" in row 1.
    const char *const expected[8] = {"luma", "gausian", "motion", "lumasatur", "horizontal", "vertical", "luma",
                                     "gausian"};
    const int32_t cols[8] = {8, 8, 0, 4, 0, 4, 8, 8}, rows[8] = {0, 1, 0, 0, 1, 1, 0, 1};
    mixer_state.blur_seq_rec = 0;
    for (int32_t i = 0; i < 8; ++i) {
        click(47 + cols[i], 13 + rows[i]);
        EXPECT_STREQ(mixer_state.blur_mode_name, expected[i]) << i;
        EXPECT_EQ(last_event("blur"), expected[i]) << i;
    }
    for (int32_t i = 0; i < 8; ++i)
        EXPECT_STREQ(mixer_state.blur_seq[i], expected[i]) << i;
    EXPECT_EQ(mixer_state.blur_seq_rec, 0);
}

TEST_F(mixer_windows_test, time_distortion_type_and_switch)
{
    struct td_case {
        int32_t type;
        int32_t list_row, on;
    };
    const td_case cases[] = {{0, -1, 0}, {1, 0, 1}, {2, 1, 1}, {3, 2, 1}, {4, -1, 1}, {-1, -1, 1}};
    for (const td_case &c : cases) {
        mixer_state.time_distort_type = c.type;
        reopen();
        // The highlighted entry of the list at (27,13): attribute 01 on its two cells.
        for (int32_t i = 0; i < 3; ++i)
            EXPECT_EQ(gui_row_attrs(40 + 27 + 4 * i, top + 13, 2), i == c.list_row ? "0101" : "0000")
                << "type " << c.type << " entry " << i;
        EXPECT_EQ(gui_row_text(40 + 27, top + 15, 4), c.on ? "~159~~166~~162~~163~" : "~159~~166~~160~~161~")
            << "type " << c.type;
    }
    // Off to on chooses "aa"; entries store 1..3; on to off stores 0.
    mixer_state.time_distort_type = 0;
    reopen();
    click(67, 15);
    EXPECT_EQ(mixer_state.time_distort_type, 1);
    click(67 + 8, 13);
    EXPECT_EQ(mixer_state.time_distort_type, 3);
    click(67, 15);
    EXPECT_EQ(mixer_state.time_distort_type, 0);
}

// The colorize bar at (1,7) of the master window: its top rows 0x30, its bottom rows the
// wheel's colour mixed towards white by the level (worked out from the wheel's row 41,
// (255, 255, 0), and row 171, (0, 1, 255)).
TEST_F(mixer_windows_test, colorize_bar_mixes_towards_white)
{
    struct bar_case {
        int32_t level, colour;
        int32_t filled;     // rows from the bottom
        uint32_t fill;      // 0x00RRGGBB
    };
    const bar_case cases[] = {
        {127, 41, 32, 0xFFFF00}, // 255 - (255 - 0) * 127 / 127 = 0
        {64, 41, 16, 0xFFFF7F},  // 255 - 255 * 64 / 127 = 127
        {64, 171, 16, 0x7F7FFF}, // green 255 - 254 * 64 / 127 = 127
        {0, 171, 0, 0},
    };
    const int32_t x0 = 8 * (40 + 1), y0 = 8 * (top + 7);
    for (const bar_case &c : cases) {
        mixer_state.colorize = c.level;
        mixer_state.colorize_color = c.colour;
        reopen();
        for (int32_t y = 0; y < 32; ++y) {
            const uint32_t want = y >= 32 - c.filled ? c.fill : 0x303030u;
            EXPECT_EQ(screen->pixel(x0 + 3, y0 + y) & 0xFFFFFF, want) << "level " << c.level << " row " << y;
            EXPECT_EQ(screen->pixel(x0 + 39, y0 + y) & 0xFFFFFF, want) << "level " << c.level << " row " << y;
        }
    }
}

// The colour strips: every byte a quarter of the strip's, except the row that marks the
// value (0 the bottom row, 255 the top); the generated strip's row y shows the wheel's row
// 255 - 8 y.
TEST_F(mixer_windows_test, colour_strips_mark_the_value)
{
    struct strip_case {
        int32_t *value;
        int32_t col, width; // the bar's cell in the master window, its pixel width
        int32_t v, marked;
    };
    const strip_case cases[] = {
        {&mixer_state.colorize_color, 21, 40, 0, 31},  {&mixer_state.colorize_color, 21, 40, 255, 0},
        {&mixer_state.colorize_color, 21, 40, 128, 15}, {&mixer_state.key_color, 27, 16, 0, 31},
        {&mixer_state.key_color, 27, 16, 255, 0},
    };
    for (const strip_case &c : cases) {
        *c.value = c.v;
        reopen();
        const int32_t x0 = 8 * (40 + c.col), y0 = 8 * (top + (c.col == 21 ? 7 : 19));
        for (int32_t y = 0; y < 32; ++y) {
            const uint8_t *h = hue_palette[255 - 8 * y];
            uint32_t want = (uint32_t(h[0]) << 16) | (uint32_t(h[1]) << 8) | h[2];
            if (y != c.marked)
                want = (uint32_t(h[0] >> 2) << 16) | (uint32_t(h[1] >> 2) << 8) | (h[2] >> 2);
            EXPECT_EQ(screen->pixel(x0 + c.width - 1, y0 + y) & 0xFFFFFF, want) << c.v << " row " << y;
        }
    }
}

// A strip picture smaller than the bar (or missing) is read only inside itself: the rest of
// the bar is black. Under AddressSanitizer a read past the 8 x 8 strip is reported.
TEST_F(mixer_windows_test, small_colour_strip_is_read_within_its_size)
{
    picture small{};
    ASSERT_EQ(img_alloc_rgba(&small, 8, 8), 1);
    std::memset(small.pixels, 0xFF, 8 * 8 * 4);
    const picture saved = colour_strip_picture;
    colour_strip_picture = small;
    mixer_state.colorize_color = 255;
    reopen();
    const int32_t x0 = 8 * (40 + 21), y0 = 8 * (top + 7);
    EXPECT_EQ(screen->pixel(x0 + 7, y0 + 0) & 0xFFFFFF, 0xFFFFFFu); // the marked row, inside the strip
    EXPECT_EQ(screen->pixel(x0 + 7, y0 + 5) & 0xFFFFFF, 0x3F3F3Fu); // dimmed
    EXPECT_EQ(screen->pixel(x0 + 8, y0 + 0) & 0xFFFFFF, 0u);        // beyond it
    EXPECT_EQ(screen->pixel(x0 + 3, y0 + 20) & 0xFFFFFF, 0u);
    // No strip at all: the bar is black.
    picture_free(&small);
    colour_strip_picture = picture{};
    mixer_state.colorize_color = 0;
    reopen();
    EXPECT_EQ(screen->pixel(x0 + 3, y0 + 31) & 0xFFFFFF, 0u);
    colour_strip_picture = saved;
}
