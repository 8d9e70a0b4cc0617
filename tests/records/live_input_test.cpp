// Live keys and mouse routed to the decks and recorded as events.
#include "tests/records/executor_fixture.h"

#include <gtest/gtest.h>

namespace {

using strings = std::vector<std::string>;

// Decks 0..4 hold modules; the clock stands at 750 ms.
class LiveInput : public executor_test {
protected:
    void SetUp() override
    {
        executor_test::SetUp();
        for (uint32_t row = 0; row <= 4; ++row)
            put(row, "black");
        // Live events take their time from this clock, which is where the 750 in the expected
        // event lines comes from.
        exec::clock_ms = 750;
    }

    struct key {
        uint8_t code;
        int32_t scan;
    };
    // Each side of ctrl and alt is kept apart, because the recorded text names them separately, as
    // in "lctrlrctrlralt-1".
    struct held {
        uint8_t lctrl = 0, rctrl = 0, lalt = 0, ralt = 0, shift = 0;
    };

    // Fills input_state as the keyboard update does before calling the recorders.
    static void press(key k, held h, bool down)
    {
        input_block &in = input_state;
        // The kind is 2 for a press and 1 for a release, and it has to agree with the recorder
        // called below.
        in.kind = down ? 2 : 1;
        in.input_key = k.code;
        in.input_scan = k.scan;
        in.input_lctrl = h.lctrl;
        in.input_rctrl = h.rctrl;
        in.input_lalt = h.lalt;
        in.input_ralt = h.ralt;
        in.input_shift = h.shift;
        // The combined flags are derived from the two sides and must follow them, or a handler
        // that reads only input_ctrl would miss a held key.
        in.input_ctrl = (h.lctrl || h.rctrl) ? 1 : 0;
        in.input_alt = (h.lalt || h.ralt) ? 1 : 0;
        if (down)
            key_down_record();
        else
            key_up_record();
    }
};

TEST_F(LiveInput, RecordedKeyEvents)
{
    // The recorded value is the deck name for the focus, a comma, the held modifiers run together,
    // a dash, and the key. Codes 189 and 187 are turned into '-' and '+' before delivery as well,
    // so shift with 189 reads "shift--". Enter and space are written as words, and other codes go
    // in as a single raw byte, such as 190 as \xbe. Focus 4 stands for decks 0 and 1 together.
    const struct {
        int32_t focus;
        held keys;
        key pressed;
        const char *value;
        strings receivers;
        uint8_t delivered_key;
    } cases[] = {
        {0, {.lctrl = 1}, {'A', 30}, "down,lctrl-A", {"deck 0", "pfx 0"}, 'A'},
        {3, {.shift = 1}, {189, 12}, "master,shift--", {"deck 3", "pfx 3"}, '-'},
        {3, {}, {187, 13}, "master,+", {"deck 3", "pfx 3"}, '+'},
        {4, {.lctrl = 1, .rctrl = 1, .ralt = 1}, {'1', 2}, "downup,lctrlrctrlralt-1",
         {"deck 0", "pfx 0", "deck 1", "pfx 1"}, '1'},
        {0, {}, {13, 28}, "down,enter", {"deck 0", "pfx 0"}, 13},
        {1, {}, {32, 57}, "up,space", {"deck 1", "pfx 1"}, 32},
        {2, {}, {8, 14}, "right,\b", {"deck 2", "pfx 2"}, 8},
        {0, {}, {45, 82}, "down,-", {"deck 0", "pfx 0"}, 45},
        {0, {}, {190, 52}, "down,\xbe", {"deck 0", "pfx 0"}, 190},
    };
    // A press and a release record the same value; only the event name tells them apart.
    for (bool down : {true, false}) {
        for (const auto &c : cases) {
            SCOPED_TRACE(std::string(c.value) + (down ? " down" : " up"));
            events_clear();
            exec::deliveries.clear();
            exec::link_calls.clear();
            focus_layer = c.focus;
            press(c.pressed, c.keys, down);
            const std::string name = down ? "key_down" : "key_up";
            // The event is stored with its fired mark already at 1. The decks have just received
            // the key, so a walk over the list must not deliver it a second time.
            EXPECT_EQ(list_events(), strings({"750 " + name + " " + c.value + " 1"}));
            EXPECT_EQ(exec::receivers(), c.receivers);
            for (const exec::delivery &d : exec::deliveries)
                EXPECT_EQ(d.in.input_key, c.delivered_key);
            EXPECT_TRUE(exec::link_calls.empty());
        }
    }
}

TEST_F(LiveInput, KeysThatAreNotRecorded)
{
    // Focus 8 sends the key to deck 4 alone, with no posteffect row. Focus 5, 6, 7 and the
    // out-of-range 9 have no deck, so a press goes to the mixer's handler and a release goes
    // nowhere. F1, code 112, takes that same path even while deck 0 has the focus.
    const struct {
        const char *what;
        int32_t focus;
        key pressed;
        bool down;
        strings receivers;
        strings links;
    } cases[] = {
        {"tool deck press", 8, {'A', 30}, true, {"deck 4"}, {}},
        {"tool deck release", 8, {'A', 30}, false, {"deck 4"}, {}},
        {"mixer focus press", 5, {'A', 30}, true, {}, {"mixer_keyboard"}},
        {"mixer focus release", 6, {'A', 30}, false, {}, {}},
        {"quad focus press", 7, {'A', 30}, true, {}, {"mixer_keyboard"}},
        {"F1 press", 0, {112, 59}, true, {}, {"mixer_keyboard"}},
        {"F1 release", 0, {112, 59}, false, {}, {}},
        {"focus outside every value", 9, {'A', 30}, true, {}, {"mixer_keyboard"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        exec::deliveries.clear();
        exec::link_calls.clear();
        focus_layer = c.focus;
        press(c.pressed, {}, c.down);
        EXPECT_TRUE(list_events().empty());
        EXPECT_EQ(exec::receivers(), c.receivers);
        EXPECT_EQ(exec::link_calls, c.links);
    }
}

TEST_F(LiveInput, KeysAreDeliveredWhileNothingIsRecorded)
{
    // The setting stops only the entry in the list. The deck and its posteffect row still get the
    // key.
    engine_settings.norecord = 1;
    press({'A', 30}, {}, true);
    EXPECT_TRUE(list_events().empty());
    EXPECT_EQ(exec::receivers(), strings({"deck 0", "pfx 0"}));
}

TEST_F(LiveInput, EveryRepeatedPressIsRecorded)
{
    // No release lies between the first two presses, as with a held key that repeats. Each one is
    // kept, so a replay gives the deck the same repeats.
    press({'Q', 16}, {}, true);
    press({'Q', 16}, {}, true);
    press({'Q', 16}, {}, false);
    EXPECT_EQ(list_events(), strings({"750 key_down down,Q 1", "750 key_down down,Q 1", "750 key_up down,Q 1"}));
}

TEST_F(LiveInput, RecordedKeysReplayThroughTheExecutor)
{
    focus_layer = 1;
    press({'K', 37}, {.lalt = 1}, true);
    exec::deliveries.clear();
    // Focus and input state are changed after recording, so the deck, the key and the alt flags
    // seen below can only come from the event's text.
    focus_layer = 0;
    input_state = {};
    // Recorded events count as fired, so the mark has to be cleared before the walk will play this
    // one.
    events_unmark_from(0);
    records_play(750, event_pre_execute, event_execute);
    EXPECT_EQ(exec::receivers(), strings({"deck 1", "pfx 1"}));
    ASSERT_FALSE(exec::deliveries.empty());
    EXPECT_EQ(exec::deliveries[0].in.input_key, 'K');
    EXPECT_EQ(exec::deliveries[0].in.input_lalt, 1);
    EXPECT_EQ(exec::deliveries[0].in.input_alt, 1);
    // The replayed key went to deck 1, yet the focus the user has chosen since then is still in
    // place.
    EXPECT_EQ(focus_layer, 0);
}

TEST_F(LiveInput, MouseInputByLayer)
{
    // Layers 3 to 7 stand for decks 0 to 4, the row being the layer minus 3. Layer 7 is deck 4,
    // which has no posteffect row. Numbers below or above that range, -1 included, are ignored.
    const struct {
        int32_t layer;
        strings receivers;
    } cases[] = {
        {-1, {}}, {0, {}}, {1, {}}, {2, {}}, {3, {"deck 0", "pfx 0"}}, {6, {"deck 3", "pfx 3"}}, {7, {"deck 4"}}, {8, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.layer);
        exec::deliveries.clear();
        deck_mouse_input(c.layer);
        EXPECT_EQ(exec::receivers(), c.receivers);
    }
}

TEST_F(LiveInput, AnEmptyDeckReceivesNothingButTheKeyIsRecorded)
{
    // With the module gone, deck 2 drops out of the receivers, while its posteffect row and the
    // recording carry on.
    deck_close(2);
    exec::deliveries.clear();
    focus_layer = 2;
    press({'Z', 44}, {}, true);
    EXPECT_EQ(exec::receivers(), strings({"pfx 2"}));
    EXPECT_EQ(list_events(), strings({"750 key_down right,Z 1"}));
}

TEST_F(LiveInput, FocusDeliveryUsesTheModesLayerWhenNobodyReceives)
{
    // A value that cannot come from elsewhere: finding 11 in input_state afterwards shows that the
    // mouse data was copied from this layer, even though focus 6 has no deck to receive it.
    mouse_layers[1].x = 11; // the layer of mixer mode 5
    mixer_mode = 5;
    focus_layer = 6;
    input_to_focus_deck();
    EXPECT_TRUE(exec::deliveries.empty());
    EXPECT_EQ(input_state.mouse_x, 11);
}

TEST(InputFrameReset, ClearsOnlyTheFramesParts)
{
    // This test has no fixture, so it blanks the shared input state itself, here and again at its
    // end.
    input_state = {};
    input_block &in = input_state;
    in.kind = 2;
    in.input_key = 'A';
    in.input_scan = 30;
    in.wheel = 3;
    in.input_enter = 1;
    in.input_lctrl = in.input_ctrl = 1;
    in.input_shift = 1;
    in.mouse_x = 5;
    in.mouse_y = 6;
    in.button1 = 1;
    in.wheel_button = 1;
    // The key, its scan code, the wheel and the enter flag are events of a single frame, and kind
    // returns to -1. Held modifiers, the mouse position and pressed buttons last longer than a
    // frame and must survive, or a held ctrl would be lost before the next key arrives.
    input_frame_reset();
    EXPECT_EQ(in.kind, -1);
    EXPECT_EQ(in.input_key, 0);
    EXPECT_EQ(in.input_scan, 0);
    EXPECT_EQ(in.wheel, 0);
    EXPECT_EQ(in.input_enter, 0);
    EXPECT_EQ(in.input_lctrl, 1);
    EXPECT_EQ(in.input_ctrl, 1);
    EXPECT_EQ(in.input_shift, 1);
    EXPECT_EQ(in.mouse_x, 5);
    EXPECT_EQ(in.mouse_y, 6);
    EXPECT_EQ(in.button1, 1);
    EXPECT_EQ(in.wheel_button, 1);
    input_state = {};
}

TEST(DeckIndexByName, ExactNames)
{
    decks_reset();
    // Decks 0 to 3 have two names each. The match is exact: a capital letter or a leading blank is
    // enough to give -1. "tool" and the pair name "downup" do not resolve to a single row either,
    // so a caller has to handle them before or after this lookup.
    const std::pair<const char *, int32_t> cases[] = {
        {"down", 0}, {"s1", 0}, {"up", 1}, {"s2", 1}, {"right", 2}, {"s3", 2}, {"master", 3}, {"mst", 3},
        {"tool", -1}, {"tool2", -1}, {"Down", -1}, {"", -1}, {" down", -1}, {"downup", -1},
    };
    for (const auto &[text, row] : cases)
        EXPECT_EQ(deck_index_by_name(text), row) << text;
    // Null gives -1 like an unknown name, so callers can pass on a missing value without a check.
    EXPECT_EQ(deck_index_by_name(nullptr), -1);
}

} // namespace
