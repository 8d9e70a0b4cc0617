/*
 * Checks how mixer_midi_apply turns one controller event into changes of the mixer and requests to
 * the rest of the program. A test binds control names to controller numbers, and event() then
 * publishes a controller and a value and runs the dispatch. The dispatch asks for each control by
 * name through mixer_links.midi_control_value, which leads to fake_map::value_of. Results are read
 * from the global state, or from the list of calls for actions that go through links. Since all of
 * this is global, the fixture sets it up before each test and clears it afterwards.
 */
#include "core/config.h"
#include "core/engine_settings.h"
#include "core/input.h"
#include "faders/maps.h"
#include "mixer/mixer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

// A control map: the enabled controls and their controllers, and the event being dispatched.
namespace fake_map {
// Maps a control name to its controller number. Several names may share one number, and then a
// single event reaches all of them.
std::map<std::string, int> bound;
// The value -1 means that no event is being dispatched; the tests bind only positive numbers, so
// no name matches it.
int controller = -1;
int value = 0;
std::vector<std::string> calls; // the actions reached, in order

// Gives the event's value when the name is bound to the event's controller and -1 otherwise. A
// separate "not mine" answer is needed because 0 is a real value, sent for example when a button
// is released.
int32_t value_of(const char *name)
{
    const auto it = bound.find(name);
    return it != bound.end() && it->second == controller ? value : -1;
}
} // namespace fake_map

class MidiControls : public testing::Test {
protected:
    // Copied while the fixture is constructed, which GoogleTest does before SetUp, so it still
    // holds the table that SetUp blanks.
    config_store saved_config = config_table;
    int32_t saved_map_count = fader_map_count;

    void SetUp() override
    {
        config_table = config_store{};
        mixer_state_reset();
        engine_settings = {};
        input_state = {};
        monoscope_on = 0;
        fader_map_count = 11; // ten maps and the placeholder row
        fake_map::bound.clear();
        fake_map::calls.clear();
        // Clears all the links first; the ones these tests need are filled in below, so this line
        // has to stay ahead of them.
        mixer_links = {};
        mixer_links.midi_control_value = fake_map::value_of;
        mixer_links.timeline_toggle = [] { fake_map::calls.push_back("timeline"); };
        mixer_links.screenshot_request = [] { fake_map::calls.push_back("screenshot"); };
        mixer_links.state_snap_request = [] { fake_map::calls.push_back("state snap"); };
        mixer_links.gui_snap_flash = [] { fake_map::calls.push_back("snap icon"); };
        mixer_links.gui_state_flash = [] { fake_map::calls.push_back("state icon"); };
    }
    void TearDown() override
    {
        config_table = saved_config;
        fader_map_count = saved_map_count;
        mixer_links = {};
        mixer_state = {};
        engine_settings = {};
        input_state = {};
        monoscope_on = 0;
    }

    // One controller event as the MIDI input dispatches it.
    static void event(int controller, int value)
    {
        fake_map::controller = controller;
        fake_map::value = value;
        mixer_midi_apply();
        fake_map::controller = -1;
    }
    // One event of the named control, bound alone to controller 20.
    static void control(const char *name, int value)
    {
        // Replaces the whole map, so bindings made earlier in the test are gone after this call.
        fake_map::bound = {{name, 20}};
        event(20, value);
    }
};

// Covers three conversions, each after the value is held to 127. Doubling gives 128 for 64 but
// 255, not 254, for 127, so the full range is reached. The second kind takes the value as it is. A
// map row is cut down to a whole number: with eleven rows, 63 gives 630 / 127 = 4.96, so row 4,
// and 64 gives 5.04, so row 5.
TEST_F(MidiControls, ValueKindsMapTheEventsValue)
{
    mixer_state_block &m = mixer_state;
    const struct {
        const char *name;
        int32_t *target;
        int value;
        int32_t expected;
    } cases[] = {
        // Twice the value, 127 giving 255.
        {"midi_mixer_xfade", &m.cross_fade, 0, 0},
        {"midi_mixer_xfade", &m.cross_fade, 64, 128},
        {"midi_mixer_xfade", &m.cross_fade, 126, 252},
        {"midi_mixer_xfade", &m.cross_fade, 127, 255},
        {"midi_mixer_colorize_color", &m.colorize_color, 100, 200},
        {"midi_mixer_key_color", &m.key_color, 127, 255},
        {"midi_mixer_fader2_outline_g", &m.fader2_outline_g, 3, 6},
        // The value itself.
        {"midi_mixer_blur", &m.blur, 100, 100},
        {"midi_mixer_brightness", &m.brightness, 0, 0},
        {"midi_mixer_fader3_key_level", &m.fader3_key_level, 127, 127},
        {"midi_mixer_fader_rotate_add", &m.fader.rotate_add, 90, 90},
        {"midi_mixer_fader2_seq_delay", &m.fader2.seq_delay, 12, 12},
        {"midi_mixer_mouse_gen_frq", &m.mouse_gen.freq, 33, 33},
        {"midi_mixer_fader3_gen_dly", &m.cross_fade3_gen.hold, 44, 44},
        // A map row of the eleven: (11 - 1) x value / 127.
        {"midi_mixer_fader_fmap", &m.fader_map, 0, 0},
        {"midi_mixer_fader_fmap", &m.fader_map, 63, 4},
        {"midi_mixer_fader_fmap", &m.fader_map, 127, 10},
        {"midi_mixer_tdistort_map", &m.time_distort_map, 64, 5},
        // A replayed event may bring up to 255: held to 127 first.
        {"midi_mixer_xfade2", &m.cross_fade2, 200, 255},
        {"midi_mixer_contrast", &m.contrast, 255, 127},
        {"midi_mixer_fader3_fmap", &m.fader3_map, 254, 10},
        {"midi_mixer_colorize_color", &m.colorize_color, 128, 255},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.name << " " << c.value);
        *c.target = -7;
        // The target holds -7 at this point, which no conversion gives, so a control that does not
        // act fails even where 0 is expected.
        control(c.name, c.value);
        EXPECT_EQ(*c.target, c.expected);
    }
}

TEST_F(MidiControls, MapIndexFollowsTheCountOfTheEvent)
{
    fader_map_count = 1; // only the placeholder row
    control("midi_mixer_fader2_fmap", 127);
    EXPECT_EQ(mixer_state.fader2_map, 0);
    // The count changes between two events, and the second must use the new one: (65 - 1) x 127 /
    // 127 = 64.
    fader_map_count = 65;
    control("midi_mixer_fader2_fmap", 127);
    EXPECT_EQ(mixer_state.fader2_map, 64);
}

// Every message acts, also one with the value 0, so the value plays no part. A toggle goes 0, 1,
// 0, 1. A direction is negated, so 1 becomes -1 and back, while a direction of 0 stays 0.
TEST_F(MidiControls, TogglesAndNegationsIgnoreTheValue)
{
    mixer_state_block &m = mixer_state;
    const struct {
        const char *name;
        int32_t *target;
        int32_t start;
        std::vector<int32_t> after; // after each of the messages 127, 0, 64
    } cases[] = {
        {"midi_mixer_fader_outline", &m.fader.outline, 0, {1, 0, 1}},
        {"midi_mixer_fader2_rotate", &m.fader2.rotate, 1, {0, 1, 0}},
        {"midi_mixer_fader3_seq", &m.fader3.seq_play, 0, {1, 0, 1}},
        {"midi_mixer_fader_fmap_3rd", &m.fader_map_3rd, 0, {1, 0, 1}},
        {"midi_mixer_fader_rotate_dir", &m.fader.rotate_dir, 1, {-1, 1, -1}},
        {"midi_mixer_fader3_rotate_dir", &m.fader3.rotate_dir, 0, {0, 0, 0}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        *c.target = c.start;
        // The target is not set back between the three messages, so each entry builds on the one
        // before it.
        std::vector<int32_t> seen;
        for (int v : {127, 0, 64}) {
            control(c.name, v);
            seen.push_back(*c.target);
        }
        EXPECT_EQ(seen, c.after);
    }
    std::vector<int> monoscope;
    for (int v : {127, 0}) {
        control("midi_monoscope", v);
        monoscope.push_back(monoscope_on);
    }
    EXPECT_EQ(monoscope, (std::vector<int>{1, 0}));
}

// Each control has two targets, and the Ctrl state at the time of the event decides which one is
// written. The other must keep its value.
TEST_F(MidiControls, RowControlsSetTheRandomPartWhileCtrlIsHeld)
{
    mixer_state_block &m = mixer_state;
    const struct {
        const char *name;
        int32_t *plain, *with_ctrl;
    } cases[] = {
        {"midi_mixer_row_start", &m.effect_row_start_add, &m.effect_row_start_add_rand},
        {"midi_mixer_row_pos", &m.effect_row_pos_add, &m.effect_row_pos_add_rand},
        {"midi_mixer_row_size", &m.effect_row_size, &m.effect_row_size_rand},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        *c.plain = 5;
        *c.with_ctrl = 6;
        input_state.input_ctrl = 1;
        control(c.name, 40);
        EXPECT_EQ(*c.plain, 5);
        EXPECT_EQ(*c.with_ctrl, 40);
        // With Ctrl released the same control writes the plain field again, and the 40 stored in
        // the random part must survive.
        input_state.input_ctrl = 0;
        control(c.name, 30);
        EXPECT_EQ(*c.plain, 30);
        EXPECT_EQ(*c.with_ctrl, 40);
    }
}

TEST_F(MidiControls, SnapshotRequestsFlashTheIconsOnlyWhileTheGuiIsShown)
{
    const struct {
        const char *name;
        uint8_t gui_shown;
        std::vector<std::string> calls;
    } cases[] = {
        {"midi_snap_screen", 0, {"screenshot"}},
        {"midi_snap_screen", 1, {"screenshot", "snap icon"}},
        {"midi_snap_state", 0, {"state snap"}},
        {"midi_snap_state", 1, {"state snap", "state icon"}},
        {"midi_timeline_play", 1, {"timeline"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.name << " gui " << int(c.gui_shown));
        fake_map::calls.clear();
        engine_settings.gui_shown = c.gui_shown;
        control(c.name, 0);
        // The order counts: the request comes first and the icon after it. The timeline row has
        // the GUI shown too, yet expects no icon.
        EXPECT_EQ(fake_map::calls, c.calls);
    }
}

// The control starts saving only from state 0, where it also sets the frame count back to 0. From
// 1 or 3 it asks for the end with state 2, a repeated request changes nothing, and the frame count
// is kept in all three cases.
TEST_F(MidiControls, SaveAviStartsANewFileOrAsksForTheEnd)
{
    const struct {
        uint8_t state;
        int32_t frame;
        uint8_t state_after;
        int32_t frame_after;
    } cases[] = {
        {0, 57, 1, 0}, // a new file from the next frame step
        {1, 57, 2, 57},
        {2, 3, 2, 3},
        {3, 3, 2, 3},
    };
    for (const auto &c : cases) {
        engine_settings.saveavi_state = c.state;
        engine_settings.saveavi_frame = c.frame;
        control("midi_save_avi", 0);
        EXPECT_EQ(engine_settings.saveavi_state, c.state_after) << int(c.state);
        EXPECT_EQ(engine_settings.saveavi_frame, c.frame_after) << int(c.state);
    }
    // A button's press and release before the next frame step: start, then stop.
    engine_settings.saveavi_state = 0;
    control("midi_save_avi", 127);
    control("midi_save_avi", 0);
    EXPECT_EQ(engine_settings.saveavi_state, 2);
}

TEST_F(MidiControls, NamesSharingAControllerAllActInOrderAndOthersDoNot)
{
    // Four names share controller 7, while 8 and 9 belong to others and must not react to its
    // event.
    fake_map::bound = {{"midi_mixer_xfade", 7},   {"midi_mixer_xfade2", 7}, {"midi_timeline_play", 7},
                       {"midi_snap_screen", 7},   {"midi_mixer_blur", 8},   {"midi_mixer_xfade3", 9}};
    event(7, 64);
    EXPECT_EQ(mixer_state.cross_fade, 128);
    EXPECT_EQ(mixer_state.cross_fade2, 128);
    EXPECT_EQ(mixer_state.blur, 0);
    EXPECT_EQ(fake_map::calls, (std::vector<std::string>{"screenshot", "timeline"})); // the timeline last

    // A controller that no enabled control uses changes nothing.
    const mixer_state_block before = mixer_state;
    // The first event's calls are still in the list and would make the check for an empty one
    // fail.
    fake_map::calls.clear();
    event(30, 100);
    // Compares the whole state block instead of chosen fields, so a change anywhere in it is
    // noticed.
    EXPECT_EQ(std::memcmp(&before, &mixer_state, sizeof before), 0);
    EXPECT_TRUE(fake_map::calls.empty());

    // Without the MIDI input's lookup no control acts.
    mixer_links.midi_control_value = nullptr;
    // Controller 9 is still bound to midi_mixer_xfade3, so only the null lookup keeps this event
    // from setting cross_fade3 to 200.
    event(9, 100);
    EXPECT_EQ(mixer_state.cross_fade3, before.cross_fade3);
}

} // namespace
