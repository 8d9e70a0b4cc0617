// The btcriver procedure: its answer, reset, keys, knobs, state lines and panel.
#include "gui/draw.h"
#include "gui/panel.h"
#include "tests/sources/btcriver/btcriver_support.h"

namespace {

// Starts each test with two records loaded, at times 77 and 78, so a reset has a known base_time
// to pick up.
class BtcriverProc : public Btcriver {
protected:
    void SetUp() override
    {
        // The base version must run first: it empties btc_sent and installs the recording sender.
        Btcriver::SetUp();
        ASSERT_TRUE(load(btc_line(77, btc_ones) + btc_line(78, btc_ones)));
    }
};

TEST_F(BtcriverProc, AnswersEveryMessageWithItsWorkingState)
{
    // Codes far outside the small message numbers are answered in the same way, with the shared
    // working state, no error, no change and no panel.
    for (uint32_t code : {1u, 2u, 3u, 5u, 6u, 7u, 8u, 9u, 10u, 12u, 13u, 200u, 0x103u, 0xABCD02u}) {
        const module_msg answer = deck.send(code);
        EXPECT_EQ(answer.state, &btcriver_working) << code;
        EXPECT_EQ(answer.state_size, 336) << code;
        EXPECT_EQ(answer.load_error, 0) << code;
        EXPECT_EQ(answer.changed, 0) << code;
        EXPECT_EQ(answer.panels[0], nullptr) << code;
    }
}

TEST_F(BtcriverProc, ResetStartsAPassAndKeepsTheLevelsAndTheLastNote)
{
    // Q sets red to 0, S green to 64 and B blue to 255; these levels must outlast the reset.
    deck.key_down('Q');
    deck.key_down('S');
    deck.key_down('B');
    // The planted values differ from what a reset writes, so each check below shows whether a
    // field was cleared or kept. They go into the working state and are read back from the
    // instance, which holds the result after the reset.
    working().melody_note = 66;
    working().slots[5] = 9;
    working().drum_on_ms[10] = 3;
    working().next_record = 4;
    env.set_clock(4321);
    deck.reset();
    const btcriver_state &s = inst();
    EXPECT_EQ(s.red_level, 0);
    EXPECT_EQ(s.green_level, 64);
    EXPECT_EQ(s.blue_level, 255);
    EXPECT_EQ(s.next_record, 0);
    EXPECT_EQ(s.start_ms, 4321);
    EXPECT_EQ(s.base_time, 77);
    // The first logo flash is set 1000 ms after the reset: 4321 + 1000.
    EXPECT_EQ(s.next_logo_ms, 5321);
    for (int32_t slot : s.slots)
        EXPECT_EQ(slot, -1);
    for (int32_t on : s.drum_on_ms)
        EXPECT_EQ(on, -1);
    EXPECT_EQ(s.melody_on_ms, -1);
    EXPECT_EQ(s.melody_note, 66);
}

TEST_F(BtcriverProc, KeysAndKnobsMoveTheWorkingLevels)
{
    // 10 is not a level that Q gives, so a wrongly accepted key would show. H and 1 have no level,
    // a key release does nothing, and Q does nothing while Ctrl is held.
    working().red_level = 10;
    for (uint8_t key : {uint8_t('H'), uint8_t('1')})
        deck.key_down(key);
    deck.key_up('Q');
    deck.key_down('Q', source_deck::lctrl);
    EXPECT_EQ(working().red_level, 10);
    deck.key_down('T');
    EXPECT_EQ(working().red_level, 255);

    working().red_level = 0;
    // One knob step is worth 8, or 16 with Ctrl: 3 * 8 = 24, then 3 * 16 = 48 more makes 72.
    // Unlike for keys, Ctrl does not switch the knob off.
    deck.knob(0, 3);
    EXPECT_EQ(working().red_level, 24);
    deck.knob(0, 3, source_deck::lctrl);
    EXPECT_EQ(working().red_level, 72);
    deck.knob(0, -64);
    EXPECT_EQ(working().red_level, 72 - 512); // not clamped
    deck.knob_in_bank(1, 0, 3);               // another row's bank
    deck.knob(3, 3);                          // a knob without a level
    EXPECT_EQ(working().red_level, 72 - 512);
}

TEST_F(BtcriverProc, StateLinesReadClampedAndWriteAsStored)
{
    const struct {
        // Names match without regard to case or surrounding spaces, and the short form without
        // "_level" is accepted. Values are held to 0..255, a missing value reads as 0, a second
        // value is ignored, and an unknown name changes nothing.
        const char *line;
        int32_t red, green, blue;
    } cases[] = {
        {"red,300", 255, 1, 2},
        {" Blue_LEVEL , -7 ", 0, 1, 0},
        {"green_level,12,34", 0, 12, 2},
        {"green", 0, 0, 2},
        {"yellow,5", 0, 1, 2},
    };
    for (const auto &c : cases) {
        // Three different starting levels make it visible when a line changes the wrong colour.
        inst().red_level = 0;
        inst().green_level = 1;
        inst().blue_level = 2;
        deck.read_line(c.line);
        EXPECT_EQ(inst().red_level, c.red) << c.line;
        EXPECT_EQ(inst().green_level, c.green) << c.line;
        EXPECT_EQ(inst().blue_level, c.blue) << c.line;
    }
    // Writing does not clamp, so a level that a knob pushed out of range does not survive a write
    // and a read: -24 is written as it is but comes back as 0.
    inst().red_level = -24;
    inst().green_level = 300;
    inst().blue_level = 7;
    EXPECT_EQ(deck.write_state(), (std::vector<std::string>{"red_level,-24", "green_level,300", "blue_level,7"}));
}

TEST_F(BtcriverProc, ThePanelIsAHelpBoxAndThreeFadersOnTheWorkingLevels)
{
    deck.build_panels();
    const panel *p = deck.build_panels()[0]; // a second build gives the same four items
    ASSERT_NE(p, nullptr);
    EXPECT_STREQ(p->name, "BLACK");
    const struct {
        int32_t type, column;
        const char *label;
        // The faders point straight into the shared working state, so moving one changes the level
        // without a message. Their range is 0 to 255 although knobs can take the level beyond it.
        const int32_t *value;
    } items[] = {
        {item_custom, 0, nullptr, nullptr},
        {item_fader, 1, "  r", &btcriver_working.red_level},
        {item_fader, 7, "  g", &btcriver_working.green_level},
        {item_fader, 13, "  b", &btcriver_working.blue_level},
    };
    const panel_item *item = p->first_item;
    for (const auto &e : items) {
        ASSERT_NE(item, nullptr) << e.column;
        EXPECT_EQ(item->type, e.type);
        EXPECT_EQ(item->column, e.column);
        EXPECT_EQ(item->row, 0);
        // The item type decides what the descriptor points to, so it has to be checked before the
        // cast.
        if (e.type == item_custom) {
            const auto *box = static_cast<const custom_item *>(item->descriptor);
            EXPECT_EQ(box->draw_pixels, gui_help_box_draw);
            EXPECT_EQ(box->draw_cells, panel_cb_blank_box);
            EXPECT_EQ(box->input, nullptr);
        } else {
            const auto *f = static_cast<const fader_item *>(item->descriptor);
            EXPECT_EQ(f->flags, 0);
            EXPECT_STREQ(f->label, e.label);
            EXPECT_EQ(f->width, 5);
            EXPECT_EQ(f->height, 8);
            EXPECT_EQ(f->min, 0);
            EXPECT_EQ(f->max, 255);
            EXPECT_EQ(f->value, e.value);
            EXPECT_EQ(f->last_shown, -1);
        }
        item = item->next;
    }
    // The list must end after four items; a second build that appended instead of starting over
    // would leave more.
    EXPECT_EQ(item, nullptr);
}

} // namespace
