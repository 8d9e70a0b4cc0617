// The controller dispatch: stored values, relative banks, the touchpad, the readers.
#include "tests/midi/midi_fixture.h"

#include "mixer/mixer.h"
#include "records/records.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using strings = std::vector<std::string>;

// The mixer_state field of a named mixer value.
int32_t mixer_value_of(const std::string &name)
{
    // The table ends with a row whose name is null.
    for (const mixer_value *row = mixer_values; row->name; ++row)
        if (row->name == name)
            return *row->value;
    // The failure is recorded but the test goes on, so a value still has to be returned.
    ADD_FAILURE() << "no mixer value " << name;
    return -1;
}

// Adds access to the relative knobs as a reader sees them, taken from the recorded deliveries and
// not from input_state.
class ControllerEvent : public midi_fixture {
protected:
    // The relative knobs of the input that deck 0 received with the last event.
    static const input_block &deck0_input()
    {
        // Searches from the newest delivery backwards, since one event reaches several receivers
        // and earlier events may still be listed.
        for (auto it = exec::deliveries.rbegin(); it != exec::deliveries.rend(); ++it)
            if (it->who == "deck 0")
                return it->in;
        // Static, so that the returned reference stays valid after the call when nothing was
        // found.
        static input_block none{};
        ADD_FAILURE() << "deck 0 received nothing";
        return none;
    }
};

// One event goes to the mixer step and to eight readers, the four decks before the four pfx. The
// change flag is back at 0 afterwards, while the value and the last controller stay.
TEST_F(ControllerEvent, StoresTheValueAndDispatchesInOrder)
{
    midi_mapper_init();
    forget();
    midi_controller_event(40, 99);

    EXPECT_EQ(midi_test::mixer_calls, strings{"mixer 40"});
    EXPECT_EQ(exec::receivers(), (strings{"deck 0", "deck 1", "deck 2", "deck 3", "pfx 0", "pfx 1", "pfx 2", "pfx 3"}));
    for (const exec::delivery &d : exec::deliveries)
        EXPECT_EQ(d.in.kind, 4) << d.who;
    EXPECT_EQ(midi_controls.last_controller, 40);
    EXPECT_EQ(midi_controls.last_value, 99);
    EXPECT_EQ(midi_controls.value[40], 99);
    EXPECT_EQ(midi_controls.changed[40], 0);
    EXPECT_EQ(input_state.kind, 4);
}

// Both numbers are first cut to their low byte, and then the value is held to 127. The order
// matters: 263 becomes 7 and not 127, and -1 becomes 255 and then 127. Controller 300 lands on 44.
TEST_F(ControllerEvent, ControllerAndValueAreCutAndHeldToMidiRange)
{
    midi_mapper_init();
    const struct {
        int32_t controller, value;
        uint8_t stored_at, stored;
    } cases[] = {
        {40, 127, 40, 127}, {300, 5, 44, 5}, {41, 200, 41, 127}, {42, 256 + 7, 42, 7}, {43, -1, 43, 127},
    };
    for (const auto &c : cases) {
        midi_controller_event(c.controller, c.value);
        EXPECT_EQ(midi_controls.last_controller, c.stored_at) << c.controller;
        EXPECT_EQ(midi_controls.value[c.stored_at], c.stored) << c.value;
        EXPECT_EQ(midi_controls.last_value, c.stored) << c.value;
    }
}

// The step is the value minus 64, so 65 gives 1 and 1 gives -63. Value 64, where this would be 0,
// gives -64 instead. The index is 8 times the bank plus the offset from its base: controller 27 in
// the second bank gives 8 + 7 = 15.
TEST_F(ControllerEvent, RelativeBankGivesSignedSteps)
{
    config("midi_relative_source2=20");
    midi_mapper_init();
    const struct {
        uint8_t controller, value;
        int index;
        int8_t step;
    } cases[] = {
        {20, 64, 8, -64}, {21, 65, 9, 1}, {22, 63, 10, -1}, {23, 0, 11, -64}, {27, 127, 15, 63}, {24, 1, 12, -63},
    };
    for (const auto &c : cases) {
        forget();
        midi_controller_event(c.controller, c.value);
        const input_block &in = deck0_input();
        // All 32 flags are checked, four banks of eight, so a step that also marks a neighbouring
        // knob fails.
        for (int k = 0; k < 32; ++k)
            EXPECT_EQ(in.relative_changed[k], k == c.index ? 1 : 0) << "controller " << int{c.controller} << " k " << k;
        EXPECT_EQ(in.relative_delta[c.index], c.step) << int{c.value};
        // The mixer and every reader still see the event.
        EXPECT_EQ(midi_test::mixer_calls.size(), 1u);
        EXPECT_EQ(exec::deliveries.size(), 8u);
    }
    // Controller 28 is outside the bank.
    forget();
    // The bank covers eight controllers, 20 to 27. The banks without keys sit at base 0 and do not
    // reach 28 either.
    midi_controller_event(28, 70);
    for (int k = 0; k < 32; ++k)
        EXPECT_EQ(deck0_input().relative_changed[k], 0) << k;
}

// The first two banks overlap on 12 to 17, and the earlier bank wins there: 12 gives index 2 and
// not 8. Controller 18 is past the first bank, so it falls to the second as 8 + 6 = 14.
TEST_F(ControllerEvent, FirstBankHoldingTheControllerTakesIt)
{
    config("midi_relative_source1=10");
    config("midi_relative_source2=12");
    config("midi_relative_source3=30");
    config("midi_relative_master=50");
    midi_mapper_init();
    const struct {
        uint8_t controller;
        int index;
    } cases[] = {{14, 4}, {17, 7}, {18, 14}, {12, 2}, {31, 17}, {57, 31}};
    for (const auto &c : cases) {
        forget();
        midi_controller_event(c.controller, 66);
        const input_block &in = deck0_input();
        for (int k = 0; k < 32; ++k)
            EXPECT_EQ(in.relative_changed[k], k == c.index ? 1 : 0) << int{c.controller} << " k " << k;
        EXPECT_EQ(in.relative_delta[c.index], 2);
    }
}

// A flag lasts for one event: the step on controller 21 clears the flag of 20 before setting its
// own. The frame reset clears the flags and also the stored steps.
TEST_F(ControllerEvent, FlagsOfTheLastEventAreClearedByTheNextAndByTheFrameReset)
{
    config("midi_relative_source1=20");
    midi_mapper_init();
    midi_controller_event(20, 70);
    EXPECT_EQ(input_state.relative_changed[0], 1);
    midi_controller_event(21, 70);
    EXPECT_EQ(input_state.relative_changed[0], 0);
    EXPECT_EQ(input_state.relative_changed[1], 1);
    input_frame_reset();
    for (int k = 0; k < 32; ++k)
        EXPECT_EQ(input_state.relative_changed[k], 0) << k;
    EXPECT_EQ(input_state.relative_delta[1], 0);
}

// The touchpad on controllers 30 (x), 31 (y), 32 (on/off) and 40..51 (buttons 1..12).
class Touchpad : public ControllerEvent {
protected:
    // The keys must be in the configuration before midi_mapper_init, which binds them. All pad
    // controllers lie from 30 up, clear of the relative banks, which take 0 to 7 when they have no
    // keys.
    void SetUp() override
    {
        ControllerEvent::SetUp();
        config("midi_touchpad_on");
        config("midi_touchpad_x=30");
        config("midi_touchpad_y=31");
        config("midi_touchpad_onoff=32");
        for (int n = 1; n <= 12; ++n) {
            // Button n sits on controller 39 + n, so button 1 is 40 and button 12 is 51; button()
            // relies on the same sum.
            const std::string line = "midi_touchpad_but" + std::to_string(n) + "=" + std::to_string(39 + n);
            config(line.c_str());
        }
        midi_mapper_init();
        forget();
    }

    // Presses and releases a button: the release's pass applies the press.
    static void button(int n)
    {
        midi_controller_event(39 + n, 127);
        midi_controller_event(39 + n, 0);
    }
    // The pad goes on with 127 and off with 0. It starts off after the init, so tests that move
    // the axes call this first.
    static void switch_on(bool on) { midi_controller_event(32, on ? 127 : 0); }
    static void x(uint8_t v) { midi_controller_event(30, v); }
    static void y(uint8_t v) { midi_controller_event(31, v); }
};

// Some targets take the doubled byte and others the raw value, so x 100 gives cross_fade2 200 but
// brightness 100. Pressing 5 or 6 twice moves on to a second mode, 6 or 8, and an empty list means
// that axis must leave the mixer alone.
TEST_F(Touchpad, ButtonsChooseWhatTheAxesMove)
{
    // After the buttons, x 100 then y 50 (doubled values: 200 and 100).
    const struct {
        std::vector<int> buttons;
        uint8_t mode;
        std::vector<std::pair<const char *, int32_t>> after_x, after_y;
    } cases[] = {
        {{1}, 1, {{"cross_fade2", 200}}, {{"cross_fade", 100}}},
        {{2}, 2, {{"brightness", 100}}, {{"contrast", 50}}},
        {{3}, 3, {{"colorize_color", 200}}, {{"colorize", 50}}},
        {{4}, 4, {{"blur", 100}}, {{"time_distort", 50}}},
        {{5, 5}, 6, {{"key_down", 200}}, {{"key_up", 100}}},
        {{6}, 7, {{"effect_row_pos_add", 100}}, {{"effect_row_start_add", 50}}},
        {{6, 6}, 8, {}, {{"effect_row_size", 50}}},
        {{7}, 9, {{"cross_fade3", 200}}, {}},
        {{8}, 0, {}, {}},
    };
    for (const auto &c : cases) {
        // Mode and mixer values carry over from one event to the next, so each case starts again
        // from mode 1 and an empty mixer.
        midi_touchpad.mode = 1;
        mixer_state = {};
        switch_on(true);
        for (int b : c.buttons)
            button(b);
        EXPECT_EQ(midi_touchpad.mode, c.mode);
        // The whole block is kept so that an axis without a target can be shown to change no field
        // at all, and not just the ones named in the table.
        const mixer_state_block before = mixer_state;
        x(100);
        for (const auto &[name, v] : c.after_x)
            EXPECT_EQ(mixer_value_of(name), v) << name;
        if (c.after_x.empty()) {
            EXPECT_EQ(std::memcmp(&before, &mixer_state, sizeof before), 0) << int{c.mode};
        }
        const mixer_state_block after_x = mixer_state;
        y(50);
        for (const auto &[name, v] : c.after_y)
            EXPECT_EQ(mixer_value_of(name), v) << name;
        if (c.after_y.empty()) {
            EXPECT_EQ(std::memcmp(&after_x, &mixer_state, sizeof after_x), 0) << int{c.mode};
        }
    }
}

// Button 1 puts cross_fade on the y axis. The byte is twice the value, but 127 gives 255 and not
// 254, so the full range can be reached.
TEST_F(Touchpad, ByteValuesOfTheAxes)
{
    switch_on(true);
    button(1);
    const struct {
        uint8_t v;
        int32_t doubled;
    } cases[] = {{127, 255}, {126, 252}, {64, 128}, {0, 0}};
    for (const auto &c : cases) {
        y(c.v);
        EXPECT_EQ(mixer_state.cross_fade, c.doubled) << int{c.v};
    }
}

// A press is stored first and changes the mode when the next controller event arrives, whichever
// controller that is. This is why button() also sends the release.
TEST_F(Touchpad, AButtonActsAtTheStartOfTheNextPass)
{
    switch_on(true);
    midi_controller_event(41, 127); // button 2 pressed: stored
    EXPECT_EQ(midi_touchpad.button, 2);
    EXPECT_EQ(midi_touchpad.mode, 1);
    // The stored press is applied before the axis is handled, so this very event already moves
    // brightness and not cross_fade2.
    x(100);                         // the next pass applies it first
    EXPECT_EQ(midi_touchpad.mode, 2);
    EXPECT_EQ(midi_touchpad.button, 0);
    EXPECT_EQ(mixer_state.brightness, 100);

    // A release with no stored press changes nothing but ends the scan.
    midi_controller_event(41, 0);
    EXPECT_EQ(midi_touchpad.button, 0);
    EXPECT_EQ(midi_touchpad.mode, 2);
}

// Buttons 9 to 12 stand for pages 0 to 3 and modes 10 to 13. Repeated presses of one page button
// swap between selected and held, and at most one of the two is set at a time. The pad is never
// switched on here, as buttons work without it.
TEST_F(Touchpad, PageButtonSelectsThenHolds)
{
    const struct {
        int32_t selected, held;
    } after[] = {{0, -1}, {-1, 0}, {0, -1}};
    for (const auto &a : after) {
        button(9);
        x(10); // a pass that applies the release's press
        EXPECT_EQ(midi_touchpad.selected_page, a.selected);
        EXPECT_EQ(midi_touchpad.held_page, a.held);
        EXPECT_EQ(midi_touchpad.mode, 10);
    }
    // Another page's button selects that page; a mode button lets every page go.
    button(12);
    x(10);
    EXPECT_EQ(midi_touchpad.selected_page, 3);
    EXPECT_EQ(midi_touchpad.mode, 13);
    // Button 3 picks a mixer mode, which resets both page fields to -1.
    button(3);
    x(10);
    EXPECT_EQ(midi_touchpad.selected_page, -1);
    EXPECT_EQ(midi_touchpad.held_page, -1);
}

// In the page modes the axes keep their raw values in the pad state, and midi_touchpad_param
// scales them to the caller's range: y 64 over 0 to 127 stays 64, and x 127 over 0 to 255 gives
// 255.
TEST_F(Touchpad, PageModesMoveThePadForTheParameterReaders)
{
    switch_on(true);
    button(10);
    button(10); // page 1 held once the next pass runs
    x(127);
    y(64);
    EXPECT_EQ(midi_touchpad.held_page, 1);
    EXPECT_EQ(midi_touchpad.x, 127);
    EXPECT_EQ(midi_touchpad.y, 64);
    int32_t out = 0;
    EXPECT_EQ(midi_touchpad_param(1, &out, 'L', 0, 255), 1);
    EXPECT_EQ(out, 255);
    midi_touchpad_param(1, &out, 'M', 0, 127);
    EXPECT_EQ(out, 64);
}

TEST_F(Touchpad, OffPadIgnoresTheAxesButNotTheButtons)
{
    // Switched on first, so that the 0 seen below comes from the off event and not from the init.
    switch_on(true);
    switch_on(false);
    EXPECT_EQ(midi_touchpad.on, 0);
    button(2);
    x(90);
    y(90);
    EXPECT_EQ(midi_touchpad.mode, 2);
    EXPECT_EQ(mixer_state.brightness, 0);
    EXPECT_EQ(mixer_state.contrast, 0);
}

TEST_F(Touchpad, ControllersOfTheFirstBankNeverReachThePad)
{
    // Emptying the table drops the keys from SetUp, and clearing the map drops the bindings
    // already made from them. Without both, the switch would stay on controller 32.
    config_table = config_store{};
    config("interactive");
    config("midi_touchpad_on");
    config("midi_touchpad_onoff=3"); // inside the first bank's 0..7 without relative keys
    midi_test::map_clear();
    midi_mapper_init();
    midi_controller_event(3, 127);
    // The relative bank takes controller 3 before the pad sees it, so a pad controller has to lie
    // outside the banks to work.
    EXPECT_EQ(midi_touchpad.on, 0);
    EXPECT_EQ(input_state.relative_changed[3], 1);
}

// One press of button 5 gives the mouse mode. Here x is v * 639 / 127, and y is 479 - v * 479 /
// 127, so a higher pad value moves the mouse up.
TEST_F(Touchpad, MouseModeMovesTheMouseOfTheFocusDeck)
{
    switch_on(true);
    button(5);
    focus_layer = 0;
    // The pad spans 640 x 480 pixels, y upwards; the other coordinate is the input's.
    const struct {
        bool x_axis;
        uint8_t v;
        int32_t x, y;
        const char *event;
    } cases[] = {
        {true, 127, 639, 100, "750 mouse_position 639,100 1"},
        {true, 0, 0, 100, "750 mouse_position 0,100 1"},
        {true, 64, 322, 100, "750 mouse_position 322,100 1"}, // 64 * 639 / 127
        {false, 127, 200, 0, "750 mouse_position 200,0 1"},
        {false, 0, 200, 479, "750 mouse_position 200,479 1"},
        {false, 64, 200, 238, "750 mouse_position 200,238 1"}, // 479 - 64 * 479 / 127
    };
    for (const auto &c : cases) {
        events_clear();
        forget();
        // Set again for each case, because a move overwrites the input position and the axis not
        // moved is taken from it.
        input_state.mouse_x = 200;
        input_state.mouse_y = 100;
        c.x_axis ? x(c.v) : y(c.v);
        EXPECT_EQ(list_events(), strings{c.event});
        // The focus deck gets the move first as a mouse event, then every reader as usual.
        ASSERT_EQ(exec::deliveries.size(), 10u);
        EXPECT_EQ(exec::deliveries[0].who, "deck 0");
        EXPECT_EQ(exec::deliveries[0].in.mouse_x, c.x);
        EXPECT_EQ(exec::deliveries[0].in.mouse_y, c.y);
        EXPECT_EQ(exec::deliveries[1].who, "pfx 0");
        for (const exec::delivery &d : exec::deliveries)
            EXPECT_EQ(d.in.kind, 3) << d.who;
        EXPECT_EQ(mouse_layers[3].x, c.x);
        EXPECT_EQ(mouse_layers[3].y, c.y);
    }
}

TEST_F(Touchpad, ReplayedControllerLinesMoveTheMixer)
{
    // midiOFF lines as a record script holds them, through the executor.
    run("midiOFF", "midi_touchpad_onoff,127");
    run("midiOFF", "midi_touchpad_but1,127");
    run("midiOFF", "midi_touchpad_but1,0");
    run("midiOFF", "midi_touchpad_y,lctrl-64");
    EXPECT_EQ(mixer_state.cross_fade, 128);
    run("midiOFF", "31,127"); // the controller by number
    EXPECT_EQ(mixer_state.cross_fade, 255);
    EXPECT_EQ(input_state.input_lctrl, 0); // the modifiers held during the line are put back
}

} // namespace

namespace {

TEST_F(ControllerEvent, ReplayedLineMovesTheMixerThroughItsMidiStep)
{
    config("midi_mixer_blur=20");
    config("midi_mixer_xfade=21");
    midi_mapper_init();
    // Links the mixer's own step, so that the dispatch really changes mixer_state through the
    // bound rows: blur takes the raw 99, while the crossfade takes the byte value, 255 for 127.
    midi_links.mixer_midi_apply = mixer_midi_apply;
    run("midiOFF", "midi_mixer_blur,99");
    run("midiOFF", "21,127");
    EXPECT_EQ(mixer_state.blur, 99);
    EXPECT_EQ(mixer_state.cross_fade, 255);
}

} // namespace
