// The joystick poll with a fake joystick.
#include "tests/midi/midi_fixture.h"

#include <gtest/gtest.h>

namespace {

using strings = std::vector<std::string>;

// Runs joystick_poll against a made-up joystick. SetUp swaps the global joystick_reader for
// fake_read, so a test sets reading, calls joystick_poll and checks the fades, button states and
// trigger events that result. Since the reader, the triggers and the button states are globals,
// SetUp starts them afresh and TearDown puts the real reader back before the base class cleans up.
class Joystick : public midi_fixture {
protected:
    void SetUp() override
    {
        midi_fixture::SetUp();
        saved_reader_ = joystick_reader;
        joystick_reader = fake_read;
        present = true;
        // Both axes at 32767 give zero steps, so a test that only changes the buttons leaves the
        // fades alone.
        reading = {32767, 32767, 0};
        triggers_clear();
        for (int32_t &change : joystick_button_states)
            change = 0;
    }
    void TearDown() override
    {
        joystick_reader = saved_reader_;
        triggers_clear();
        midi_fixture::TearDown();
    }

    static bool fake_read(joystick_reading *r)
    {
        if (!present)
            return false;
        *r = reading;
        return true;
    }

    // Static because fake_read is called through a plain function pointer and has no object to
    // read from. They outlive a test, hence the reset in SetUp.
    static inline bool present = true;
    static inline joystick_reading reading{};

private:
    bool (*saved_reader_)(joystick_reading *) = nullptr;
};

TEST_F(Joystick, AxesMoveTheFirstTwoCrossFades)
{
    // Steps worked out by hand: (position - 32767) / 2048, truncated toward zero.
    const struct {
        // x adds its steps to fade2 and y subtracts its steps from fade: y 0 gives -32767 / 2048 =
        // -15, so 100 becomes 115.
        int32_t x, y;
        int32_t fade, fade2;     // before
        int32_t fade_after, fade2_after;
    } cases[] = {
        {32767, 32767, 100, 100, 100, 100},
        {32767 + 2047, 32767 - 2047, 100, 100, 100, 100}, // the dead zone
        {32767, 0, 100, 100, 115, 100},                   // y 0 raises by 15
        {32767, 65535, 100, 100, 84, 100},                // y 65535 lowers by 16
        {0, 32767, 100, 100, 100, 85},
        {65535, 32767, 100, 100, 100, 116},
        {32767 + 2048, 32767, 100, 100, 100, 101},
        {32767, 0, 250, 100, 255, 100},                   // held to 0..255
        {0, 65535, 10, 5, 0, 0},
    };
    for (const auto &c : cases) {
        reading = {c.x, c.y, 0};
        // A poll moves the fades from where they stand, so each case sets both again.
        mixer_state.cross_fade = c.fade;
        mixer_state.cross_fade2 = c.fade2;
        joystick_poll();
        EXPECT_EQ(mixer_state.cross_fade, c.fade_after) << c.x << "," << c.y;
        EXPECT_EQ(mixer_state.cross_fade2, c.fade2_after) << c.x << "," << c.y;
    }
}

TEST_F(Joystick, WithoutAJoystickNothingChanges)
{
    present = false;
    mixer_state.cross_fade = 7;
    // Full deflection and button 1 down: if this reading were used, the fade would go from 7 to 22
    // and button 1 would change state.
    reading = {0, 0, 1};
    joystick_poll();
    EXPECT_EQ(mixer_state.cross_fade, 7);
    EXPECT_EQ(joystick_button_states[0], 0);
    EXPECT_EQ(joystick_state.buttons, 0u);
}

TEST_F(Joystick, ButtonEdgesFireTheirTriggersOnce)
{
    // The number before the first comma is the button, counted from 1: button 1 is bit 0 of the
    // mask and button 32 is bit 31.
    trigger_insert("joy_button_down", "1,log,down1");
    trigger_insert("joy_button_up", "1,log,up1");
    trigger_insert("joy_button_up", "2,log,up2");
    trigger_insert("joy_button_down", "32,log,down32");

    const struct {
        uint32_t buttons;
        // 0 before any edge, 1 from a press on, 2 from a release on.
        std::vector<int32_t> states; // buttons 1, 2, 32
        strings events;
    } polls[] = {
        {0x1, {1, 0, 0}, {"750 log down1 0"}},
        {0x1, {1, 0, 0}, {}}, // unchanged: nothing fires, the states stay
        {0x2, {2, 1, 0}, {"750 log up1 0"}},
        {0x80000001u, {1, 2, 1}, {"750 log down1 0", "750 log down32 0", "750 log up2 0"}}, // down first
        {0x80000001u, {1, 2, 1}, {}},
    };
    for (const auto &p : polls) {
        events_clear();
        reading.buttons = p.buttons;
        joystick_poll();
        EXPECT_EQ(joystick_button_states[0], p.states[0]) << std::hex << p.buttons;
        EXPECT_EQ(joystick_button_states[1], p.states[1]) << std::hex << p.buttons;
        EXPECT_EQ(joystick_button_states[31], p.states[2]) << std::hex << p.buttons;
        EXPECT_EQ(list_events(), p.events) << std::hex << p.buttons;
        // The mask just polled becomes the one the next poll compares against to find edges.
        EXPECT_EQ(joystick_state.previous, p.buttons);
    }
    // The frame's input reset clears the states.
    input_frame_reset();
    EXPECT_EQ(joystick_button_states[0], 0);
    EXPECT_EQ(joystick_button_states[31], 0);
}

} // namespace
