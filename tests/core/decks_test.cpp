/*
 * Drives deck operations (reset, send, close, copy, swap, rotate, render and time) against fake
 * modules, and checks both the messages sent and the bytes left in the deck and channel buffers.
 * The fakes log what they receive in the shared fakes::calls, so a test puts modules into decks,
 * runs an operation and compares the logged order of module and message code. The fill bytes given
 * to put() show which state ended up in which row. Decks, channels, settings and the log are
 * globals, so the order of setup, clearing and restoring matters.
 */
#include "core/decks.h"
#include "core/engine_settings.h"
#include "core/frames.h"
#include "core/input.h"
#include "core/modules.h"
#include "engine/module_start.h"
#include "tests/support/frame_fixture.h"
#include "tests/support/log_capture.h"
#include "tests/support/module_fakes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using fakes::call;
using seq = std::vector<std::pair<int, uint32_t>>;

// Loads black (0), starfield (2), rotozoom (3) and the colors tool (6) as fakes with
// 32-byte states, sets up the posteffects channels and clears the calls.
class Decks : public testing::Test {
protected:
    // Constructed before SetUp runs and destroyed after TearDown, so the fakes are in place for
    // the whole test.
    fake_modules fx;
    test_frame frame{8, 4, 0x11223344};

    void SetUp() override
    {
        for (const char *line : {"source_black", "source_starfield", "source_rotozoom", "tool_colors"})
            fake_modules::config(line);
        // Sizes have to be set before modules_load() below, so that loading already sees them.
        for (int m : {0, 2, 3, 6})
            fakes::modules[m].state_size = 32;
        fakes::modules[1].state_size = 0;
        modules_load();
        engine_pfx_init();
        engine_settings.master_with_fx = 0;
        // engine_pfx_init() itself sends load and reset messages; without this they would stand in
        // front of those a test expects.
        fakes::calls.clear();
    }
    // Tests switch on master_with_fx and gui_shown; the defaults come back here even when an
    // assertion ends a test early.
    void TearDown() override { engine_settings = {}; }

    // Puts module m into deck row (as the executor does) with a fresh state filled with fill.
    static void put(uint32_t row, int32_t m, uint8_t fill)
    {
        // The fill must be set before deck_reset(), whose reset message makes the fake fill its
        // working state with it.
        fakes::modules[m].reset_fill = fill;
        decks[row].module = m;
        deck_reset(row);
        // Drops the reset message, so that calls[0] is the first message of the operation under
        // test.
        fakes::calls.clear();
    }
    // A fake's reset gives all bytes of a state the same value, so one byte is enough to tell
    // whose state a row holds.
    static uint8_t first_byte(uint32_t row) { return *static_cast<uint8_t *>(decks[row].state); }
    static uint8_t channel_byte(uint32_t channel)
    {
        return *static_cast<uint8_t *>(deck_pfx_channels.channels[channel]);
    }
};

TEST_F(Decks, StartingRows)
{
    decks_reset();
    const char *names[] = {"down", "up", "right", "master", "tool", "tool2", ""};
    const char *shorts[] = {"s1", "s2", "s3", "mst", "tl", "tl", ""};
    for (int row = 0; row < deck_count; ++row) {
        EXPECT_STREQ(decks[row].name, names[row]);
        EXPECT_STREQ(decks[row].short_name, shorts[row]);
        // Module -1 means an empty deck. Row 6 is the exception: it starts with module 0 and speed
        // 0.
        EXPECT_EQ(decks[row].module, row == 6 ? 0 : -1);
        EXPECT_EQ(decks[row].speed, row == 6 ? 0 : 100);
    }
}

// Rows 0 to 3 get layers 3 to 6 and rows 4 to 6 share layer 7. The range matters because the
// result is used as an index into the eight mouse_layers.
TEST_F(Decks, EveryRowSelectsOneOfTheEightMouseLayers)
{
    const int32_t expected[deck_count] = {3, 4, 5, 6, 7, 7, 7};
    for (uint32_t row = 0; row < deck_count; ++row) {
        EXPECT_EQ(deck_mouse_layer(row), expected[row]) << row;
        EXPECT_GE(deck_mouse_layer(row), 0);
        EXPECT_LT(deck_mouse_layer(row), 8);
    }
}

// A reset runs in two steps: the module fills its one working state, fakes::states[2], and the
// result is copied into the deck's own buffer. Seeing 0x5A in decks[1].state therefore proves both
// the message and the copy.
TEST_F(Decks, ResetCopiesTheFreshWorkingStateAndKeepsWantsSteps)
{
    fakes::modules[2].wants_steps = 1;
    fakes::modules[2].reset_fill = 0x5A;
    decks[1].module = 2;
    deck_reset(1);
    ASSERT_EQ(fakes::with_code(module_msg_reset).size(), 1u);
    EXPECT_EQ(fakes::calls[0].row, 1);
    EXPECT_EQ(decks[1].wants_steps, 1);
    const auto *bytes = static_cast<uint8_t *>(decks[1].state);
    // 32 is the state size that SetUp gave module 2.
    for (int i = 0; i < 32; ++i)
        ASSERT_EQ(bytes[i], 0x5A);
    // Load and store move the instance to the working state and back.
    std::memset(decks[1].state, 0x22, 32);
    deck_state_load(1);
    // Byte 5 is used because a copy of only the first few bytes would leave it unchanged.
    EXPECT_EQ(fakes::states[2][5], 0x22);
    fakes::states[2][5] = 0x33;
    deck_state_store(1);
    EXPECT_EQ(bytes[5], 0x33);
    // Empty decks and rows above 5 do nothing.
    fakes::calls.clear();
    deck_reset(0);
    // The module is written straight into row 6, so the missing message is due to the row number
    // and not to an empty deck.
    decks[6].module = 2;
    deck_reset(6);
    EXPECT_TRUE(fakes::calls.empty());
}

TEST_F(Decks, SendHandlesCloseRequestsAndChangedAnswers)
{
    put(0, 2, 1);
    std::strcpy(decks[0].state_name, "plasma");
    fakes::modules[2].close_on = module_msg_input;
    // The same block is used for all sends below, so flags left by one send would reach the next
    // if deck_send() did not clear them.
    module_msg msg{};
    deck_send(0, module_msg_input, &msg);
    // The close message goes out after the module has returned from the message in which it asked
    // for it, and for the same row. Only then is the deck empty and its state name dropped.
    EXPECT_EQ(fakes::sequence(), (seq{{2, module_msg_input}, {2, module_msg_close}}));
    EXPECT_EQ(fakes::calls[1].row, 0);
    EXPECT_EQ(decks[0].module, -1);
    EXPECT_STREQ(decks[0].state_name, "");
    EXPECT_EQ(msg.close_request, 0);

    // Row 6 is never closed.
    fakes::calls.clear();
    fakes::modules[0].close_on = module_msg_input;
    deck_send(6, module_msg_input, &msg);
    EXPECT_EQ(fakes::sequence(), (seq{{0, module_msg_input}}));
    EXPECT_EQ(decks[6].module, 0);

    // A changed answer marks the deck; the block's flags are cleared before sending.
    put(2, 3, 1);
    // Module 3 answers changed only to read_line. The input message before it therefore shows that
    // the 1s set here by the caller count for nothing: deck 2 is neither marked nor closed.
    fakes::modules[3].changed_on = module_msg_read_line;
    msg.changed = 1;
    msg.close_request = 1;
    deck_send(2, module_msg_input, &msg);
    EXPECT_EQ(decks[2].changed, 0);
    EXPECT_EQ(decks[2].module, 3);
    deck_send(2, module_msg_read_line, &msg);
    EXPECT_EQ(decks[2].changed, 1);

    // An empty deck gets nothing.
    fakes::calls.clear();
    deck_send(5, module_msg_input, &msg);
    EXPECT_TRUE(fakes::calls.empty());
}

TEST_F(Decks, CloseEmptiesTheDeck)
{
    put(4, 6, 1);
    std::strcpy(decks[3].state_name, "typed");
    deck_close(4);
    deck_close(3); // already empty: no message, the typed name is dropped
    EXPECT_EQ(fakes::sequence(), (seq{{6, module_msg_close}}));
    EXPECT_EQ(decks[4].module, -1);
    EXPECT_STREQ(decks[3].state_name, "");
    // Row 6 keeps module 0 on a direct close too, as it does when its module asks to be closed.
    deck_close(6);
    EXPECT_EQ(decks[6].module, 0);
}

// The old module of the destination is closed first, while its state is still there to be closed.
// The copied module then hears about its new row, and the posteffects come last. Speed stays with
// the destination row.
TEST_F(Decks, CopyMovesModuleAndStateThenSendsMessage8)
{
    put(0, 2, 0xA1);
    put(1, 3, 0xB2);
    // 24 bytes is the size of a channel state, checked in the posteffects test below.
    std::memset(deck_pfx_channels.channels[0], 0xC3, 24);
    decks[1].speed = 50;
    // The last argument takes the posteffect channel along; the calls in this file that pass 0
    // send no message to the posteffects.
    deck_copy(0, 1, 1);
    EXPECT_EQ(fakes::sequence(), (seq{{3, module_msg_close}, {2, module_msg_copied}, {fakes::pfx, module_msg_copied}}));
    EXPECT_EQ(decks[1].module, 2);
    EXPECT_EQ(first_byte(1), 0xA1);
    EXPECT_EQ(decks[1].speed, 50); // not copied
    EXPECT_EQ(fakes::calls[1].row, 1);
    EXPECT_EQ(fakes::calls[1].instance, decks[1].state);
    EXPECT_EQ(fakes::calls[2].row, 1);
    // The posteffects get the destination as row and the source as other_row.
    EXPECT_EQ(fakes::calls[2].other_row, 0);
    EXPECT_EQ(fakes::calls[2].instance, deck_pfx_channels.channels[1]);
    EXPECT_EQ(channel_byte(1), 0xC3);
}

TEST_F(Decks, CopyOfAnEmptyDeckEmptiesTheDestination)
{
    put(1, 3, 0xB2);
    // Copying from an empty row acts like a close of the destination: module 3 gets its close
    // message and no copied message follows.
    deck_copy(0, 1, 0);
    EXPECT_EQ(fakes::sequence(), (seq{{3, module_msg_close}}));
    EXPECT_EQ(decks[1].module, -1);
}

// Closing the destination first would destroy the source here, since both are row 2. So no close
// is sent, and module, state and channel survive, yet the copied messages still go out.
TEST_F(Decks, DeckCopiedOntoItselfKeepsItsModule)
{
    put(2, 3, 0x77);
    std::memset(deck_pfx_channels.channels[2], 0x66, 24);
    deck_copy(2, 2, 1);
    EXPECT_EQ(decks[2].module, 3);
    EXPECT_EQ(first_byte(2), 0x77);
    EXPECT_EQ(channel_byte(2), 0x66);
    EXPECT_EQ(fakes::sequence(), (seq{{3, module_msg_copied}, {fakes::pfx, module_msg_copied}}));
}

TEST_F(Decks, SwapExchangesDecksAndChannels)
{
    put(0, 2, 0xA1);
    put(1, 3, 0xB2);
    decks[0].speed = 30;
    decks[1].wants_steps = 1;
    std::strcpy(decks[0].state_name, "x");
    // The pointers are kept from before the swap to tell two ways of exchanging apart: deck
    // buffers stay in place and trade their contents, while channels trade their pointers.
    void *channel0 = deck_pfx_channels.channels[0];
    void *channel1 = deck_pfx_channels.channels[1];
    void *instance0 = decks[0].state;
    deck_swap(0, 1, 1);
    // Modules are told in the order of the rows they came from: module 2 from row 0, then module 3
    // from row 1.
    EXPECT_EQ(fakes::sequence(), (seq{{2, module_msg_swapped}, {3, module_msg_swapped}, {fakes::pfx, module_msg_swapped}}));
    for (int k = 0; k < 2; ++k) { // each module learns both rows
        EXPECT_EQ(fakes::calls[k].rows[0], 0);
        EXPECT_EQ(fakes::calls[k].rows[1], 1);
    }
    EXPECT_EQ(fakes::calls[2].row, 0);
    // Row 0 comes with the buffer channel 0 had before the swap, although that buffer belongs to
    // channel 1 afterwards.
    EXPECT_EQ(fakes::calls[2].instance, channel0);
    EXPECT_EQ(fakes::calls[2].rows[0], 0); // the posteffects learn both channels
    EXPECT_EQ(fakes::calls[2].rows[1], 1);
    EXPECT_EQ(decks[0].module, 3);
    EXPECT_EQ(decks[1].module, 2);
    EXPECT_EQ(first_byte(0), 0xB2);
    EXPECT_EQ(first_byte(1), 0xA1);
    EXPECT_EQ(decks[0].state, instance0); // buffers stay with their rows
    EXPECT_EQ(decks[1].speed, 30);
    // 100 is the starting speed of row 1, which moved here while the 30 went the other way.
    EXPECT_EQ(decks[0].speed, 100);
    EXPECT_EQ(decks[0].wants_steps, 1);
    EXPECT_STREQ(decks[1].state_name, "x");
    // Unlike in a rotation, the row names stay where they are.
    EXPECT_STREQ(decks[0].name, "down");
    EXPECT_EQ(deck_pfx_channels.channels[0], channel1);
    EXPECT_EQ(deck_pfx_channels.channels[1], channel0);
}

// One message carries both rows, so a module that sits in both decks must not be told twice: a
// second message could make it undo its own exchange. The states still trade places.
TEST_F(Decks, SwapOfTwoDecksWithTheSameModuleSendsOneMessage)
{
    put(0, 2, 0xA1);
    put(3, 2, 0xD4);
    deck_swap(0, 3, 0);
    ASSERT_EQ(fakes::sequence(), (seq{{2, module_msg_swapped}}));
    EXPECT_EQ(fakes::calls[0].row, 0);
    EXPECT_EQ(fakes::calls[0].rows[0], 0);
    EXPECT_EQ(fakes::calls[0].rows[1], 3);
    EXPECT_EQ(first_byte(0), 0xD4);
    EXPECT_EQ(first_byte(3), 0xA1);
}

TEST_F(Decks, RotateMovesWholeRows)
{
    struct scenario {
        // 0 rotates rows 0 to 2 and leaves row 3 alone; any other value tried here rotates rows 0
        // to 3. Each row moves down by one and the last one wraps to row 0.
        uint8_t four;
        std::vector<std::string> names;
        // What the modules are told is 0 or 1, so the 2 of the last case arrives as 1.
        uint8_t rotate_four;
    };
    const scenario cases[] = {
        {0, {"right", "down", "up", "master"}, 0},
        {1, {"master", "down", "up", "right"}, 1},
        {2, {"master", "down", "up", "right"}, 1},
    };
    for (const scenario &s : cases) {
        SCOPED_TRACE(static_cast<int>(s.four));
        // Names travel with the rows, so without a fresh start the second case would begin from
        // the rotated order of the first.
        decks_reset();
        decks_alloc_instances(module_state_max);
        engine_pfx_init();
        put(0, 0, 1);
        put(1, 2, 2);
        put(2, 3, 3);
        void *channels[4];
        std::memcpy(channels, deck_pfx_channels.channels, sizeof channels);
        decks_rotate(s.four, 1);
        const int n = s.four ? 4 : 3;
        std::vector<std::string> names;
        for (int row = 0; row < 4; ++row)
            names.emplace_back(decks[row].name);
        EXPECT_EQ(names, s.names);
        // Module messages to the rotated rows that hold a module, then the channels.
        std::vector<int> rows15;
        for (const call &c : fakes::with_code(module_msg_rotated)) {
            EXPECT_EQ(c.rotate_four, s.rotate_four);
            // Channels are stored as 10 plus their number, to keep them apart from deck rows in a
            // single list: channel 2 becomes 12.
            rows15.push_back(c.module == fakes::pfx ? 10 + c.row : c.row);
        }
        // These are the rows from before the rotation. With four rows the modules end up in rows
        // 1, 2 and 3, but the messages still say 0, 1 and 2; the old row 3 is empty and gets none.
        std::vector<int> expect = {0, 1, 2};
        for (int ch = 0; ch < n; ++ch)
            expect.push_back(10 + ch);
        EXPECT_EQ(rows15, expect);
        // Channel pointers turn the same way as the rows: with three rows, channel 0 now has the
        // buffer that channel 2 had.
        EXPECT_EQ(deck_pfx_channels.channels[0], channels[n - 1]);
        EXPECT_EQ(deck_pfx_channels.channels[1], channels[0]);
        EXPECT_EQ(decks[1].module, 0);
        // 1 is the fill given to row 0 above, so the state came along with module 0.
        EXPECT_EQ(first_byte(1), 1);
    }
}

TEST_F(Decks, RenderSendsMessage4ThenTheChannel)
{
    put(0, 2, 1);
    put(1, 3, 1);
    put(3, 0, 1);
    put(4, 6, 1);
    uint32_t *target = frame.data();
    focus_layer = 4;
    decks[1].speed = 70;
    for (uint32_t row = 0; row <= 4; ++row)
        deck_render(row, &target);
    // Rows 0..2 run their channel (also when empty: row 2), row 3 only with master_with_fx,
    // row 4 never.
    EXPECT_EQ(fakes::sequence(), (seq{{2, module_msg_render}, {fakes::pfx, module_msg_render},
                                      {3, module_msg_render}, {fakes::pfx, module_msg_render},
                                      {fakes::pfx, module_msg_render},
                                      {0, module_msg_render},
                                      {6, module_msg_render}}));
    const auto renders = fakes::with_code(module_msg_render);
    // These two tables have one entry for each deck that holds a module: rows 0, 1, 3 and 4. Row 2
    // is empty and has none, and the tool deck in row 4 renders as layer 8.
    const int32_t layers[] = {0, 1, 3, 8};
    const uint8_t focus[] = {1, 1, 0, 0};
    int i = 0;
    for (const call &c : renders) {
        // The callee gets the address of the caller's pointer, not a copy of the pointer.
        EXPECT_EQ(c.frame, &target);
        if (c.module == fakes::pfx) {
            EXPECT_EQ(c.instance, deck_pfx_channels.channels[c.row]);
            // Skips the increment of i, which counts only deck modules.
            continue;
        }
        EXPECT_EQ(c.layer, layers[i]);
        EXPECT_EQ(c.focus, focus[i]);
        EXPECT_EQ(c.panel_a, 0);
        ++i;
    }
    // Index 2 is the module of row 1, as indexes 0 and 1 are row 0's module and its channel.
    EXPECT_EQ(renders[2].speed, 70);

    engine_settings.master_with_fx = 1;
    fakes::calls.clear();
    deck_render(3, &target);
    EXPECT_EQ(fakes::sequence(), (seq{{0, module_msg_render}, {fakes::pfx, module_msg_render}}));
}

TEST_F(Decks, RenderOfAnEmptyDeckOrARowAbove4ClearsTheFrame)
{
    // Row 2 is empty, row 5 is empty and above 4, and row 6 is cleared although it holds module 0.
    for (uint32_t row : {2u, 5u, 6u}) {
        // Refilled on each pass; otherwise the zeros from the row before would satisfy the checks.
        std::fill(frame.px.begin(), frame.px.end(), 0x11223344u);
        uint32_t *target = frame.data();
        deck_render(row, &target);
        EXPECT_EQ(frame.at(0, 0), 0u) << row;
        EXPECT_EQ(frame.at(7, 3), 0u) << row;
    }
    // A null holder means the work frame.
    std::fill(frame.px.begin(), frame.px.end(), 0x11223344u);
    uint32_t *saved = work_frame;
    work_frame = frame.data();
    deck_render(5, nullptr);
    work_frame = saved;
    EXPECT_EQ(frame.at(3, 2), 0u);
}

TEST_F(Decks, RenderFollowsALinkedChannelOnce)
{
    put(0, 2, 1);
    // The fake asks for channel 2 on every run, also when it is already running as the linked
    // channel. Following that second request too would never end.
    fakes::pfx_behaviour.extra_row = 2;
    fakes::pfx_behaviour.result = 1;
    uint32_t *target = frame.data();
    deck_render(0, &target);
    const auto runs = fakes::with_code(module_msg_render);
    // The three runs are module 2, the deck's own channel 0 and the linked channel 2.
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[1].row, 0);
    // -1 tells the first channel that it may name another; the linked one finds its own number
    // there.
    EXPECT_EQ(runs[1].extra_pfx_row, -1);
    EXPECT_EQ(runs[2].row, 2);
    EXPECT_EQ(runs[2].extra_pfx_row, 2);
    EXPECT_EQ(runs[2].instance, deck_pfx_channels.channels[2]);
    // The answer is stored per channel run, so the linked deck 2 is marked although only deck 0
    // was rendered.
    EXPECT_EQ(decks[0].fx_active, 1);
    EXPECT_EQ(decks[2].fx_active, 1);

    // A channel number that does not exist is not followed.
    fakes::calls.clear();
    fakes::pfx_behaviour.extra_row = 9;
    deck_render(0, &target);
    EXPECT_EQ(fakes::with_code(module_msg_render).size(), 2u);
}

TEST_F(Decks, ModuleClosingDuringRenderIsClosedAndTheChannelStillRuns)
{
    put(1, 3, 1);
    fakes::modules[3].close_on = module_msg_render;
    uint32_t *target = frame.data();
    deck_render(1, &target);
    // The close comes between the module's render and its channel, so the channel runs for a deck
    // that is already empty.
    EXPECT_EQ(fakes::sequence(), (seq{{3, module_msg_render}, {3, module_msg_close}, {fakes::pfx, module_msg_render}}));
    EXPECT_EQ(decks[1].module, -1);
}

TEST_F(Decks, RenderSourceSetsPanelFlagsOnlyWhileTheGuiIsShown)
{
    put(0, 2, 1);
    put(1, 2, 1);
    put(2, 3, 1);
    // The flags go by module, not by row. The first panel names row 1, which holds module 2, so
    // rendering row 0 with the same module sets panel_a. The second names row 2 and sets panel_b
    // for module 3.
    gui_source_panel_rows[0] = 1;
    gui_source_panel_rows[1] = 2;
    uint32_t *target = frame.data();
    deck_render_source(0, &target);
    engine_settings.gui_shown = 1;
    deck_render_source(0, &target);
    deck_render_source(2, &target);
    // Put back before the ASSERT below, which would leave the test without reaching later lines.
    gui_source_panel_rows[0] = -1;
    gui_source_panel_rows[1] = -1;
    const auto renders = fakes::with_code(module_msg_render);
    ASSERT_EQ(renders.size(), 3u); // no channel runs
    EXPECT_EQ(renders[0].panel_a, 0);
    EXPECT_EQ(renders[0].panel_b, 0);
    EXPECT_EQ(renders[1].panel_a, 1);
    EXPECT_EQ(renders[1].panel_b, 0);
    EXPECT_EQ(renders[2].panel_a, 0);
    EXPECT_EQ(renders[2].panel_b, 1);
}

TEST_F(Decks, TimeAdvanceScalesBySpeedAndCountsSteps)
{
    put(0, 2, 1);
    put(1, 3, 1);
    decks[0].speed = 50;
    decks[0].wants_steps = 1;
    decks[1].speed = 50;
    std::vector<int> steps, times;
    for (int frame_no = 0; frame_no < 8; ++frame_no) {
        fakes::calls.clear();
        decks_time_advance(30);
        for (const call &c : fakes::with_code(module_msg_time)) {
            if (c.module == 2)
                steps.push_back(c.time);
            if (c.module == 3)
                times.push_back(c.time);
        }
    }
    // At speed 50 a 30-ms frame adds 15 ms, and a step is 20 ms with the rest carried over: 15
    // gives 0, 30 gives 1 and leaves 10, 25 gives 1 and leaves 5, 20 gives 1 and leaves 0, then it
    // repeats.
    EXPECT_EQ(steps, (std::vector<int>{0, 1, 1, 1, 0, 1, 1, 1}));
    // Without wants_steps the module gets the scaled milliseconds: 30 at speed 50 is 15.
    EXPECT_EQ(times, (std::vector<int>(8, 15)));

    // A 300-ms frame at speed 100 gives the low eight bits of 300.
    decks[1].speed = 100;
    fakes::calls.clear();
    decks_time_advance(300);
    for (const call &c : fakes::with_code(module_msg_time)) {
        if (c.module == 3) {
            EXPECT_EQ(c.time, 44);
        }
    }
}

TEST_F(Decks, TimeReachesToolDeckOvercontrolAndChannels)
{
    put(3, 0, 1);
    put(4, 6, 1);
    decks[3].speed = 200;
    overcontrol_module = 2; // loaded, in no deck
    const uint8_t saved_tools = tools_loaded;
    // With no tools loaded the deck in row 4 is passed over, so module 6 is missing from the first
    // sequence.
    tools_loaded = 0;
    decks_time_advance(50);
    EXPECT_EQ(fakes::sequence(), (seq{{0, module_msg_time}, {2, module_msg_time}, {fakes::pfx, module_msg_time},
                                      {fakes::pfx, module_msg_time}, {fakes::pfx, module_msg_time},
                                      {fakes::pfx, module_msg_time}}));
    tools_loaded = saved_tools;
    ASSERT_EQ(tools_loaded, 1);
    fakes::calls.clear();
    decks_time_advance(50);
    const auto times = fakes::with_code(module_msg_time);
    ASSERT_EQ(times.size(), 7u);
    EXPECT_EQ(times[0].module, 0);
    // 50 ms at speed 200 is 100 ms.
    EXPECT_EQ(times[0].time, 100);
    EXPECT_EQ(times[1].module, 6); // the tool deck gets deck 3's time
    EXPECT_EQ(times[1].row, 4);
    EXPECT_EQ(times[1].time, 100);
    EXPECT_EQ(times[2].module, 2); // overcontrol: unscaled 20-ms steps (50 + 10 ms left over)
    EXPECT_EQ(times[2].time, 3);
    for (int ch = 0; ch < 4; ++ch) {
        EXPECT_EQ(times[3 + ch].module, fakes::pfx);
        EXPECT_EQ(times[3 + ch].row, ch);
        EXPECT_EQ(times[3 + ch].time, 3);
    }
    overcontrol_module = 0;
}

TEST_F(Decks, ToolDeckRendersWhileTheOutputShowsIt)
{
    put(4, 6, 1);
    mixer_mode = 8;
    // Advancing time also renders the tool deck in this mode, which is why a render message is
    // looked for after a time call.
    decks_time_advance(20); // no tool deck frame yet: nothing to render into
    EXPECT_TRUE(fakes::with_code(module_msg_render).empty());
    fader_tool_deck_frame = frame.data();
    decks_time_advance(20);
    // Both globals go back before the checks. Comparing with &fader_tool_deck_frame still works,
    // as the address of the pointer was passed and not its value.
    fader_tool_deck_frame = nullptr;
    mixer_mode = 0;
    const auto renders = fakes::with_code(module_msg_render);
    ASSERT_EQ(renders.size(), 1u);
    EXPECT_EQ(renders[0].module, 6);
    EXPECT_EQ(renders[0].layer, 8);
    EXPECT_EQ(renders[0].frame, &fader_tool_deck_frame);
}

TEST_F(Decks, PosteffectsSetUpOrderAndChannelStates)
{
    decks_reset();
    fakes::calls.clear();
    fakes::pfx_behaviour.reset_fill = 0x42;
    log_capture cap;
    engine_pfx_init();
    EXPECT_EQ(cap.lines(), (std::vector<std::string>{"> posteffects < init", ". loading combos", "> 3dsystem < init"}));
    // One load comes first, then five resets, one more than the four channels.
    EXPECT_EQ(fakes::sequence(), (seq{{fakes::pfx, module_msg_load}, {fakes::pfx, module_msg_reset},
                                      {fakes::pfx, module_msg_reset}, {fakes::pfx, module_msg_reset},
                                      {fakes::pfx, module_msg_reset}, {fakes::pfx, module_msg_reset}}));
    for (int ch = 0; ch < 4; ++ch) {
        ASSERT_NE(deck_pfx_channels.channels[ch], nullptr);
        // The posteffects' working state sits behind those of the modules, at index module_count.
        // Channels need buffers of their own, or a load would overwrite what another channel
        // keeps.
        EXPECT_NE(deck_pfx_channels.channels[ch], fakes::states[module_count].data());
        EXPECT_EQ(channel_byte(ch), 0x42);
    }
    EXPECT_EQ(deck_pfx_channels.state_size, 24);
    EXPECT_EQ(deck_pfx_channels.work_state, fakes::states[module_count].data());

    // Channel state copies and reset.
    std::memset(deck_pfx_channels.channels[3], 0x13, 24);
    // Load copies channel to working state and store copies back, so loading 3 and storing to 2
    // goes through the same buffer.
    deck_pfx_state_load(3);
    EXPECT_EQ(fakes::states[module_count][0], 0x13);
    fakes::states[module_count][0] = 0x31;
    deck_pfx_state_store(2);
    EXPECT_EQ(channel_byte(2), 0x31);
    fakes::pfx_behaviour.result = 1;
    deck_pfx_reset(1);
    EXPECT_EQ(channel_byte(1), 0x42);
    // The posteffects' answer to a reset is kept in fx_active, just as their answer to a render
    // is.
    EXPECT_EQ(decks[1].fx_active, 1);
    deck_pfx_state_load(4); // ignored
    deck_pfx_state_store(4);
}

} // namespace
