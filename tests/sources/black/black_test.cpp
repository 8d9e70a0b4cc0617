// The black source: its answer, keys, knobs, render and state lines.
#include "gui/draw.h"
#include "gui/panel.h"
#include "sources/black/black.h"
#include "sources/module_procs.h"
#include "tests/support/source_harness.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// Checks a source that fills the frame with one colour made of three levels, held twice: in the
// module's working state and in the deck's own. Keys, knobs and panel faders act on the working
// state, which reaches the deck only through store_working, while state lines write the deck's
// levels directly. The render reads the deck's levels, clamps them to 0 to 255 in place and fills
// the frame. Each fixture test loads and resets the deck first, because the working state is a
// global that outlives a single test.
class Black : public ::testing::Test {
protected:
    source_env env{8, 4};
    source_deck deck{env, black_proc, 1};

    void SetUp() override
    {
        ASSERT_TRUE(deck.load("black"));
        deck.reset();
    }
    black_state &working() { return deck.working_as<black_state>(); }
    black_state &instance() { return deck.instance_as<black_state>(); }
    void set_working(int32_t r, int32_t g, int32_t b) { working() = {r, g, b}; }
    void set_instance(int32_t r, int32_t g, int32_t b) { instance() = {r, g, b}; }
};

TEST_F(Black, AnswersEveryMessageWithItsWorkingState)
{
    // The list runs past the codes used elsewhere, to 0x1FF and 0xABCD05, since a code without a
    // meaning here must get the same plain answer.
    for (uint32_t code : {0u, 1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u, 9u, 10u, 11u, 12u, 13u, 14u, 15u, 16u, 0x1FFu, 0xABCD05u}) {
        const module_msg answer = deck.send(code);
        EXPECT_EQ(answer.state, &black_working) << code;
        // Three 32-bit levels make 12 bytes.
        EXPECT_EQ(answer.state_size, 12) << code;
        EXPECT_EQ(answer.close_request, 0) << code;
        EXPECT_EQ(answer.changed, 0) << code;
        EXPECT_EQ(answer.load_error, 0) << code;
        EXPECT_EQ(answer.wants_steps, 0) << code;
        // Only the build message hands out panels; for each other code both pointers must stay
        // null.
        if (code != module_msg_build_panels) {
            EXPECT_EQ(answer.panels[0], nullptr) << code;
            EXPECT_EQ(answer.panels[1], nullptr) << code;
        }
    }
}

TEST_F(Black, ResetPutsTheDeckBackToBlack)
{
    // Both copies get other values first, because a reset must clear the working state as well as
    // the deck's own.
    set_working(10, 20, 30);
    set_instance(1, 2, 3);
    deck.reset();
    EXPECT_EQ(working().red_level, 0);
    EXPECT_EQ(working().blue_level, 0);
    EXPECT_EQ(instance().green_level, 0);
    deck.fill(0xDEADBEEFu);
    deck.render();
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 8; ++x)
            ASSERT_EQ(deck.pixel(x, y), 0u) << x << "," << y;
    EXPECT_EQ(deck.frame()[8 * 4], 0xDEADBEEFu); // the spare row is not the frame's
}

TEST_F(Black, RenderClampsTheDecksLevelsAndFillsWithAlphaZero)
{
    // One level above the range, one below and one inside. They become 255, 0 and 128, which pack
    // as red, green and blue into 0x00FF0080 with the top byte 0.
    set_instance(300, -5, 128);
    deck.fill(0xFFFFFFFFu);
    deck.render();
    EXPECT_EQ(instance().red_level, 255);
    EXPECT_EQ(instance().green_level, 0);
    EXPECT_EQ(instance().blue_level, 128);
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 8; ++x)
            ASSERT_EQ(deck.pixel(x, y), 0x00FF0080u) << x << "," << y;
    // The clamped numbers are what gets written out, which shows that the render stores them back
    // into the deck and does not only clamp while drawing.
    EXPECT_EQ(deck.write_state(), (std::vector<std::string>{"red_level,255", "green_level,0", "blue_level,128"}));
}

TEST_F(Black, FillsExactlyTheFrameAtAnyAlignmentAndSize)
{
    // Widths and offsets are mixed so that a fill begins and ends away from a 64-byte boundary,
    // and two cases have no pixels at all. The largest reach is 1 + 32 pixels, well inside the
    // block of 64, so a stray write on either side would hit the marked pixels.
    struct {
        int32_t w, h;
        int offset; // pixels from a 64-byte boundary
    } cases[] = {{8, 4, 0}, {8, 4, 1}, {8, 4, 3}, {7, 3, 2}, {1, 1, 0}, {3, 1, 1}, {2, 1, 3}, {0, 0, 1}, {5, 0, 0}};
    for (const auto &c : cases) {
        env.resize(c.w, c.h);
        alignas(64) uint32_t block[64];
        std::fill(std::begin(block), std::end(block), 0xEEEEEEEEu);
        // The deck draws straight into the block, so the pixels before and after the frame can be
        // inspected.
        deck.hold_frame(block + c.offset);
        set_instance(1, 2, 3);
        deck.render();
        const int n = c.w * c.h;
        for (int i = 0; i < 64; ++i) {
            // For 7 x 3 at offset 2 the indices 2 to 22 must hold the colour and the rest the
            // marker. With n = 0 no index is inside, so nothing may change.
            const bool inside = i >= c.offset && i < c.offset + n;
            ASSERT_EQ(block[i], inside ? 0x00010203u : 0xEEEEEEEEu) << c.w << "x" << c.h << "+" << c.offset << " at " << i;
        }
        // Black clears through the same bounds.
        set_instance(0, 0, 0);
        deck.render();
        for (int i = 0; i < 64; ++i) {
            const bool inside = i >= c.offset && i < c.offset + n;
            ASSERT_EQ(block[i], inside ? 0u : 0xEEEEEEEEu) << c.w << "x" << c.h << "+" << c.offset << " at " << i;
        }
        // The block ends with this pass of the loop, so the deck must let go of it before then.
        deck.hold_frame(nullptr);
    }
}

TEST_F(Black, KeysSetTheWorkingLevels)
{
    // Each row of five keys sets one level to 0, 64, 128, 192 or 255 and leaves the other two at
    // 9, a value no key sets. The last lines are keys that do nothing, among them a lower case
    // 'q', as only capital codes match.
    struct {
        uint8_t key;
        int32_t r, g, b;
    } cases[] = {
        {'Q', 0, 9, 9},   {'W', 64, 9, 9},  {'E', 128, 9, 9}, {'R', 192, 9, 9}, {'T', 255, 9, 9},
        {'A', 9, 0, 9},   {'S', 9, 64, 9},  {'D', 9, 128, 9}, {'F', 9, 192, 9}, {'G', 9, 255, 9},
        {'Z', 9, 9, 0},   {'X', 9, 9, 64},  {'C', 9, 9, 128}, {'V', 9, 9, 192}, {'B', 9, 9, 255},
        {'Y', 9, 9, 9},   {'H', 9, 9, 9},   {'N', 9, 9, 9},   {'1', 9, 9, 9},   {'q', 9, 9, 9},
    };
    for (const auto &c : cases) {
        set_working(9, 9, 9);
        deck.key_down(c.key);
        EXPECT_EQ(working().red_level, c.r) << c.key;
        EXPECT_EQ(working().green_level, c.g) << c.key;
        EXPECT_EQ(working().blue_level, c.b) << c.key;
    }
}

TEST_F(Black, CtrlAndKeyUpsChangeNothingAndTheDeckWaitsForTheStore)
{
    set_working(9, 9, 9);
    // Either Ctrl key blocks a level key, whereas Shift, used further down, does not.
    deck.key_down('Q', source_deck::lctrl);
    deck.key_down('Q', source_deck::rctrl);
    deck.key_up('T');
    EXPECT_EQ(working().red_level, 9);

    // Two keys in one frame: each its own message.
    deck.key_down('T', source_deck::shift);
    deck.key_down('A');
    EXPECT_EQ(working().red_level, 255);
    EXPECT_EQ(working().green_level, 0);
    deck.render();
    EXPECT_EQ(deck.pixel(0, 0), 0u); // the deck still holds its reset levels
    // Until this call the deck renders its own levels. Afterwards it has red 255 from T, green 0
    // from A and the untouched blue 9, hence 0x00FF0009.
    deck.store_working();
    deck.render();
    EXPECT_EQ(deck.pixel(0, 0), 0x00FF0009u);
}

TEST_F(Black, KnobsOfTheDecksBankStepTheLevelsUnclamped)
{
    // One step is worth 8, or 16 with the left Ctrl: 3 x 8 takes 100 to 124, 3 x 16 to 148, and
    // -64 x 16 = -1024 takes it to -924. The deck is row 1 and listens to bank 1 alone, and only
    // knobs 0 to 2 have a level.
    struct {
        const char *what;
        int bank, knob;
        int8_t step;
        uint8_t modifiers;
        int32_t r, g, b;
    } cases[] = {
        {"green +3", 1, 1, 3, 0, 100, 124, 100},
        {"left Ctrl doubles", 1, 1, 3, source_deck::lctrl, 100, 148, 100},
        {"right Ctrl does not", 1, 1, 3, source_deck::rctrl, 100, 124, 100},
        {"red down", 1, 0, -2, 0, 84, 100, 100},
        {"blue far up", 1, 2, 63, 0, 100, 100, 604},
        {"blue far down", 1, 2, -64, source_deck::lctrl, 100, 100, -924},
        {"knob 3 is no level", 1, 3, 5, 0, 100, 100, 100},
        {"another deck's bank", 0, 1, 5, 0, 100, 100, 100},
    };
    for (const auto &c : cases) {
        set_working(100, 100, 100);
        deck.knob_in_bank(c.bank, c.knob, c.step, c.modifiers);
        EXPECT_EQ(working().red_level, c.r) << c.what;
        EXPECT_EQ(working().green_level, c.g) << c.what;
        EXPECT_EQ(working().blue_level, c.b) << c.what;
    }
    // A level pushed past 255 is clamped only when a deck renders it.
    set_working(250, 0, 0);
    // 250 + 8 = 258 stays in the working state as it is.
    deck.knob(0, 1);
    EXPECT_EQ(working().red_level, 258);
    deck.store_working();
    deck.render();
    EXPECT_EQ(instance().red_level, 255);
}

TEST_F(Black, KnobStepsHoldTheLevelsToThe32BitRange)
{
    // 2147483000 + 127 x 16 passes 2147483647; -2147483000 - 128 x 16 passes -2147483648.
    set_working(2147483000, -2147483000, 2147483000);
    // The steps are the two ends of a signed byte, each doubled, so the sums leave the 32-bit
    // range and must stop at its limits instead of wrapping to the other sign.
    deck.knob(0, 127, source_deck::lctrl);
    deck.knob(1, -128, source_deck::lctrl);
    deck.knob(2, 1);
    EXPECT_EQ(working().red_level, INT32_MAX);
    EXPECT_EQ(working().green_level, INT32_MIN);
    EXPECT_EQ(working().blue_level, 2147483008);
    // Stepping back starts from the limit itself; the part cut off before is not remembered.
    deck.knob(0, -1);
    EXPECT_EQ(working().red_level, INT32_MAX - 8);
    deck.store_working();
    deck.render();
    EXPECT_EQ(instance().red_level, 255);
    EXPECT_EQ(instance().green_level, 0);
}

// This test does not use the fixture, so it loads and resets its own deck on row 4. Every bank
// from 0 to 3 is turned, and none may reach the working state.
TEST(BlackRows, TheToolRowHasNoKnobs)
{
    source_env env(4, 2);
    source_deck tool(env, black_proc, 4);
    tool.load();
    tool.reset();
    for (int bank = 0; bank < 4; ++bank)
        tool.knob_in_bank(bank, 0, 5);
    EXPECT_EQ(black_working.red_level, 0);
}

TEST_F(Black, StateLinesSetTheDecksLevels)
{
    // Both the full name and the bare colour are accepted. Unlike the knobs, a line is clamped as
    // it is read: 300 becomes 255 and -4 becomes 0. Text behind a second comma is ignored, and a
    // name that matches neither form changes nothing.
    struct {
        const char *line;
        int32_t r, g, b;
    } cases[] = {
        {"red_level,17", 17, 50, 50},
        {"red,300", 255, 50, 50},
        {"green,-4", 50, 0, 50},
        {"blue", 50, 50, 0},                   // no comma: an empty value reads 0
        {"  GREEN_LEVEL , 12", 50, 12, 50},    // trimmed and lowercased
        {"blue_level,x7", 50, 50, 0},          // not a number
        {"blue_level,7,8", 50, 50, 7},
        {"alpha_level,9", 50, 50, 50},         // not black's
        {"redlevel,9", 50, 50, 50},
    };
    for (const auto &c : cases) {
        // All three levels start at 50, so a line that touches the wrong one, or one it should
        // ignore, is noticed.
        set_instance(50, 50, 50);
        set_working(1, 1, 1);
        deck.read_line(c.line);
        EXPECT_EQ(instance().red_level, c.r) << c.line;
        EXPECT_EQ(instance().green_level, c.g) << c.line;
        EXPECT_EQ(instance().blue_level, c.b) << c.line;
        EXPECT_EQ(working().red_level, 1) << c.line; // lines reach the deck, not the working state
    }
    // Written as the deck holds them, unclamped.
    set_instance(-1, 256, 7);
    EXPECT_EQ(deck.write_state(), (std::vector<std::string>{"red_level,-1", "green_level,256", "blue_level,7"}));
}

} // namespace

namespace {

TEST_F(Black, TwoIdenticalPanelsOfThreeFadersOnClonedDescriptors)
{
    module_msg preset{};
    const module_msg answer = deck.send(module_msg_build_panels, preset);
    panel *a = answer.panels[0];
    panel *b = answer.panels[1];
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);
    // The order is that of the linked list. The value pointers lead into black_working, so moving
    // a fader changes the working state, not a deck's levels directly.
    const struct {
        int32_t type, column, row;
        const char *label;
        int32_t *value;
    } items[] = {
        {item_custom, 0, 0, nullptr, nullptr},
        {item_fader, 1, 0, "  r", &black_working.red_level},
        {item_fader, 7, 0, "  g", &black_working.green_level},
        {item_fader, 13, 0, "  b", &black_working.blue_level},
    };
    for (panel *p : {a, b}) {
        EXPECT_STREQ(p->name, "BLACK");
        EXPECT_EQ(p->x, 0);
        EXPECT_EQ(p->y, 0);
        EXPECT_EQ(p->w, 0);
        EXPECT_EQ(p->h, 0);
        EXPECT_EQ(p->shown, 0);
        EXPECT_EQ(p->has_copies, 1);
        const panel_item *item = p->first_item;
        for (const auto &e : items) {
            ASSERT_NE(item, nullptr);
            EXPECT_EQ(item->type, e.type);
            EXPECT_EQ(item->column, e.column);
            EXPECT_EQ(item->row, e.row);
            EXPECT_NE(item->descriptor_copy, nullptr); // the panel's private copy
            if (e.type == item_custom) {
                // The help box: drawn on update, the blank box painted on open.
                const auto *box = static_cast<const custom_item *>(item->descriptor);
                EXPECT_EQ(box->pixel_redraws, 0);
                EXPECT_EQ(box->cell_redraws, 0);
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
                // -1 lies outside the fader's range of 0 to 255, so it equals no level the fader
                // can have.
                EXPECT_EQ(f->last_shown, -1);
            }
            item = item->next;
        }
        // The list must end here: the help box and three faders, nothing after them.
        EXPECT_EQ(item, nullptr);
    }
    // The two panels share the descriptor table.
    EXPECT_EQ(a->first_item->next->descriptor, b->first_item->next->descriptor);

    // Built once: a later message 11 hands the same panels back.
    const module_msg again = deck.send(module_msg_build_panels, preset);
    EXPECT_EQ(again.panels[0], a);
    EXPECT_EQ(again.panels[1], b);
    EXPECT_EQ(again.state_size, 12);
}

} // namespace
