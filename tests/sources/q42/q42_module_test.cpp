// The q42 procedure: its answer, reset, time steps, letter keys and the figure loop.
#include "sources/q42/q42_figures.h"
#include "tests/sources/q42/q42_support.h"

#include "platform/platform.h"

#include <algorithm>
#include <cstring>

namespace {

class Q42Proc : public Q42 {
protected:
    void SetUp() override { load({}); }
};

TEST_F(Q42Proc, AnswersEveryMessageWithItsWorkingState)
{
    for (uint32_t code : {0u, 1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u, 9u, 11u, 13u, 200u, 0x104u}) {
        const module_msg answer = deck.send(code);
        // The fields checked below have to be the same whatever the code. The request for time
        // steps is left out, because a reset answers it with 1.
        EXPECT_EQ(answer.state, &q42_working) << code;
        EXPECT_EQ(answer.state_size, static_cast<int32_t>(sizeof(q42_state))) << code;
        EXPECT_EQ(answer.load_error, 0) << code;
        EXPECT_EQ(answer.close_request, 0) << code;
        EXPECT_EQ(answer.changed, 0) << code;
        EXPECT_EQ(answer.panels[0], nullptr) << code;
    }
}

TEST_F(Q42Proc, ResetEmptiesTheFiguresAndStartsTheClock)
{
    // Leftovers of an earlier showing, in the working state and the row's table.
    std::memset(&q42_working, 0x5A, sizeof q42_working);
    // Both flags are set and the two parameters get values of their own, so the checks at the end
    // can tell what a reset clears (trigger and on) from what it keeps (33 and 44).
    for (q42_value_entry &e : row().values)
        e = {1, 1, 33, 44};
    env.set_clock(777);
    const module_msg answer = deck.reset();
    EXPECT_EQ(answer.wants_steps, 1);
    const q42_state &s = inst();
    EXPECT_EQ(s.steps, 0);
    // The centre is half of the 64 x 48 frame.
    EXPECT_EQ(s.centre_x, 32);
    EXPECT_EQ(s.centre_y, 24);
    EXPECT_EQ(s.tip_x, 0);
    EXPECT_EQ(s.tip_y, 0);
    EXPECT_EQ(s.start_ms, 777);
    // Seven levels of quartering store one midpoint per box: 1 + 4 + 16 + 64 + 256 + 1024 + 4096 =
    // 5461.
    EXPECT_EQ(s.point_count, 5461);
    for (const corner_mark &m : s.corner_marks)
        EXPECT_EQ(m.age, 255);
    for (int32_t y : s.bubble_y)
        EXPECT_EQ(y, -1);
    for (const q42_bead &b : s.fig_j_beads)
        EXPECT_EQ(b.x, -1);
    for (const star_ring &r : s.star_rings)
        EXPECT_EQ(r.active, 0);
    for (int32_t age : s.fig_d_age)
        EXPECT_EQ(age, -1);
    // The reset writes only its own fields: what the working state held elsewhere stays.
    EXPECT_EQ(s.bubble_next, 0x5A5A5A5A);
    EXPECT_EQ(s.fig_j_beads[3].y, 0x5A5A5A5A);
    for (const q42_value_entry &e : row().values) {
        EXPECT_EQ(e.trigger_flag, 0);
        EXPECT_EQ(e.on, 0);
        EXPECT_EQ(e.param, 33);
        EXPECT_EQ(e.param2, 44);
    }
    // The working state is global, so the fill pattern must not stay behind for later tests.
    std::memset(&q42_working, 0, sizeof q42_working);
}

TEST_F(Q42Proc, ATimeStepSetsTheStepsOneAboveItsPeriods)
{
    deck.reset();
    EXPECT_EQ(inst().steps, 0);
    // The last pair shows that the count is wider than the byte that carries the periods: 255 + 1
    // must give 256 and not wrap to 0.
    for (auto [periods, steps] : {std::pair{0, 1}, std::pair{1, 2}, std::pair{5, 6}, std::pair{255, 256}}) {
        deck.time_step(static_cast<uint8_t>(periods));
        EXPECT_EQ(inst().steps, steps) << periods;
        // Renders between time steps keep the count.
        deck.render();
        EXPECT_EQ(inst().steps, steps) << periods;
    }
}

TEST_F(Q42Proc, LetterKeysTriggerTheirChannelWithTwoDraws)
{
    struct key_case {
        uint8_t vk;
        uint8_t modifiers;
        bool press;
        int channel; // -1: nothing changes
    };
    // The channel is the letter's distance from A, so B gives 1 and Z gives 25. Shift and left Alt
    // do not matter, either Ctrl key blocks the trigger, and '@' and '[' are the codes right next
    // to the range A to Z.
    const key_case cases[] = {
        {'B', 0, true, 1},
        {'Z', source_deck::shift, true, 25},
        {'A', source_deck::lalt, true, 0},
        {'M', source_deck::lctrl, true, -1},
        {'M', source_deck::rctrl, true, -1},
        {'M', 0, false, -1},
        {'1', 0, true, -1},
        {'@', 0, true, -1},
        {'[', 0, true, -1},
        {'a', 0, true, -1}, // a numpad key's code, not a letter
    };
    for (const key_case &c : cases) {
        deck.reset();
        // A value other than 0 makes it visible that a trigger clears param2.
        for (q42_value_entry &e : row().values)
            e.param2 = 9;
        const q42_row_data before = row();
        sys_srand(4711);
        // A second generator with the same seed foretells each draw, so both the values and the
        // number of draws can be checked.
        q42_lcg lcg{4711};
        if (c.press)
            deck.key_down(c.vk, c.modifiers);
        else
            deck.key_up(c.vk, c.modifiers);
        if (c.channel < 0) {
            EXPECT_EQ(std::memcmp(row().values, before.values, sizeof before.values), 0) << c.vk;
            // A key that triggers nothing must not draw either, or it would shift every later
            // random value.
            EXPECT_EQ(sys_rand_state(), 4711u) << c.vk;
            continue;
        }
        const q42_value_entry &e = entry(c.channel);
        EXPECT_EQ(e.on, 1) << c.vk;
        EXPECT_EQ(e.trigger_flag, 1) << c.vk;
        EXPECT_EQ(e.param, lcg.next() % 96) << c.vk;
        EXPECT_EQ(e.param2, 0) << c.vk;
        // The second draw shows only in the generator's state, since param2 is 0 whatever was
        // drawn.
        lcg.next();
        EXPECT_EQ(sys_rand_state(), lcg.state) << c.vk;
    }
}

// Stand-ins for the figures: each records its call and answers what the test asks.
struct figure_call {
    int channel;
    int32_t trigger, steps, param, param2;
    q42_state *st;
    uint32_t *frame;
};
std::vector<figure_call> calls;
int32_t answers[64];

// A figure is not told its channel. One instance of the template per channel builds the number
// into the function itself.
template <int Channel>
int32_t stand_in(q42_state &st, q42_row_data &, uint32_t *frame, int32_t trigger, int32_t steps, int32_t param,
                 int32_t param2)
{
    calls.push_back({Channel, trigger, steps, param, param2, &st, frame});
    return answers[Channel];
}

class Q42Figures : public Q42Proc {
protected:
    void SetUp() override
    {
        Q42Proc::SetUp();
        std::memcpy(saved, q42_figure_slots, sizeof saved);
        // The entries follow the order of the slots, which is the drawing order, and their number
        // must match q42_figure_count.
        const q42_figure stand_ins[] = {stand_in<5>, stand_in<1>, stand_in<2>, stand_in<3>,
                                        stand_in<10>, stand_in<6>, stand_in<9>, stand_in<7>,
                                        stand_in<8>, stand_in<13>, stand_in<12>};
        // Only the function is replaced. The rest of each slot stays real, so the test of figures
        // that never end still checks the true table.
        for (int k = 0; k < q42_figure_count; ++k)
            q42_figure_slots[k].figure = stand_ins[k];
        calls.clear();
        std::fill(std::begin(answers), std::end(answers), 1);
    }
    void TearDown() override { std::memcpy(q42_figure_slots, saved, sizeof saved); }

    q42_figure_slot saved[q42_figure_count];
};

TEST_F(Q42Figures, TheChannelsThatAreOnAreDrawnInTheirOrder)
{
    deck.reset();
    for (int ch = 0; ch < 64; ++ch)
        entry(ch) = {ch % 2, 1, 100 + ch, 200 + ch};
    deck.time_step(2);
    deck.render();
    const int order[] = {5, 1, 2, 3, 10, 6, 9, 7, 8, 13, 12};
    ASSERT_EQ(calls.size(), 11u);
    for (int k = 0; k < 11; ++k) {
        const figure_call &c = calls[k];
        EXPECT_EQ(c.channel, order[k]) << k;
        EXPECT_EQ(c.trigger, order[k] % 2) << k;
        EXPECT_EQ(c.steps, 3) << k;
        EXPECT_EQ(c.param, 100 + order[k]) << k;
        EXPECT_EQ(c.param2, 200 + order[k]) << k;
        EXPECT_EQ(c.st, &inst()) << k;
        EXPECT_EQ(c.frame, deck.frame()) << k;
    }
    // Every trigger is spent; the channels without a figure keep theirs.
    for (int ch : order)
        EXPECT_EQ(entry(ch).trigger_flag, 0) << ch;
    // Of these only 11, 15 and 63 are odd and had a trigger to keep.
    for (int ch : {0, 4, 11, 15, 63})
        EXPECT_EQ(entry(ch).trigger_flag, ch % 2) << ch;
}

TEST_F(Q42Figures, AFigureEndingSwitchesItsChannelOffUnlessItNeverEnds)
{
    deck.reset();
    std::fill(std::begin(answers), std::end(answers), 0);
    for (int ch = 0; ch < 64; ++ch)
        entry(ch) = {1, 1, 0, 0};
    deck.render();
    for (int ch : {5, 1, 10, 7, 8, 12})
        EXPECT_EQ(entry(ch).on, 0) << ch;
    // These five channels stay on even though their figures answered 0.
    for (int ch : {2, 3, 6, 9, 13})
        EXPECT_EQ(entry(ch).on, 1) << ch;
    // An answer other than 0 or 1 keeps the figure on as 1.
    entry(7).on = 1;
    answers[7] = -3;
    deck.render();
    EXPECT_EQ(entry(7).on, 1);
}

TEST_F(Q42Figures, AChannelThatIsOffKeepsItsTriggerUntilSwitchedOn)
{
    load({{500, 8, 0, 1, 0, 0}});
    env.set_clock(0);
    deck.reset();
    // Here the trigger is set while the channel is off.
    entry(8) = {1, 0, 0, 0};
    env.set_clock(499);
    deck.render();
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(entry(8).trigger_flag, 1);
    env.set_clock(500); // the record switches it on without a trigger of its own
    deck.render();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].channel, 8);
    // The record carries trigger 0 and overwrites the waiting 1 before the figure is called.
    EXPECT_EQ(calls[0].trigger, 0);
}

TEST_F(Q42Figures, ALetterKeyStartsItsFigureAtTheNextRender)
{
    deck.reset();
    deck.key_down('N');
    EXPECT_TRUE(calls.empty());
    deck.render();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].channel, 13);
    EXPECT_EQ(calls[0].trigger, 1);
    deck.render();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1].trigger, 0);
}

TEST_F(Q42Proc, ARenderClearsTheFrameAndSkipsChannelsWithoutAFigure)
{
    deck.reset();
    // White in every pixel beforehand means that a 0 afterwards can only come from the render.
    deck.fill(0xFFFFFFFFu);
    const int no_figure[] = {0, 4, 11, 14, 25, 63};
    for (int channel : no_figure)
        entry(channel) = {1, 1, 0, 0};
    deck.render();
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x)
            ASSERT_EQ(deck.pixel(x, y), 0u) << x << "," << y;
    for (int channel : no_figure)
        EXPECT_EQ(entry(channel).trigger_flag, 1) << channel;
}

TEST_F(Q42Proc, EachDeckRowReplaysTheWholeScoreForItself)
{
    load({{0, 1, 1, 1, 1, 0}, {100, 2, 1, 1, 2, 0}, {200, 3, 1, 1, 3, 0}});
    source_deck other(env, q42_proc, 2);
    env.set_clock(1000);
    deck.reset();
    env.set_clock(1100);
    other.reset();
    // The first deck is 250 ms past its reset, so all three records are due. The other is at 150
    // ms and still waits for the one at 200.
    env.set_clock(1250);
    deck.render();
    other.render();
    EXPECT_EQ(q42_rows[0].replay_cursor, 3);
    EXPECT_EQ(q42_rows[2].replay_cursor, 2);
    // Now the second deck reaches 1300 - 1100 = 200 ms, and the record due at exactly that time
    // fires.
    env.set_clock(1300);
    other.render();
    deck.render();
    EXPECT_EQ(q42_rows[0].replay_cursor, 3);
    EXPECT_EQ(q42_rows[2].replay_cursor, 3);
    for (int ch : {1, 2, 3}) {
        EXPECT_EQ(q42_rows[0].values[ch].param, ch);
        EXPECT_EQ(q42_rows[2].values[ch].param, ch);
    }
    // A key on one deck triggers that deck's figures only.
    other.key_down('F');
    EXPECT_EQ(q42_rows[2].values[5].on, 1);
    EXPECT_EQ(q42_rows[0].values[5].on, 0);
}

TEST_F(Q42Proc, RowsBeyondTheTablesAndMissingPartsAreHarmless)
{
    deck.reset();
    std::vector<uint32_t> pixels(64 * 49, 0x12345678u);
    uint32_t *frame = pixels.data();
    module_msg far{};
    // Row 9 has no table of its own, yet the render must still clear the frame it was given.
    far.row = 9;
    far.instance = &inst();
    far.frame = &frame;
    q42_proc(module_msg_reset, &far);
    q42_proc(module_msg_render, &far);
    EXPECT_EQ(pixels[5 * 64 + 5], 0u);
    // Without an instance or a frame nothing is drawn or written.
    module_msg bare{};
    q42_proc(module_msg_render, &bare);
    q42_proc(module_msg_time, &bare);
    q42_proc(module_msg_input, &bare);
    EXPECT_EQ(bare.state, &q42_working);
}

} // namespace
