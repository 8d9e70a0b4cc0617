// The MIDI control map: its rows, the binding from the configuration, the lookups.
#include "tests/midi/midi_fixture.h"

#include "core/frames.h"
#include "gfx/text.h"
#include "tests/support/log_capture.h"
#include "tests/support/render_size_scope.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>

namespace {

using ControlMap = midi_fixture;

// The map is checked in two ways: the pairs below pin names to positions at the edges of each
// group, and the set further down counts distinct names, so a swapped, missing or repeated row
// shows up.
TEST_F(ControlMap, TableHoldsTheNinetyNineNamesInOrder)
{
    // Rows (1-based) at the start and end of each group of the map.
    const struct {
        int row;
        const char *name;
    } cases[] = {
        {1, "midi_mixer_xfade"},           {9, "midi_mixer_tdistort"},
        {10, "midi_snap_screen"},          {16, "midi_mixer_fader_fmap_3rd"},
        {17, "midi_mixer_key_down"},       {22, "midi_mixer_row_start"},
        {23, "midi_mixer_fader_fmap"},     {33, "midi_mixer_fader_seq_delay"},
        {34, "midi_mixer_fader2_fmap"},    {44, "midi_mixer_fader2_seq_delay"},
        {45, "midi_mixer_fader3_fmap"},    {55, "midi_mixer_fader3_seq_delay"},
        {56, "midi_mixer_fader_gen_rnd"},  {71, "midi_mixer_mouse_gen_dly"},
        {72, "midi_posteffects_vid3d"},    {79, "midi_posteffects_outline"},
        {80, "midi_mixer_master_volume"},  {81, "midi_touchpad_x"},
        {83, "midi_touchpad_onoff"},       {95, "midi_touchpad_but12"},
        {96, "midi_relative_source1"},     {99, "midi_relative_master"},
    };
    for (const auto &c : cases)
        EXPECT_STREQ(midi_map[c.row - 1].name, c.name) << c.row;
    // A null name stands right after the last row, at index 99, so code that walks the map can
    // stop there without the row count.
    EXPECT_EQ(midi_map[99].name, nullptr);

    std::set<std::string> names;
    for (int i = 0; i < midi_map_row_count; ++i) {
        // This has to end the test on a null name, because building a std::string from a null
        // pointer is undefined.
        ASSERT_NE(midi_map[i].name, nullptr);
        names.insert(midi_map[i].name);
    }
    // A repeated name would collapse in the set, and a row count below 99 would leave it short. A
    // count above 99 would already have stopped at the null name.
    EXPECT_EQ(names.size(), 99u);
}

// A row is enabled as soon as its key is present, whatever the value: a bare key or an unresolved
// word gives controller 0 but still enabled 1. Numbers are cut to a byte, so 300 gives 300 - 256 =
// 44 and -1 gives 255.
TEST_F(ControlMap, BindsARowFromItsKey)
{
    const struct {
        std::vector<const char *> lines;
        uint8_t controller;
        uint8_t enabled;
    } cases[] = {
        {{}, 0, 0},
        {{"midi_mixer_xfade=12"}, 12, 1},
        {{"MIDI_Mixer_Xfade = 13"}, 13, 1}, // keys are stored lowercased
        {{"midi_mixer_xfade=knob", "knob=7"}, 7, 1},
        {{"midi_mixer_xfade=knob"}, 0, 1},
        {{"midi_mixer_xfade=knob", "knob=other", "other=9"}, 0, 1}, // one level of indirection only
        {{"midi_mixer_xfade=300"}, 44, 1},
        {{"midi_mixer_xfade=-1"}, 255, 1},
        {{"midi_mixer_xfade"}, 0, 1},
        {{"midi_mixer_xfade=12abc"}, 12, 1},
        {{"midi_mixer_xfade=5", "midi_mixer_xfade=6"}, 5, 1}, // the first row of a key counts
    };
    for (const auto &c : cases) {
        // Both resets are needed for each case. The first row of a key counts, so a line left from
        // an earlier case would win over the new one, and the map would keep its old bindings.
        config_table = config_store{};
        midi_test::map_clear();
        for (const char *line : c.lines)
            config(line);
        midi_mapper_init();
        EXPECT_EQ(midi_map[0].controller, c.controller) << (c.lines.empty() ? "" : c.lines[0]);
        EXPECT_EQ(midi_map[0].enabled, c.enabled) << (c.lines.empty() ? "" : c.lines[0]);
    }
}

// The number lookup tells an unbound row (0) from an unknown name (-1). The enabled lookup answers
// 0 for both.
TEST_F(ControlMap, NumberAndEnabledLookups)
{
    config("midi_mixer_blur=20");
    midi_mapper_init();
    EXPECT_EQ(midi_control_number("midi_mixer_blur"), 20);
    EXPECT_EQ(midi_control_enabled("midi_mixer_blur"), 1);
    // A row whose key is absent: controller 0, disabled.
    EXPECT_EQ(midi_control_number("midi_mixer_contrast"), 0);
    EXPECT_EQ(midi_control_enabled("midi_mixer_contrast"), 0);
    // Names not in the map, the search being case-sensitive.
    EXPECT_EQ(midi_control_number("MIDI_MIXER_BLUR"), -1);
    EXPECT_EQ(midi_control_number("midi_mixer_blu"), -1);
    EXPECT_EQ(midi_control_number(nullptr), -1);
    EXPECT_EQ(midi_control_enabled("MIDI_MIXER_BLUR"), 0);
}

// The lookups of one control, as the mixer's MIDI step would call them.
struct lookup_results {
    // The starting values are ones the lookups are not expected to give: -2 differs from the 0 and
    // -1 of a quiet control, and -7 or 7 left in a target shows that a reader did not write to it.
    int changed = -2;
    int32_t value = -2;
    int32_t read = -7;
    uint8_t read_u8 = 7;
    int32_t read_byte = -7;
    uint8_t read_byte_u8 = 7;
    int32_t toggled = 2; // bit 1 set, to see that only bit 0 flips
    uint8_t toggled_u8 = 2;
    int32_t range = -7;
    int32_t range_down = -7;
    uint8_t range_u8 = 7;
};

// Runs each lookup once on fresh targets, so a toggle starts from 2 on each call and results do
// not build up between events.
lookup_results lookups_of(const char *name)
{
    lookup_results r;
    r.changed = midi_control_changed(name);
    r.value = midi_control_value(name);
    midi_control_read(name, &r.read);
    midi_control_read_u8(name, &r.read_u8);
    midi_control_read_byte(name, &r.read_byte);
    midi_control_read_byte_u8(name, &r.read_byte_u8);
    midi_control_toggle_int(name, &r.toggled);
    midi_control_toggle_byte(name, &r.toggled_u8);
    midi_control_read_range(name, &r.range, 0, 255);
    midi_control_read_range(name, &r.range_down, 100, 0);
    midi_control_read_range_u8(name, &r.range_u8, 0, 255);
    return r;
}

// These two stand at namespace scope because the probe is a lambda without captures: the test sets
// probed before an event and reads seen after it.
lookup_results seen;
const char *probed = nullptr;

// The probe runs inside the dispatch, the time when a control counts as changed. Two rows share
// controller 20 to show that a change belongs to the controller and not to one row.
TEST_F(ControlMap, LookupsAnswerOnlyDuringTheirControllersDispatch)
{
    config("midi_mixer_blur=20");
    config("midi_mixer_xfade2=20");
    midi_mapper_init();
    probed = "midi_mixer_blur";
    midi_test::mixer_probe = [] { seen = lookups_of(probed); };

    // Expected values worked out by hand: 127 -> byte 255, 126 -> 252, 64 -> 128; the range
    // 0..255 gives 255 * v / 127, the range 100..0 gives 100 - 100 * v / 127.
    const struct {
        // Divisions truncate before the subtraction in the falling range: for value 1, 100 * 1 /
        // 127 is 0, so the result is 100 and not 99. The byte doubles the value, except that 127
        // gives 255 so that the top is reached.
        uint8_t value;
        int32_t byte, range, range_down;
    } cases[] = {
        {127, 255, 255, 0}, {126, 252, 252, 1}, {64, 128, 128, 50}, {1, 2, 2, 100}, {0, 0, 0, 100},
    };
    for (const auto &c : cases) {
        midi_controller_event(20, c.value);
        EXPECT_EQ(seen.changed, 1);
        EXPECT_EQ(seen.value, c.value);
        EXPECT_EQ(seen.read, c.value);
        EXPECT_EQ(seen.read_u8, c.value);
        EXPECT_EQ(seen.read_byte, c.byte) << int{c.value};
        EXPECT_EQ(seen.read_byte_u8, static_cast<uint8_t>(c.byte));
        EXPECT_EQ(seen.toggled, 3);
        EXPECT_EQ(seen.toggled_u8, 3);
        EXPECT_EQ(seen.range, c.range) << int{c.value};
        EXPECT_EQ(seen.range_down, c.range_down) << int{c.value};
        EXPECT_EQ(seen.range_u8, static_cast<uint8_t>(c.range));
    }

    // A second row on the same controller reports the same change.
    probed = "midi_mixer_xfade2";
    midi_controller_event(20, 90);
    EXPECT_EQ(seen.changed, 1);
    EXPECT_EQ(seen.value, 90);

    // Another controller, a disabled row on controller 0, an unknown name: no change.
    const struct {
        // An unbound row carries controller 0, so an event on controller 0 matches
        // midi_mixer_contrast by number. Its enabled flag is what keeps it quiet.
        const char *name;
        uint8_t controller;
    } quiet[] = {{"midi_mixer_blur", 21}, {"midi_mixer_contrast", 0}, {"midi_mixer_nothing", 20},
                 {"MIDI_MIXER_BLUR", 20}};
    for (const auto &q : quiet) {
        probed = q.name;
        midi_controller_event(q.controller, 50);
        EXPECT_EQ(seen.changed, 0) << q.name;
        EXPECT_EQ(seen.value, -1) << q.name;
        EXPECT_EQ(seen.read, -7) << q.name;
        EXPECT_EQ(seen.read_byte, -7) << q.name;
        EXPECT_EQ(seen.toggled, 2) << q.name;
        EXPECT_EQ(seen.toggled_u8, 2) << q.name;
        EXPECT_EQ(seen.range, -7) << q.name;
    }

    // Outside a dispatch: nothing, though the value is kept.
    EXPECT_EQ(midi_controls.value[20], 50);
    const lookup_results outside = lookups_of("midi_mixer_blur");
    EXPECT_EQ(outside.changed, 0);
    EXPECT_EQ(outside.value, -1);
    EXPECT_EQ(outside.read, -7);
    EXPECT_EQ(outside.toggled, 2);
    EXPECT_EQ(outside.range, -7);
}

// Configuration rows add up over the three blocks, so midi_touchpad_on still holds in the third,
// where a repeated init picks up the controllers. The log line shows x, y and the on/off
// controller.
TEST_F(ControlMap, TouchpadSetUpAndItsLog)
{
    {
        log_capture log;
        midi_mapper_init();
        EXPECT_TRUE(log.has("> midi_mapper < init"));
        EXPECT_FALSE(log.contains("touchpad"));
        EXPECT_EQ(midi_touchpad.enabled, 0);
        EXPECT_EQ(midi_touchpad.mode, 0);
    }
    {
        log_capture log;
        config("midi_touchpad_on");
        midi_mapper_init();
        EXPECT_TRUE(log.has("> midi_mapper < touchpad on (0+0 @ 0)"));
    }
    {
        log_capture log;
        config("midi_touchpad_x=30");
        config("midi_touchpad_y=31");
        config("midi_touchpad_onoff=32");
        midi_mapper_init();
        EXPECT_TRUE(log.has("> midi_mapper < touchpad on (30+31 @ 32)"));
    }
    const midi_touchpad_block &t = midi_touchpad;
    // Enabled means the pad is configured, while on follows its switch controller and starts at 0.
    EXPECT_EQ(t.enabled, 1);
    EXPECT_EQ(t.on, 0);
    EXPECT_EQ(t.mode, 1);
    EXPECT_EQ(t.button, 0);
    EXPECT_EQ(t.selected_page, -1);
    EXPECT_EQ(t.held_page, -1);
    // Page -1 equals the stored selected_page, yet it must not count as selected.
    for (int32_t page = -1; page <= 3; ++page)
        EXPECT_EQ(midi_touchpad_page_selected(page), 0) << page;
}

// A bank without its key is still on with base 0, so it claims the low controllers from 0 upwards.
TEST_F(ControlMap, RelativeBanksAreAllOnWithTheirKeysOrBaseZero)
{
    config("midi_relative_source2=40");
    config("midi_relative_master=60");
    midi_mapper_init();
    const uint8_t bases[4] = {0, 40, 0, 60};
    for (int b = 0; b < 4; ++b) {
        EXPECT_EQ(midi_relative_banks[b].base, bases[b]) << b;
        EXPECT_EQ(midi_relative_banks[b].on, 1) << b;
    }
}

// The result says whether the code belongs to the touchpad, even when nothing is written. The
// target changes when the pad is on and the asked page is the held one; 'L' reads x and 'M' reads
// y.
TEST_F(ControlMap, TouchpadParameter)
{
    midi_touchpad.x = 127;
    midi_touchpad.y = 64;
    const struct {
        uint8_t on;
        int32_t held;
        int32_t page;
        int32_t code;
        int32_t lo, hi;
        int result;
        int32_t out;
    } cases[] = {
        {1, 2, 2, 'X', 0, 255, 0, -5},  // not a touchpad code
        {0, 2, 2, 'L', 0, 255, 1, -5},  // the pad is off
        {1, 1, 2, 'L', 0, 255, 1, -5},  // another page is held
        {1, 2, 2, 'L', 0, 255, 1, 255}, // x 127
        {1, 2, 2, 'M', 0, 255, 1, 128}, // y 64: 255 * 64 / 127
        {1, 2, 2, 'M', 100, 0, 1, 50},  // 100 - 100 * 64 / 127
    };
    for (const auto &c : cases) {
        midi_touchpad.on = c.on;
        midi_touchpad.held_page = c.held;
        int32_t out = -5;
        EXPECT_EQ(midi_touchpad_param(c.page, &out, c.code, c.lo, c.hi), c.result) << c.code;
        EXPECT_EQ(out, c.out) << c.code << " lo " << c.lo;
    }
    // The pad is still on from the last case, so the top of y must reach the upper bound exactly.
    midi_touchpad.y = 127;
    midi_touchpad.held_page = 2;
    int32_t out = 0;
    midi_touchpad_param(2, &out, 'M', 0, 255);
    EXPECT_EQ(out, 255);

    midi_touchpad.selected_page = 3;
    EXPECT_EQ(midi_touchpad_page_selected(3), 1);
    // A selected page counts while the pad is on; switching it off hides the selection without
    // clearing it.
    midi_touchpad.on = 0;
    EXPECT_EQ(midi_touchpad_page_selected(3), 0);
}

TEST_F(ControlMap, ListingDrawsOneLinePerRow)
{
    config("midi_mixer_xfade=12");
    midi_mapper_init();
    // A frame two lines high shows the first two rows only.
    render_size_scope size(400, 16);
    // The buffers have one pixel row more than the frame's 16. Comparing them whole also shows a
    // write below the frame, such as a third text line at y 16.
    std::vector<uint32_t> drawn(400 * 17, 0);
    std::vector<uint32_t> expected(400 * 17, 0);
    midi_map_draw(drawn.data());
    text_printf(expected.data(), 0, 0, 0, "midi_mixer_xfade 12 1");
    text_printf(expected.data(), 0, 8, 0, "midi_mixer_xfade2 0 0");
    EXPECT_EQ(drawn, expected);
}

} // namespace
