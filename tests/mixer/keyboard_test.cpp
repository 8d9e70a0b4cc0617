// The mixer keyboard: focus, deck and fader keys.
#include "tests/mixer/keyboard_fixture.h"

namespace {


// The arrows pick a fixed focus whatever the old one was: Down 0, Up 1, Right 2 and Left 5. Left
// with Right Ctrl gives 6, also when Left Ctrl is held too, while Left Ctrl alone keeps the focus.
// Shift and Left Alt do not stop an arrow, and Home is here as a key that must leave the focus
// alone.
TEST_F(MixerKeyboard, ArrowsMoveTheFocus)
{
    const struct {
        int32_t start;
        int key;
        const char *modifiers;
        int32_t expected;
    } cases[] = {
        {5, keys::down, "", 0},         {5, keys::up, "", 1},           {5, keys::right, "", 2},
        {0, keys::left, "", 5},         {0, keys::left, "rctrl", 6},    {0, keys::left, "lctrl rctrl", 6},
        {0, keys::left, "lctrl", 0},    {5, keys::down, "lctrl", 5},    {5, keys::down, "shift", 0},
        {7, keys::up, "lalt", 1},       {8, keys::right, "", 2},        {1, keys::home, "", 1},
    };
    // The focus is set again for each row, so a row does not depend on where the one before it
    // ended.
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << " key " << c.key << " " << c.modifiers);
        focus_layer = c.start;
        press(c.key, c.modifiers);
        EXPECT_EQ(focus_layer, c.expected);
    }
}

// A first press stores its time in focus_right_time, and a second one less than 200 ms later gives
// the third fader and clears the time to 0. The press at 1549 comes 199 ms after the one at 1350
// and is quick; the press at 1800 comes exactly 200 ms after 1600 and is not.
TEST_F(MixerKeyboard, RightCtrlRightGivesTheMasterDeckOrOnASecondQuickPressTheThirdFader)
{
    const struct {
        int32_t now;
        const char *modifiers;
        // Here right_time is the time of the first press still waiting for its second, or 0 when
        // none waits. At 120 ms the stored 0 must not be read as a press made 120 ms earlier.
        int32_t focus, right_time;
    } presses[] = {
        {1000, "rctrl", 3, 1000}, // master
        {1150, "rctrl", 7, 0},    // within 200 ms: the third fader
        {1350, "rctrl", 3, 1350}, // 200 ms after the second: master again
        {1549, "rctrl ralt", 8, 0}, // quick, with Right Alt: the tool deck
        {1600, "rctrl", 3, 1600},
        {1800, "rctrl", 3, 1800}, // exactly 200 ms later counts as a new first press
        {900, "rctrl", 3, 900},   // the clock was set back: a first press, not a second
        {950, "rctrl", 7, 0},
        {120, "rctrl", 3, 120},   // early in a run, with no first press waiting
        {170, "rctrl", 7, 0},
    };
    // Set once, before the loop, because the rows form one sequence: each press is judged against
    // the time the press before it left behind. Rows cannot be reordered or removed on their own.
    focus_layer = 0;
    for (const auto &p : presses) {
        SCOPED_TRACE(p.now);
        upcalls::now_ms = p.now;
        press(keys::right, p.modifiers);
        EXPECT_EQ(focus_layer, p.focus);
        EXPECT_EQ(focus_right_time, p.right_time);
    }
}

// With Left Ctrl, Down, Up and Right restart the module in deck 0, 1 or 2 and keep the focus. With
// Right Ctrl, Down and Up ask for a copy between decks 0 and 1 through a link, and send the module
// nothing. An empty deck gives neither messages nor a request.
TEST_F(MixerKeyboard, CtrlArrowsRestartSourcesAndAskForDeckCopies)
{
    // Looked up by name, so the expected messages stay right when the module's row number changes.
    const int32_t plasma = row_of("plasma");
    const struct {
        int key;
        const char *modifiers;
        std::vector<int32_t> filled; // decks holding plasma
        std::vector<std::pair<int, uint32_t>> messages;
        // In a request such as "deck op 1 1>0" the deck before the arrow is the source and the one
        // after it the target, so the copy depends on deck 1 being filled.
        std::vector<std::string> links;
        int32_t focus; // from 5
    } cases[] = {
        {keys::down, "lctrl", {0}, {{plasma, module_msg_close}, {plasma, module_msg_reset}}, {}, 5},
        {keys::down, "lctrl", {1}, {}, {}, 5}, // an empty deck 0 is left alone
        {keys::up, "lctrl", {1}, {{plasma, module_msg_close}, {plasma, module_msg_reset}}, {}, 5},
        {keys::right, "lctrl", {2}, {{plasma, module_msg_close}, {plasma, module_msg_reset}}, {}, 5},
        {keys::down, "rctrl", {1}, {}, {"deck op 1 1>0"}, 5},
        {keys::down, "rctrl", {0}, {}, {}, 5}, // deck 1 is empty: nothing to copy
        {keys::up, "rctrl", {0}, {}, {"deck op 1 0>1"}, 5},
        {keys::up, "rctrl", {1}, {}, {}, 5},
        // Both Ctrl keys: the restart, then the copy request.
        {keys::down, "lctrl rctrl", {0, 1}, {{plasma, module_msg_close}, {plasma, module_msg_reset}}, {"deck op 1 1>0"}, 5},
        // Right with both: the focus change, then the restart.
        {keys::right, "lctrl rctrl", {2}, {{plasma, module_msg_close}, {plasma, module_msg_reset}}, {}, 3},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.key << " " << c.modifiers);
        // The value -1 marks a deck as empty. Decks 0 to 3 are emptied first, or a deck filled by
        // an earlier row could answer a key that should find nothing.
        for (uint32_t k = 0; k < 4; ++k)
            decks[k].module = -1;
        for (int32_t k : c.filled)
            decks[k].module = plasma;
        focus_layer = 5;
        // No first Right press may be waiting. With the clock fixed at 5000, a time left by an
        // earlier row would turn the last row's Right into a quick second press, giving focus 7
        // instead of 3.
        focus_right_time = 0;
        upcalls::now_ms = 5000;
        // Both logs are emptied just before the press, so the comparisons below see this key's
        // effects and nothing older.
        fakes::calls.clear();
        keys::links.clear();
        press(c.key, c.modifiers);
        // The whole sequence is compared, so the close message has to come before the reset, and
        // an extra or repeated message fails the row.
        EXPECT_EQ(fakes::sequence(), c.messages);
        EXPECT_EQ(keys::links, c.links);
        EXPECT_EQ(focus_layer, c.focus);
        for (int32_t k : c.filled)
            EXPECT_EQ(decks[k].module, plasma); // restarted, not emptied
    }
}

// A type key acts on the fader that has the focus, and only without modifiers. The switch shows in
// two places, the fader's type name and one recorded event; a key that switches nothing must leave
// both alone.
TEST_F(MixerKeyboard, FaderTypeKeysSwitchTheFocusedFaderAndRecordIt)
{
    const struct {
        int32_t focus;
        int key;
        const char *modifiers;
        // The recorded value is the type name, followed by a comma and the parameter when the type
        // has one, as in "lumakey,luma".
        const char *event, *value; // null: nothing switched
    } cases[] = {
        {5, '8', "", "fader", "lumakey,luma"}, // its start message gives the parameter
        {6, '1', "", "fader2", "cross"},
        {7, 'A', "", "fader3", "alfa"},
        {5, 'T', "", "fader", "movebox"},
        {5, '8', "shift", nullptr, nullptr},
        {5, '8', "lctrl", nullptr, nullptr},
        {5, '8', "ralt", nullptr, nullptr},
        {5, 'J', "", nullptr, nullptr}, // no type has this key
        {0, '8', "", nullptr, nullptr}, // a deck focus
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.focus << " " << char(c.key) << " " << c.modifiers);
        // The mixer is started afresh for each row, which puts the three faders back to "cross".
        // The rows without a switch rely on that.
        start_mixer();
        upcalls::events.clear();
        upcalls::now_ms = 640;
        focus_layer = c.focus;
        press(c.key, c.modifiers);
        const mixer_state_block &s = mixer_state;
        // The names stand in focus order, 5, 6 and 7, so that focus - 5 is the index of the
        // focused fader.
        const std::vector<std::string> names = {s.fader_type_name, s.fader2_type_name, s.fader3_type_name};
        if (!c.event) {
            EXPECT_EQ(names, (std::vector<std::string>{"cross", "cross", "cross"}));
            EXPECT_TRUE(upcalls::events.empty());
            continue;
        }
        // Reached only by rows with an expected value, since a std::string must not be built from
        // a null pointer.
        const std::string value = c.value;
        // Only the part before the comma is the type name. For "cross" find gives npos and substr
        // returns the whole text.
        EXPECT_EQ(names[size_t(c.focus - 5)], value.substr(0, value.find(',')));
        // Exactly one event is expected, stamped with the clock value set above. The "cross" row
        // needs this check: the second fader already had that type, so its name alone would not
        // show that the key acted.
        EXPECT_EQ(upcalls::events, (std::vector<upcalls::event>{{640, c.event, c.value, 1}}));
    }
}

// The first two faders get the same type, so both start with the parameter "luma". An edit that
// reached the wrong fader would then show up in the other one's parameter.
TEST_F(MixerKeyboard, LeftCtrlEditsTheFocusedFadersParameter)
{
    focus_layer = 5;
    press('8');
    focus_layer = 6;
    press('8');
    EXPECT_STREQ(mixer_state.fader2_param, "luma");
    press('X', "lctrl"); // the luma types' edit: X chooses "rgb"
    EXPECT_STREQ(mixer_state.fader2_param, "rgb");
    // The first fader must still have its old parameter here, because the edit was made with focus
    // 6.
    EXPECT_STREQ(mixer_state.fader_param, "luma");
    focus_layer = 5;
    press('X', "lctrl");
    EXPECT_STREQ(mixer_state.fader_param, "rgb");
}

// Without a modifier or with either Ctrl key, 0 starts the sequence of the focused fader alone.
// Shift, Left Alt or a deck focus makes the key do nothing.
TEST_F(MixerKeyboard, ZeroSwitchesTheFocusedFadersSequence)
{
    const struct {
        int32_t focus;
        const char *modifiers;
        std::array<int32_t, 3> seq_play;
    } cases[] = {
        {5, "", {1, 0, 0}}, {5, "lctrl", {1, 0, 0}}, {5, "rctrl", {1, 0, 0}}, {6, "", {0, 1, 0}},
        {7, "", {0, 0, 1}}, {5, "shift", {0, 0, 0}}, {5, "lalt", {0, 0, 0}},  {0, "", {0, 0, 0}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.focus << " " << c.modifiers);
        // The reset puts the three switches back to 0, so a sequence started by one row is not
        // counted in the next.
        mixer_state_reset();
        focus_layer = c.focus;
        press('0', c.modifiers);
        const mixer_state_block &s = mixer_state;
        EXPECT_EQ((std::array<int32_t, 3>{s.fader.seq_play, s.fader2.seq_play, s.fader3.seq_play}), c.seq_play);
    }
    mixer_state_reset();
    press('0');
    press('0');
    EXPECT_EQ(mixer_state.fader.seq_play, 0);
}

// Shift with a key sets the map of the focused fader, and Alt with a key sets the time distortion
// map. With both held, both maps change, as in the row with focus 7 and A. None of this happens
// with a deck focus.
TEST_F(MixerKeyboard, MapKeysChooseTheFirstMapRowOfTheKeyCharacter)
{
    const struct {
        int32_t focus;
        int key;
        const char *modifiers;
        std::array<int32_t, 4> maps; // fader_map, fader2_map, fader3_map, time_distort_map
        int32_t map_3rd;
    } cases[] = {
        {5, '7', "shift", {1, 9, 9, 9}, 0},
        {5, 'A', "shift", {0, 9, 9, 9}, 0},  // the first of two rows with the key
        {5, 'Z', "shift", {9, 9, 9, 9}, 0},  // no row: the map stays
        {5, 'Q', "shift", {9, 9, 9, 9}, 0},  // the placeholder's key is a lower-case q
        {6, '7', "shift", {9, 1, 9, 9}, 0},
        {7, '7', "shift", {9, 9, 1, 9}, 0},
        {6, '7', "lalt", {9, 9, 9, 1}, 0},
        {7, 'A', "shift ralt", {9, 9, 0, 0}, 0},
        {0, '7', "shift", {9, 9, 9, 9}, 0},  // a deck focus
        {0, '7', "lalt", {9, 9, 9, 9}, 0},
        {5, '3', "lctrl", {9, 9, 9, 9}, 1},
        {6, '3', "lctrl", {9, 9, 9, 9}, 0},  // the first fader's switch only
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.focus << " " << char(c.key) << " " << c.modifiers);
        mixer_state_block &s = mixer_state;
        // The value 9 means untouched: the keys used here choose row 0 or 1, so a map that still
        // reads 9 was not set.
        s.fader_map = s.fader2_map = s.fader3_map = s.time_distort_map = 9;
        s.fader_map_3rd = 0;
        focus_layer = c.focus;
        press(c.key, c.modifiers);
        EXPECT_EQ((std::array<int32_t, 4>{s.fader_map, s.fader2_map, s.fader3_map, s.time_distort_map}), c.maps);
        EXPECT_EQ(s.fader_map_3rd, c.map_3rd);
    }
}

TEST_F(MixerKeyboard, FaderBlockKeys)
{
    // The fields of a fader block that these keys may change, gathered so that a whole block can
    // be set, read back and compared as one value.
    struct block_values {
        int32_t invert, rotate, rotate_dir, rotate_add, rotate_pos, outline, outline_fade, outline_fade_dir;
        float rotate_angle;
        // Compares every member, so a row also fails when its key changes a field it should leave
        // alone.
        bool operator==(const block_values &) const = default;
    };
    // Position and angle start away from 0 so that the reset by Delete can be seen, and rotate_add
    // starts at 20 so that a step either way stays inside its limits.
    const block_values start = {0, 1, 1, 20, 77, 0, 0, 1, 77.5f};
    // Applies a change to a copy of start, so a row spells out only the fields that differ from
    // it.
    auto with = [&](auto change) {
        block_values v = start;
        change(v);
        return v;
    };
    // Home switches invert and, without Shift, turns the direction round: 1 becomes -1, while -1
    // and 0 become 1. Shift with Insert or Delete moves rotate_add by one, from 20 to 19 or 21,
    // stopping at 0 below and at 255 above. Delete alone stops the rotation and puts its values
    // back to their defaults. Pause sets the outline, or with Shift its fade, and Alt turns the
    // fade direction round.
    const struct {
        int key;
        const char *modifiers;
        block_values before, after;
    } cases[] = {
        {keys::home, "", start, with([](block_values &v) { v.invert = 1, v.rotate_dir = -1; })},
        {keys::home, "", with([](block_values &v) { v.rotate_dir = -1; }), with([](block_values &v) { v.invert = 1; })},
        {keys::home, "", with([](block_values &v) { v.rotate_dir = 0; }), with([](block_values &v) { v.invert = 1; })},
        {keys::home, "shift", with([](block_values &v) { v.rotate_dir = -1; }),
         with([](block_values &v) { v.invert = 1, v.rotate_dir = -1; })},
        {keys::insert, "", start, with([](block_values &v) { v.rotate = 0; })},
        {keys::insert, "shift", start, with([](block_values &v) { v.rotate_add = 19; })},
        {keys::insert, "shift", with([](block_values &v) { v.rotate_add = 0; }), with([](block_values &v) { v.rotate_add = 0; })},
        {keys::del, "", with([](block_values &v) { v.rotate_dir = -1; }),
         with([](block_values &v) { v.rotate = 0, v.rotate_dir = 1, v.rotate_add = 1, v.rotate_pos = 0, v.rotate_angle = 0.0f; })},
        {keys::del, "shift", start, with([](block_values &v) { v.rotate_add = 21; })},
        {keys::del, "shift", with([](block_values &v) { v.rotate_add = 255; }), with([](block_values &v) { v.rotate_add = 255; })},
        // A speed above 255 (the operator screens allow up to 512) only comes down by one.
        {keys::insert, "shift", with([](block_values &v) { v.rotate_add = 300; }), with([](block_values &v) { v.rotate_add = 299; })},
        {keys::del, "shift", with([](block_values &v) { v.rotate_add = 300; }), with([](block_values &v) { v.rotate_add = 255; })},
        {keys::pause, "", start, with([](block_values &v) { v.outline = 1; })},
        {keys::pause, "lalt", start, with([](block_values &v) { v.outline_fade_dir = -1; })},
        {keys::pause, "lalt", with([](block_values &v) { v.outline_fade_dir = -1; }), start},
        {keys::pause, "shift", start, with([](block_values &v) { v.outline_fade = 1; })},
        {keys::pause, "shift ralt", start, with([](block_values &v) { v.outline_fade = 1, v.outline_fade_dir = -1; })},
    };
    auto read = [](const fader_block &b) {
        return block_values{b.invert, b.rotate,  b.rotate_dir,   b.rotate_add,      b.rotate_pos,
                            b.outline, b.outline_fade, b.outline_fade_dir, b.rotate_angle};
    };
    auto write = [](fader_block &b, const block_values &v) {
        b.invert = v.invert, b.rotate = v.rotate, b.rotate_dir = v.rotate_dir, b.rotate_add = v.rotate_add;
        b.rotate_pos = v.rotate_pos, b.outline = v.outline, b.outline_fade = v.outline_fade;
        b.outline_fade_dir = v.outline_fade_dir, b.rotate_angle = v.rotate_angle;
    };
    // The second fader's block with its focus, the first's with every other focus.
    for (int32_t focus : {5, 6, 7, 0}) {
        for (const auto &c : cases) {
            SCOPED_TRACE(testing::Message() << "focus " << focus << " key " << c.key << " " << c.modifiers);
            // Focus 7 edits the first fader's block as well, so the third block has to stay as it
            // was for every focus.
            fader_block &edited = focus == 6 ? mixer_state.fader2 : mixer_state.fader;
            fader_block &other = focus == 6 ? mixer_state.fader : mixer_state.fader2;
            // The three blocks are written again for each case, because the press before it may
            // have changed one of them.
            write(edited, c.before);
            write(other, start);
            write(mixer_state.fader3, start);
            focus_layer = focus;
            press(c.key, c.modifiers);
            EXPECT_TRUE(read(edited) == c.after);
            EXPECT_TRUE(read(other) == start);
            EXPECT_TRUE(read(mixer_state.fader3) == start);
        }
    }
}

// A blur key selects its mode only with a fader focus and no modifier. The selection is also
// stored as a step of the blur sequence and recorded as an event.
TEST_F(MixerKeyboard, BlurKeysSelectAndRecordTheModeWithAFaderFocus)
{
    const struct {
        int32_t focus;
        int key;
        const char *modifiers;
        const char *mode; // null: none selected
    } cases[] = {
        {5, 'Z', "", "motion"},   {6, 'X', "", "lumasatur"}, {7, 'C', "", "luma"},
        {5, 'V', "", "horizontal"}, {5, 'B', "", "vertical"}, {5, 'N', "", "gausian"},
        {5, 'Z', "shift", nullptr}, {5, 'Z', "lctrl", nullptr}, {5, 'Z', "lalt", nullptr},
        {0, 'Z', "", nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.focus << " " << char(c.key) << " " << c.modifiers);
        mixer_state_reset();
        upcalls::events.clear();
        upcalls::now_ms = 90;
        focus_layer = c.focus;
        press(c.key, c.modifiers);
        const mixer_state_block &s = mixer_state;
        if (!c.mode) {
            // After a reset the mode is already "motion", which is also what Z selects. The name
            // alone cannot tell whether Z acted, so the step count and the event list are checked
            // too.
            EXPECT_STREQ(s.blur_mode_name, "motion");
            EXPECT_EQ(s.blur_seq_rec, 0);
            EXPECT_TRUE(upcalls::events.empty());
            continue;
        }
        EXPECT_STREQ(s.blur_mode_name, c.mode);
        // After the reset the sequence is empty, so the mode goes into slot 0 and the count moves
        // on to 1.
        EXPECT_STREQ(s.blur_seq[0], c.mode);
        EXPECT_EQ(s.blur_seq_rec, 1);
        EXPECT_EQ(upcalls::events, (std::vector<upcalls::event>{{90, "blur", c.mode, 1}}));
    }
}

TEST_F(MixerKeyboard, MSwitchesTheBlurSequenceWhateverTheModifiers)
{
    for (const char *modifiers : {"", "shift", "rctrl", "lalt"}) {
        SCOPED_TRACE(modifiers);
        // The key flips this flag, so it has to start from 0 in each round for the expected value
        // to be 1.
        mixer_state.blur_seq_play = 0;
        focus_layer = 6;
        press('M', modifiers);
        EXPECT_EQ(mixer_state.blur_seq_play, 1);
    }
    // The loop left the flag at 1. With a deck focus M must not flip it, so it still reads 1
    // afterwards.
    focus_layer = 0;
    press('M');
    EXPECT_EQ(mixer_state.blur_seq_play, 1);
    // A fader focus again, so that it is the Windows key and not the focus that keeps the flag
    // from flipping.
    focus_layer = 5;
    press('M', "win"); // the Windows key's M closes the MIDI inputs instead
    EXPECT_EQ(mixer_state.blur_seq_play, 1);
    EXPECT_EQ(keys::links, (std::vector<std::string>{"midi close"}));
}

// The swap does not depend on the focus. Shift lets it through, while Ctrl or Left Alt suppresses
// it. The key only sends the request, so the link text is what is checked.
TEST_F(MixerKeyboard, TabAsksForTheSwapOfDecks0And1)
{
    const struct {
        int32_t focus;
        const char *modifiers;
        bool swap;
    } cases[] = {
        {0, "", true}, {5, "shift", true}, {8, "", true}, {5, "lctrl", false}, {0, "rctrl", false}, {5, "lalt", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.focus << " " << c.modifiers);
        // Emptied for each row, because the comparison expects one request or none at all.
        keys::links.clear();
        focus_layer = c.focus;
        press(keys::tab, c.modifiers);
        EXPECT_EQ(keys::links, c.swap ? std::vector<std::string>{"deck op 2 0>1"} : std::vector<std::string>{});
    }
}

// End turns the states 1 and 3 into 2 and leaves 2 as it is. With state 0 nothing is being saved,
// and the key must not change that.
TEST_F(MixerKeyboard, EndAsksRunningAviSavingToFinish)
{
    const uint8_t states[][2] = {{0, 0}, {1, 2}, {2, 2}, {3, 2}};
    for (const auto &s : states) {
        engine_settings.saveavi_state = s[0];
        focus_layer = 0;
        press(keys::end);
        // The state is a uint8_t, which a stream would print as a character, so it is cast to show
        // as a number.
        EXPECT_EQ(engine_settings.saveavi_state, s[1]) << int(s[0]);
    }
}

} // namespace
