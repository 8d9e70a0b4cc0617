// The shifter: its answer, defaults, time step, keys, knobs, touchpad, drags, state lines
// and panels.
#include "tests/sources/shifter/shifter_fixture.h"

#include "gui/panel.h"
#include "tests/support/line_ranges.h"
#include "tests/support/panel_expect.h"

#include <array>
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Shifter = ShifterTest;

// Each listed code, 0x1FF included, must be answered with a pointer to shifter_working itself and
// its size in bytes. A message that returned early without filling in the answer would fail here,
// and the trailing code tells which one.
TEST_F(Shifter, AnswersEveryMessageWithItsWorkingState)
{
    for (uint32_t code : {1u, 2u, 3u, 5u, 6u, 7u, 8u, 9u, 10u, 12u, 13u, 14u, 15u, 0x1FFu}) {
        const module_msg answer = deck.send(code);
        EXPECT_EQ(answer.state, &shifter_working) << code;
        EXPECT_EQ(answer.state_size, static_cast<int32_t>(sizeof(shifter_state))) << code;
    }
}

TEST_F(Shifter, ResetKeepsSmoothAndTheDragPosition)
{
    // Every byte starts as 0x11, so no field holds its default by chance: a flag the reset missed
    // would read 17, neither 0 nor 1. The three fields that must survive then get values of their
    // own.
    std::memset(&shifter_working, 0x11, sizeof shifter_working);
    shifter_working.smooth = 40;
    shifter_working.drag_x = 7;
    shifter_working.drag_y = -3;
    deck.reset();
    const shifter_state &d = inst();
    EXPECT_EQ(d.smooth, 40);
    EXPECT_EQ(d.drag_x, 7);
    EXPECT_EQ(d.drag_y, -3);
    EXPECT_EQ(d.fade_speed, 127);
    EXPECT_EQ(d.wrap, 1);
    // Collected in arrays because these fields share one expected value. A failure shows the value
    // but not the field, so count along the list to find it.
    const int32_t zeros[] = {d.shift_x, d.shift_y, d.pulse_x, d.pulse_y, d.fade_satur, d.clear_count};
    for (int32_t z : zeros)
        EXPECT_EQ(z, 0);
    EXPECT_EQ(d.pos_x, 0.0f);
    EXPECT_EQ(d.step_y, 0.0f);
    const uint8_t flags[] = {d.hold, d.clear_now, d.clear_left, d.twirl, d.twirl_hold, d.shift, d.fire};
    for (uint8_t f : flags)
        EXPECT_EQ(f, 0);
}

TEST_F(Shifter, KeysWithoutCtrl)
{
    // Each row gives the whole checked state after one key press, not just the field that changes,
    // so a key that also disturbs a neighbour fails. The T Y U, G J and B N M keys surround H on a
    // QWERTY keyboard and pulse in that direction: T gives -1, -1 and M gives 1, 1. A digit from
    // the table sets clear_count and the countdown clear_left together, so '3' gives 3 and 3.
    struct {
        uint8_t key;
        const char *what;
        float pos_x, step_x, step_y;
        int32_t shift_x, shift_y, pulse_x, pulse_y, clear_count;
        uint8_t clear_left, clear_now;
    } cases[] = {
        // From pos_x 5, step_x 1, step_y 1, shift 2, 2, clear 0.
        {'W', "shift_x + 1", 5, 1, 1, 3, 2, 0, 0, 0, 0, 0},
        {'Q', "shift_x - 1", 5, 1, 1, 1, 2, 0, 0, 0, 0, 0},
        {'Z', "shift_y + 1", 5, 1, 1, 2, 3, 0, 0, 0, 0, 0},
        {'A', "shift_y - 1", 5, 1, 1, 2, 1, 0, 0, 0, 0, 0},
        {'R', "step_x up", 5, 1.25f, 1, 2, 2, 0, 0, 0, 0, 0},
        {'E', "step_x down", 5, 0.75f, 1, 2, 2, 0, 0, 0, 0, 0},
        {'C', "step_y up", 5, 1, 1.25f, 2, 2, 0, 0, 0, 0, 0},
        {'D', "step_y down", 5, 1, 0.75f, 2, 2, 0, 0, 0, 0, 0},
        {'O', "x to rest", 0, 0, 1, 0, 2, 0, 0, 0, 0, 0},
        {'T', "pulse", 5, 1, 1, 2, 2, -1, -1, 0, 0, 0},
        {'Y', "pulse", 5, 1, 1, 2, 2, 0, -1, 0, 0, 0},
        {'U', "pulse", 5, 1, 1, 2, 2, 1, -1, 0, 0, 0},
        {'G', "pulse", 5, 1, 1, 2, 2, -1, 0, 0, 0, 0},
        {'J', "pulse", 5, 1, 1, 2, 2, 1, 0, 0, 0, 0},
        {'B', "pulse", 5, 1, 1, 2, 2, -1, 1, 0, 0, 0},
        {'N', "pulse", 5, 1, 1, 2, 2, 0, 1, 0, 0, 0},
        {'M', "pulse", 5, 1, 1, 2, 2, 1, 1, 0, 0, 0},
        {'I', "clear now", 5, 1, 1, 2, 2, 0, 0, 0, 0, 1},
        {'3', "clear every 3", 5, 1, 1, 2, 2, 0, 0, 3, 3, 0},
        {'9', "clear every 9", 5, 1, 1, 2, 2, 0, 0, 9, 9, 0},
        {'2', "nothing", 5, 1, 1, 2, 2, 0, 0, 0, 0, 0},
        {'K', "nothing", 5, 1, 1, 2, 2, 0, 0, 0, 0, 0},
    };
    // The state is rebuilt for each key, so the rows don't depend on their order. Position, steps
    // and shifts start away from zero, which lets 'O' show that it clears the x side (5, 1, 2 to
    // 0, 0, 0) and leaves the y side alone.
    for (const auto &c : cases) {
        shifter_state &s = inst();
        s = {};
        s.pos_x = 5;
        s.pos_y = 4;
        s.step_x = s.step_y = 1;
        s.shift_x = s.shift_y = 2;
        deck.key_down(c.key);
        EXPECT_EQ(s.pos_x, c.pos_x) << c.what;
        EXPECT_EQ(s.step_x, c.step_x) << c.what;
        EXPECT_EQ(s.step_y, c.step_y) << c.what;
        EXPECT_EQ(s.shift_x, c.shift_x) << c.what;
        EXPECT_EQ(s.shift_y, c.shift_y) << c.what;
        EXPECT_EQ(s.pulse_x, c.pulse_x) << c.what;
        EXPECT_EQ(s.pulse_y, c.pulse_y) << c.what;
        EXPECT_EQ(s.clear_count, c.clear_count) << c.what;
        EXPECT_EQ(s.clear_left, c.clear_left) << c.what;
        EXPECT_EQ(s.clear_now, c.clear_now) << c.what;
        // No key in the table moves pos_y, so it has no column; 'P', which does, is pressed on its
        // own below.
        EXPECT_EQ(s.pos_y, 4.0f) << c.what;
    }
    // '0' can't be a row above: the clear counters start at 0 there, so the key would seem to do
    // nothing. From 5 and 2 it must stop the periodic clear and drop the countdown already
    // running.
    inst().clear_count = 5;
    inst().clear_left = 2;
    deck.key_down('0');
    EXPECT_EQ(inst().clear_count, 0);
    EXPECT_EQ(inst().clear_left, 0);
    // 'P' is the y counterpart of 'O': position, step and shift of that axis all go to 0.
    inst().pos_y = 3;
    inst().step_y = 2;
    inst().shift_y = 4;
    deck.key_down('P');
    EXPECT_EQ(inst().pos_y, 0.0f);
    EXPECT_EQ(inst().step_y, 0.0f);
    EXPECT_EQ(inst().shift_y, 0);
}

TEST_F(Shifter, KeysWithTheLeftCtrlOnlyToggleAndSaturate)
{
    // The same key means different things with and without the left Ctrl: 'Z' toggles twirl with
    // it and adds 1 to shift_y without it. The shift_y column therefore proves that a Ctrl press
    // doesn't fall through to the plain key. Holding the right Ctrl as well changes nothing, but
    // the right Ctrl alone blocks both meanings.
    struct {
        uint8_t key, modifiers;
        uint8_t twirl, twirl_hold, shift, fire;
        int32_t fade_satur, shift_y;
    } cases[] = {
        {'Z', source_deck::lctrl, 1, 0, 0, 0, 0, 0},
        {'K', source_deck::lctrl, 0, 1, 0, 0, 0, 0},
        {'X', source_deck::lctrl, 0, 0, 1, 0, 0, 0},
        {'C', source_deck::lctrl, 0, 0, 0, 1, 0, 0},
        {'7', source_deck::lctrl, 0, 0, 0, 0, 7, 0},
        {'0', source_deck::lctrl, 0, 0, 0, 0, 0, 0},
        {'Z', source_deck::lctrl | source_deck::rctrl, 1, 0, 0, 0, 0, 0},
        {'Z', source_deck::rctrl, 0, 0, 0, 0, 0, 0}, // the right Ctrl alone: nothing
        {'Z', 0, 0, 0, 0, 0, 0, 1},                  // without Ctrl: the first table
    };
    for (const auto &c : cases) {
        shifter_state &s = inst();
        s = {};
        s.fade_satur = 0;
        deck.key_down(c.key, c.modifiers);
        EXPECT_EQ(s.twirl, c.twirl) << c.key << " " << int(c.modifiers);
        EXPECT_EQ(s.twirl_hold, c.twirl_hold) << c.key;
        EXPECT_EQ(s.shift, c.shift) << c.key;
        EXPECT_EQ(s.fire, c.fire) << c.key;
        EXPECT_EQ(s.fade_satur, c.fade_satur) << c.key;
        EXPECT_EQ(s.shift_y, c.shift_y) << c.key;
    }
    // The last row left twirl at 0, so the first press turns it on and the second turns it off
    // again.
    deck.key_down('Z', source_deck::lctrl);
    deck.key_down('Z', source_deck::lctrl);
    EXPECT_EQ(inst().twirl, 0); // a toggle
    deck.key_up('I');
    EXPECT_EQ(inst().clear_now, 0);
}

TEST_F(Shifter, KnobsMoveStepsAndFadeFourTimesWithTheLeftCtrl)
{
    // The checks build on each other, starting from the defaults: steps at 0 and fade_speed at
    // 127. Moving or removing a turn changes the numbers expected after it.
    shifter_state &s = inst();
    deck.knob(0, 3);
    EXPECT_EQ(s.step_x, 3.0f);
    // The second knob runs backwards: two clicks up give step_y -2.
    deck.knob(1, 2);
    EXPECT_EQ(s.step_y, -2.0f);
    // With the left Ctrl one click counts as four: 3 - 1 * 4 = -1.
    deck.knob(0, -1, source_deck::lctrl);
    EXPECT_EQ(s.step_x, -1.0f);
    deck.knob(2, -5);
    EXPECT_EQ(s.fade_speed, 122);
    // 122 + 10 * 4 = 162 is cut to 127. The knob's ceiling is lower than that of a state line or
    // the panel's number field, which both go up to 238.
    deck.knob(2, 10, source_deck::lctrl);
    EXPECT_EQ(s.fade_speed, 127); // held to 0..127
    // 127 - 64 * 4 = -129, held at 0.
    deck.knob(2, -64, source_deck::lctrl);
    EXPECT_EQ(s.fade_speed, 0);
    // Had the turn been taken, step_x would be 4 instead of staying at -1.
    deck.knob_in_bank(2, 0, 5); // another deck's bank
    EXPECT_EQ(s.step_x, -1.0f);
}

TEST_F(Shifter, TheTouchpadSetsTheOffsetOnTheRowsPage)
{
    // The pad has a dead zone: 61 to 65 all give 0, so a finger near the middle leaves the offset
    // at rest. Outside it the offset counts from the nearer edge, without a jump: 30 - 61 = -31
    // and 66 - 65 = 1. The ends are therefore -61 and 62, not quite symmetrical.
    struct {
        uint8_t x;
        int32_t shift_x;
    } xs[] = {{61, 0}, {62, 0}, {63, 0}, {64, 0}, {65, 0}, {0, -61}, {30, -31}, {66, 1}, {127, 62}};
    source_deck::touchpad(1, 1, -1, 0, 0);
    for (const auto &c : xs) {
        deck.control("midi_touchpad_x", c.x);
        EXPECT_EQ(inst().shift_x, c.shift_x) << int(c.x);
    }
    // The y axis is reversed, and these rows follow 63 - y: 0 gives 63 and 127 gives -64.
    struct {
        uint8_t y;
        int32_t shift_y;
    } ys[] = {{0, 63}, {127, -64}, {63, 0}};
    for (const auto &c : ys) {
        deck.control("midi_touchpad_y", c.y);
        EXPECT_EQ(inst().shift_y, c.shift_y) << int(c.y);
    }
    // Another row's page, or the touchpad off: nothing.
    source_deck::touchpad(1, 2, -1, 0, 0);
    // The value sent is 0, which would give -61 if it were accepted, so the 62 left by the last x
    // row shows that both messages were ignored.
    deck.control("midi_touchpad_x", 0);
    source_deck::touchpad(0, 1, -1, 0, 0);
    deck.control("midi_touchpad_x", 0);
    EXPECT_EQ(inst().shift_x, 62);
}

TEST_F(Shifter, ADragZeroesThePositionThenAddsTheTravelByEighths)
{
    // The position starts away from 0, so that the zeroing at the start of a drag can be seen.
    shifter_state &s = inst();
    s.pos_x = 30;
    s.pos_y = 20;
    deck.mouse(10, 10, 0, 1); // the drag starts: position 0
    EXPECT_EQ(s.pos_x, 0.0f);
    EXPECT_EQ(s.pos_y, 0.0f);
    // The pointer is stored with each drag message, and the next travel is measured from there,
    // not from where the button went down.
    EXPECT_EQ(s.drag_x, 10);
    deck.mouse(27, 2, 0, 1); // 17 / 8 = 2 across, -8 / 8 = -1 down: pos_y + 1
    EXPECT_EQ(s.pos_x, 2.0f);
    EXPECT_EQ(s.pos_y, 1.0f);
    // The travel is 20 - 27 = -7, which adds nothing, yet drag_x still moves to 20. The remainder
    // is lost, so a slow drag of fewer than 8 pixels per message never moves the position.
    deck.mouse(20, 2, 0, 1); // -7 / 8 rounds toward 0
    EXPECT_EQ(s.pos_x, 2.0f);
    EXPECT_EQ(s.drag_x, 20);
    deck.mouse(50, 50, 1, 0); // released: the drag ends
    // If the release had not ended the drag, this message would add to the 2 already in pos_x
    // instead of setting it to 0.
    deck.mouse(60, 2, 0, 1);  // a new drag starts again from 0
    EXPECT_EQ(s.pos_x, 0.0f);
    EXPECT_EQ(s.pos_y, 0.0f);
    deck.mouse(60, 2, 0, 0);
}

TEST_F(Shifter, TheTimeStepAddsTheStep)
{
    // Both calls add one full step whatever time they carry: 2 * 0.5 = 1 and 2 * -2 = -4.
    inst().step_x = 0.5f;
    inst().step_y = -2.0f;
    deck.time_step(40);
    deck.time_step(0); // the elapsed time is not used
    EXPECT_EQ(inst().pos_x, 1.0f);
    EXPECT_EQ(inst().pos_y, -4.0f);
}

TEST_F(Shifter, WritesItsLinesWithBareFlagWords)
{
    // In the default state the numbers are written even at 0, but clear_count is left out while it
    // is 0. A flag appears as its bare name when set and not at all when clear, which is why only
    // wrap shows up here.
    EXPECT_EQ(deck.write_state(), (std::vector<std::string>{"pos_x,0.000000", "pos_y,0.000000", "step_x,0.000000",
                                                             "step_y,0.000000", "pulse_x,0", "pulse_y,0",
                                                             "fade_speed,127", "fade_satur,0", "wrap"}));
    shifter_state &s = inst();
    s.pos_x = 1.5f;
    s.step_y = -0.25f;
    s.pulse_x = -1;
    // Turned off so that the word wrap, written by default, must vanish from the second list.
    s.wrap = 0;
    s.hold = 1;
    s.clear_count = 5;
    s.twirl = 1;
    s.fire = 1;
    s.shift_x = 9;  // not written
    s.smooth = 12;  // not written
    s.clear_left = 3;
    // Line order matters in this comparison: clear_count stands between the words hold and twirl,
    // not with the other numbers. The countdown clear_left, though set, gets no line.
    EXPECT_EQ(deck.write_state(), (std::vector<std::string>{"pos_x,1.500000", "pos_y,0.000000", "step_x,0.000000",
                                                             "step_y,-0.250000", "pulse_x,-1", "pulse_y,0",
                                                             "fade_speed,127", "fade_satur,0", "hold",
                                                             "clear_count,5", "twirl", "fire"}));
}

TEST_F(Shifter, ReadsItsLinesHeldToTheirRangesAndSetsFlagsOnly)
{
    shifter_state &s = inst();
    // The countdown must stay at 4 when clear_count,7 is read; unlike a digit key, a state line
    // doesn't restart it.
    s.clear_left = 4;
    // Wrap is on by default, so it is cleared first; otherwise the padded, upper-case word below
    // could be ignored unnoticed.
    s.wrap = 0;
    deck.read_lines({"pos_x,12.75", "step_y,-3.5e1", "pos_y,abc", "fade_speed,999", "fade_satur,-40",
                     "clear_count,7", "pulse_y,2", "twirl", "shift,0", "fire,1", " WRAP ", "smooth,9",
                     "shift_x,4", "twirl_holds"});
    EXPECT_EQ(s.pos_x, 12.75f);
    EXPECT_EQ(s.step_y, -35.0f);
    EXPECT_EQ(s.pos_y, 0.0f);
    EXPECT_EQ(s.fade_speed, 238);
    EXPECT_EQ(s.fade_satur, 0);
    EXPECT_EQ(s.clear_count, 7);
    EXPECT_EQ(s.clear_left, 4);
    EXPECT_EQ(s.pulse_y, 1);
    EXPECT_EQ(s.twirl, 1);
    EXPECT_EQ(s.shift, 1); // a bare word's value is not read
    EXPECT_EQ(s.fire, 1);
    EXPECT_EQ(s.wrap, 1);
    EXPECT_EQ(s.smooth, 0);
    EXPECT_EQ(s.shift_x, 0);
    // The line twirl_holds must not match on its beginning: a word has to agree in full.
    EXPECT_EQ(s.twirl_hold, 0);
}

TEST_F(Shifter, EveryNumberLineIsHeldToItsRangeAndRendersSafely)
{
    // These limits belong to the state lines. For fade_speed the top is 238, beyond the 127 that
    // the knob and the fader reach.
    const line_range ranges[] = {
        {"pulse_x", -1, 1}, {"pulse_y", -1, 1}, {"fade_speed", 0, 238}, {"fade_satur", 0, 32}, {"clear_count", 0, 32},
    };
    deck.load("shifter");
    // A fractional step and three effects are switched on first, so that the limits are tried with
    // them active.
    deck.read_lines({"step_x,1.5", "twirl", "shift", "fire"});
    expect_lines_clamped(env, deck, ranges);
}

TEST_F(Shifter, BuildsTwoSHIFTERPanelsWithTheirOwnPreviews)
{
    // The rows are in item order, and the casts below rely on it: the pad is item 1 and the
    // preview item 5, so inserting a row above either means changing those indices. Smooth and
    // fade_speed each have two controls on one field, and the fade fader stops at 127 while its
    // number goes to 238.
    const panel_expect rows[] = {
        {item_custom, 0, 0},
        {item_xy_pad, 5, 0},
        {item_label_list, 13, 5, "~165~~135~rst~134~ ~165~~135~r~134~ ~165~~135~r~134~"},
        {item_fader, 14, 0, "", offsetof(shifter_state, smooth), 3, 0, 64, 4},
        {item_fader, 1, 0, "", offsetof(shifter_state, fade_speed), 3, 0, 127, 4},
        {item_picture, 1, 9},
        {item_int, 20, 0, "~169~~167~~167~~170~shift x", offsetof(shifter_state, shift_x), 0, -64, 64},
        {item_int, 20, 1, "~169~~167~~167~~170~shift y", offsetof(shifter_state, shift_y), 0, -64, 64},
        {item_int, 20, 3, "~169~~167~~167~~170~fade", offsetof(shifter_state, fade_speed), 0, 0, 238},
        {item_int, 20, 4, "~169~~167~~167~~170~smooth", offsetof(shifter_state, smooth), 0, 0, 64},
        {item_int, 20, 6, "~169~~167~~167~~170~clear", offsetof(shifter_state, clear_count), 0, 0, 32},
        {item_int, 20, 7, "~169~~167~~167~~170~satur", offsetof(shifter_state, fade_satur), 0, 0, 32},
        {item_toggle, 21, 9, "fire", offsetof(shifter_state, fire)},
        {item_toggle, 20, 10, "twirl", offsetof(shifter_state, twirl)},
        {item_toggle, 20, 11, "shift", offsetof(shifter_state, shift)},
    };
    const std::array<panel *, 2> panels = deck.build_panels();
    ASSERT_NE(panels[0], nullptr);
    ASSERT_NE(panels[1], nullptr);
    const picture *previews[2] = {};
    for (int k = 0; k < 2; ++k) {
        const panel *p = panels[static_cast<size_t>(k)];
        EXPECT_STREQ(p->name, "SHIFTER");
        EXPECT_EQ(p->has_copies, 1);
        expect_panel_items(p, rows, &shifter_working);
        const auto *pad = static_cast<const xy_pad_item *>(panel_item_at(p, 1)->descriptor_copy);
        // 65 pixels span -64 to 64, so one pixel stands for two units of shift.
        EXPECT_EQ(pad->width, 65);
        EXPECT_EQ(pad->height, 65);
        EXPECT_EQ(pad->x_min, -64);
        EXPECT_EQ(pad->y_max, 64);
        // Both panels' pads point straight into the working state, so they edit the same offset
        // and need no copying back.
        EXPECT_EQ(pad->x_value, &shifter_working.shift_x);
        EXPECT_EQ(pad->y_value, &shifter_working.shift_y);
        previews[k] = static_cast<const picture_item *>(panel_item_at(p, 5)->descriptor_copy)->picture;
        ASSERT_NE(previews[k], nullptr);
        EXPECT_EQ(previews[k]->width, 80);
        EXPECT_EQ(previews[k]->height, 60);
        EXPECT_EQ(previews[k]->type, 2);
    }
    // The panels share their values but not their preview pictures. Building again must hand back
    // the same two panels, not new ones.
    EXPECT_NE(previews[0], previews[1]);
    EXPECT_EQ(deck.build_panels(), panels);

    // Label 0 resets both axes, 1 only x and 2 only y, in the order of the panel's three label
    // texts. Starting from 5 and 6 tells the axes apart.
    struct {
        int32_t label, shift_x, shift_y;
    } resets[] = {{0, 0, 0}, {1, 0, 6}, {2, 5, 0}};
    for (const auto &r : resets) {
        shifter_working.shift_x = 5;
        shifter_working.shift_y = 6;
        shifter_offset_reset(r.label);
        EXPECT_EQ(shifter_working.shift_x, r.shift_x) << r.label;
        EXPECT_EQ(shifter_working.shift_y, r.shift_y) << r.label;
    }
}

} // namespace
