// The executor's dispatch and its source, key, MIDI and mouse commands.
#include "tests/records/executor_fixture.h"
#include "tests/support/log_capture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

namespace {

using strings = std::vector<std::string>;
using seq = std::vector<std::pair<int, uint32_t>>;

// Feeds single recorded commands to the executor and checks where they arrive: in a deck's module,
// in the input block its receivers see, in the MIDI links or in the mouse layers. The larger tests
// are tables whose loops put the shared globals they depend on back to a known state before a row
// runs. Module and key traffic is read from the recording procedures, MIDI traffic from
// link_calls. The three module numbers are looked up by name while the test object is built,
// before SetUp loads the modules; decks[].module holds the same registry rows.
class ExecutorInput : public executor_test {
protected:
    int32_t black = exec::module_row("black");
    int32_t plasma = exec::module_row("plasma");
    int32_t starfield = exec::module_row("starfield");
};

TEST_F(ExecutorInput, NamesAreComparedExactly)
{
    // A module in deck 0 makes a wrongly accepted name visible, as a changed row or as a close
    // call.
    put(0, "black");
    log_capture cap;
    for (const char *name : {"Source", "source ", " source", "SOURCE", "sourc", "sources"}) {
        SCOPED_TRACE(name);
        run(name, "down,plasma");
        EXPECT_EQ(decks[0].module, black);
        EXPECT_TRUE(fakes::calls.empty());
    }
    EXPECT_TRUE(cap.lines().empty()); // names that are no command are ignored silently
    // The same value under the exact name does take effect, so the rejections above were caused by
    // the name alone.
    run("source", "down,plasma");
    EXPECT_EQ(decks[0].module, plasma);
}

// The old module is closed before the new name is looked up. An unknown or unloaded module
// therefore still empties the deck, while an unknown deck word leaves the module running.
TEST_F(ExecutorInput, Source)
{
    const int32_t rotozoom = exec::module_row("rotozoom"); // in the registry, not loaded
    const struct {
        const char *value;
        // Registry row expected in deck 1 afterwards; -1 means the deck is empty.
        int32_t deck1_after;
        // Expected messages in order, as pairs of registry row and message code.
        seq calls;
        const char *log; // expected log line, or null for none
    } cases[] = {
        {"s2,<none>", -1, {{black, module_msg_close}}, nullptr},
        {"up,starfield", starfield, {{black, module_msg_close}, {starfield, module_msg_reset}}, nullptr},
        {" UP , Starfield ", starfield, {{black, module_msg_close}, {starfield, module_msg_reset}}, nullptr},
        {"s2,unknownmod", -1, {{black, module_msg_close}}, "Records: can't find source unknownmod"},
        {"s2,rotozoom", -1, {{black, module_msg_close}}, "Records: can't find source rotozoom"},
        {"tool,plasma", black, {}, "Records: can't find source plasma"},
        {"nodeck,<none>", black, {}, nullptr},
        {"s2", -1, {{black, module_msg_close}}, "Records: can't find source "},
    };
    // If the name were missing from the registry, the rotozoom case would merely repeat the
    // unknownmod one.
    ASSERT_GE(rotozoom, 0);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.value);
        // Earlier cases leave the deck empty or with starfield in it. put also forgets the calls
        // made by its own reset, so the sequence below holds the command's messages alone.
        put(1, "black");
        log_capture cap;
        run("source", c.value);
        EXPECT_EQ(decks[1].module, c.deck1_after);
        EXPECT_EQ(fakes::sequence(), c.calls);
        if (c.log)
            EXPECT_EQ(cap.lines(), strings({c.log}));
        else
            EXPECT_TRUE(cap.lines().empty());
    }
}

TEST_F(ExecutorInput, SourceResetsTheNewModuleInItsDeck)
{
    // The fill byte is a marker: finding it in deck 3's state shows that the reset worked on the
    // memory this deck points to.
    fakes::modules[plasma].reset_fill = 0x5a;
    run("source", "master,plasma");
    ASSERT_EQ(fakes::with_code(module_msg_reset).size(), 1u);
    EXPECT_EQ(fakes::with_code(module_msg_reset)[0].row, 3);
    EXPECT_EQ(decks[3].module, plasma);
    EXPECT_EQ(*static_cast<uint8_t *>(decks[3].state), 0x5a);
}

// The source command finds its deck by the name the row carries now, not by a fixed number. After
// the rotation "down" means row 1, so row 0 must stay empty.
TEST_F(ExecutorInput, SourceFollowsTheDeckNamesAfterARotation)
{
    decks_rotate(0, 0); // rows 0..2 move on by one: row 1 now carries the name "down"
    ASSERT_STREQ(decks[1].name, "down");
    run("source", "down,plasma");
    EXPECT_EQ(decks[1].module, plasma);
    EXPECT_EQ(decks[0].module, -1);
}

// A null value is different from an empty one: run passes it on as a null pointer, and these
// commands must return before they read it.
TEST_F(ExecutorInput, EventsWithoutValueDoNothing)
{
    put(0, "black");
    for (const char *name : {"source", "key_down", "key_up", "midiOFF", "midi", "mouse_position", "mouse_buttons",
                             "mouse_wheel", "mouse_wheel_button"}) {
        SCOPED_TRACE(name);
        run(name, nullptr);
        EXPECT_TRUE(fakes::calls.empty());
        EXPECT_TRUE(exec::link_calls.empty());
    }
}

// Decks 0..4 hold modules so that every receiver answers.
class KeyReplay : public ExecutorInput {
protected:
    void SetUp() override
    {
        // The base SetUp has to come first, because it installs the fake modules that put then
        // resets in the decks.
        ExecutorInput::SetUp();
        for (uint32_t row = 0; row <= 4; ++row)
            put(row, "black");
    }
};

// A value is a deck word, a comma, optional modifiers ended by a dash, and the key. A module gets
// the message before the posteffects channel of the same row, and row 4 has no channel. With
// "nodeck" the focus layer chooses the receivers: 2 gives deck 2, 8 gives deck 4 and 6 gives
// nobody. In "shift--" the first dash ends the modifiers and the second is the key.
TEST_F(KeyReplay, ReceiversAndKeyCodes)
{
    const struct {
        const char *command;
        const char *value;
        int32_t focus_before;
        strings receivers;
        int32_t kind;
        uint8_t key;
    } cases[] = {
        {"key_down", "up,lctrl-a", 0, {"deck 1", "pfx 1"}, 2, 'A'},
        {"key_up", "downup,b", 0, {"deck 0", "pfx 0", "deck 1", "pfx 1"}, 1, 'B'},
        {"key_down", "s1s2,c", 0, {"deck 0", "pfx 0", "deck 1", "pfx 1"}, 2, 'C'},
        {"key_down", "Master,7", 0, {"deck 3", "pfx 3"}, 2, '7'},
        {"key_down", "down,enter", 1, {"deck 0", "pfx 0"}, 2, 13},
        {"key_down", "right,shift-space", 1, {"deck 2", "pfx 2"}, 2, 32},
        {"key_down", "master,shift--", 0, {"deck 3", "pfx 3"}, 2, '-'},
        {"key_down", "nodeck,x", 2, {"deck 2", "pfx 2"}, 2, 'X'},
        {"key_down", "nodeck,x", 8, {"deck 4"}, 2, 'X'},
        {"key_down", "nodeck,x", 6, {}, 2, 'X'},
        {"key_down", "all,x", 0, {}, 2, 'X'},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.command) + " " + c.value);
        exec::deliveries.clear();
        focus_layer = c.focus_before;
        // Several rows in succession expect 'X', so a key left over from the row before could hide
        // a command that set nothing.
        input_state.input_key = 0;
        run(c.command, c.value);
        EXPECT_EQ(exec::receivers(), c.receivers);
        for (const exec::delivery &d : exec::deliveries) {
            EXPECT_EQ(d.in.kind, c.kind);
            EXPECT_EQ(d.in.input_key, c.key);
            EXPECT_EQ(d.in.input_scan, -1);
        }
        // The key is stored even when nobody receives it, as in the "all" and focus 6 rows.
        EXPECT_EQ(input_state.input_key, c.key);
        // A deck word directs this one delivery and must not move the user's focus: "down,enter"
        // reaches deck 0 while the focus stays 1.
        EXPECT_EQ(focus_layer, c.focus_before);
    }
}

// The recorded modifiers replace the combined Ctrl and Alt flags and Shift during the delivery.
// Afterwards Shift and the sided flags have their old values, and the combined flags follow from
// the sided ones. Names may run together, so "lctrlrctrlralt" sets three sided flags and both
// combined ones.
TEST_F(KeyReplay, ModifiersHoldForTheDeliveryOnly)
{
    // The order of the fields matters, since the table rows below and read fill them by position.
    struct flags {
        uint8_t ctrl, lctrl, rctrl, alt, lalt, ralt, shift;
        bool operator==(const flags &) const = default;
    };
    const auto read = [](const input_block &in) {
        return flags{in.input_ctrl, in.input_lctrl, in.input_rctrl, in.input_alt,
                     in.input_lalt, in.input_ralt,  in.input_shift};
    };
    const struct {
        const char *value;
        flags before;
        flags during;
        flags after;
    } cases[] = {
        {"up,lctrl-a", {}, {1, 1, 0, 0, 0, 0, 0}, {}},
        {"up,lctrlrctrlralt-1", {}, {1, 1, 1, 1, 0, 1, 0}, {}},
        {"up,shift-a", {}, {0, 0, 0, 0, 0, 0, 1}, {}},
        // Held left Alt: the combined Alt flag is cleared for the key, the sided one stays.
        {"up,shift-a", {1, 0, 0, 1, 1, 0, 0}, {0, 0, 0, 0, 1, 0, 1}, {0, 0, 0, 1, 1, 0, 0}},
        // A stale combined Ctrl flag is rebuilt from the sided ones afterwards.
        {"up,a", {1, 0, 0, 0, 0, 0, 1}, {0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 1}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.value);
        exec::deliveries.clear();
        input_block &in = input_state;
        in.input_ctrl = c.before.ctrl;
        in.input_lctrl = c.before.lctrl;
        in.input_rctrl = c.before.rctrl;
        in.input_alt = c.before.alt;
        in.input_lalt = c.before.lalt;
        in.input_ralt = c.before.ralt;
        in.input_shift = c.before.shift;
        run("key_down", c.value);
        // Deck 1 and its posteffects channel answer; the check is fatal because the next line
        // indexes the list.
        ASSERT_EQ(exec::deliveries.size(), 2u);
        EXPECT_TRUE(read(exec::deliveries[0].in) == c.during);
        EXPECT_TRUE(read(input_state) == c.after);
    }
}

// Neither an empty text after the comma nor a missing comma counts as a key.
TEST_F(KeyReplay, AnEmptyKeyDeliversNothing)
{
    run("key_down", "down,");
    run("key_down", "down");
    EXPECT_TRUE(exec::deliveries.empty());
}

// The mouse layer of a deck row is the row plus 3, and it is loaded into input_state anew for the
// next deck. Deliveries 0 and 1 belong to deck 0 and its channel, so deck 1 begins at index 2.
TEST_F(KeyReplay, ReceiversSeeTheirOwnMouseLayer)
{
    mouse_layers[3].x = 30;
    mouse_layers[4].x = 40;
    run("key_down", "downup,a");
    ASSERT_EQ(exec::deliveries.size(), 4u);
    EXPECT_EQ(exec::deliveries[0].in.mouse_x, 30);
    EXPECT_EQ(exec::deliveries[2].in.mouse_x, 40);
}

// The map is asked first, and its number wins when it has one: 9 for the crossfade name. On -1 the
// name itself is read as a number, so "7" gives 7 and "neither" gives 0. The range check comes
// after the lookup, which is why 256 and -1 still show a lookup but no event.
TEST_F(ExecutorInput, MidiControllers)
{
    const struct {
        const char *name;
        const char *value;
        // What the fake map answers for whatever name it is asked.
        int32_t map_number;
        strings calls;
    } cases[] = {
        {"midiOFF", "midi_mixer_xfade,shift-100", 9,
         {"midi_control_number midi_mixer_xfade", "midi 9 100 ctrl=000 alt=000 shift=1"}},
        {"midiOFF", "7,64", -1, {"midi_control_number 7", "midi 7 64 ctrl=000 alt=000 shift=0"}},
        {"midiOFF", "neither,5", -1, {"midi_control_number neither", "midi 0 5 ctrl=000 alt=000 shift=0"}},
        {"midiOFF", "7,lctrlralt-12", -1, {"midi_control_number 7", "midi 7 12 ctrl=110 alt=101 shift=0"}},
        // The MIDI step's recorded "midi" lines replay nothing: a recorded press of the
        // timeline's play control would otherwise stop the timeline on a jump back.
        {"midi", "midi_timeline_play,127", 3, {}},
        {"midi", "midi_mixer_xfade,rctrl-5", 3, {}},
        // Values are held to 0..127; controllers outside 0..255 are refused.
        {"midiOFF", "7,300", -1, {"midi_control_number 7", "midi 7 127 ctrl=000 alt=000 shift=0"}},
        {"midiOFF", "7,shift--3", -1, {"midi_control_number 7", "midi 7 3 ctrl=000 alt=000 shift=1"}},
        {"midiOFF", "256,5", -1, {"midi_control_number 256"}},
        {"midiOFF", "-1,5", -1, {"midi_control_number -1"}},
        {"midiOff", "7,5", -1, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.value);
        exec::link_calls.clear();
        exec::midi_map_number = c.map_number;
        // With the flags cleared, the ctrl, alt and shift digits in the expected text can come
        // only from the command's own modifiers.
        input_state = {};
        run(c.name, c.value);
        EXPECT_EQ(exec::link_calls, c.calls);
        EXPECT_EQ(input_state.input_shift, 0);
        EXPECT_EQ(input_state.input_lctrl, 0);
        EXPECT_EQ(input_state.input_ctrl, 0);
        EXPECT_EQ(input_state.input_alt, 0);
    }
}

// Both links may be null. The event is then dropped, but the held right Ctrl must survive and the
// recorded left Alt must not stay behind.
TEST_F(ExecutorInput, MidiWithoutTheMidiLinksOnlyRestoresTheFlags)
{
    records_links.midi_control_number = nullptr;
    records_links.midi_controller_event = nullptr;
    input_state.input_rctrl = 1;
    input_state.input_ctrl = 1;
    run("midiOFF", "7,lalt-5");
    EXPECT_EQ(input_state.input_rctrl, 1);
    EXPECT_EQ(input_state.input_ctrl, 1);
    EXPECT_EQ(input_state.input_lalt, 0);
    EXPECT_EQ(input_state.input_alt, 0);
}

// Mouse commands carry no deck word, so the focus layer picks the receivers: 4 stands for decks 0
// and 1 together, 5 for nobody. Buttons keep the low byte of their number, so 258 = 256 + 2
// arrives as 2 and 257 as 1.
TEST_F(ExecutorInput, MouseCommandsReachTheFocusDecksThroughTheirLayers)
{
    for (uint32_t row = 0; row <= 4; ++row)
        put(row, "black");
    const struct {
        const char *name;
        const char *value;
        int32_t focus;
        strings receivers;
        std::vector<int> layers; // the layers that hold the values afterwards
    } cases[] = {
        {"mouse_position", "10,20", 1, {"deck 1", "pfx 1"}, {4}},
        {"mouse_position", "10,20", 4, {"deck 0", "pfx 0", "deck 1", "pfx 1"}, {3, 4}},
        {"mouse_position", "10,20", 8, {"deck 4"}, {7}},
        {"mouse_position", "10,20", 5, {}, {}},
        {"mouse_buttons", "1,258", 2, {"deck 2", "pfx 2"}, {5}},
        {"mouse_wheel", " -3", 3, {"deck 3", "pfx 3"}, {6}},
        {"mouse_wheel_button", "257", 0, {"deck 0", "pfx 0"}, {3}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.value + " focus " + std::to_string(c.focus));
        for (mouse_layer &layer : mouse_layers)
            layer = {};
        // The wheel commands leave kind alone; the -1 set here must still be there when they
        // deliver, whereas position and buttons set 3.
        input_state.kind = -1;
        exec::deliveries.clear();
        focus_layer = c.focus;
        run(c.name, c.value);
        EXPECT_EQ(exec::receivers(), c.receivers);
        for (const exec::delivery &d : exec::deliveries) {
            const std::string name = c.name;
            if (name == "mouse_position") {
                EXPECT_EQ(d.in.mouse_x, 10);
                EXPECT_EQ(d.in.mouse_y, 20);
                EXPECT_EQ(d.in.kind, 3);
            } else if (name == "mouse_buttons") {
                EXPECT_EQ(d.in.button1, 1);
                EXPECT_EQ(d.in.button2, 2);
                EXPECT_EQ(d.in.kind, 3);
            } else if (name == "mouse_wheel") {
                EXPECT_EQ(d.in.wheel, -3);
                EXPECT_EQ(d.in.kind, -1);
            } else {
                EXPECT_EQ(d.in.wheel_button, 1);
                EXPECT_EQ(d.in.kind, -1);
            }
        }
        for (int layer = 0; layer < 8; ++layer) {
            const mouse_layer &l = mouse_layers[layer];
            // Layers start zeroed, so a nonzero field marks a layer the command wrote to. Checking
            // the other layers as well catches values that leak into a deck without focus.
            const bool holds = l.x || l.y || l.button1 || l.button2 || l.wheel || l.wheel_button;
            const bool expected = std::find(c.layers.begin(), c.layers.end(), layer) != c.layers.end();
            EXPECT_EQ(holds, expected) << "layer " << layer;
        }
        EXPECT_EQ(focus_layer, c.focus);
    }
}

// Codes 0 to 3 are deck rows, 4 is the pair of decks 0 and 1, 32 is "all" and -1 is no deck word.
// Case and outer spaces are ignored, but the whole word must match, so "down2" fails.
TEST(DeckWords, Codes)
{
    const std::pair<const char *, int32_t> cases[] = {
        {"down", 0},    {"s1", 0},     {"up", 1},     {"s2", 1},     {"right", 2}, {"s3", 2},   {"master", 3},
        {"mst", 3},     {"downup", 4}, {"updown", 4}, {"s1s2", 4},   {"all", 32},  {"Down", 0}, {" s1 ", 0},
        {"ALL", 32},    {"tool", -1},  {"", -1},      {"down2", -1}, {"s4", -1},
    };
    for (const auto &[word, code] : cases)
        EXPECT_EQ(deck_word_index(word), code) << word;
    EXPECT_EQ(deck_word_index(nullptr), -1);
}

} // namespace
