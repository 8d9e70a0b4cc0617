// The module's messages other than the chain: replies, reset, time steps, buffer moves.
#include "core/input.h"
#include "core/modules.h"
#include "posteffects/module_internal.h"
#include "posteffects/posteffects.h"
#include "tests/posteffects/pfx_fixture.h"
#include "tests/support/log_capture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// The wrapped positions and buffer indexes below depend on this size: the pixel at 40 x 30 = 1200
// is the first one of the spare row below the picture.
constexpr int message_w = 40, message_h = 30;

class Messages : public ::testing::Test {
protected:
    pfx_world world{message_w, message_h};
};

// The reply is the same for each code from 0 to 20: a pointer to pfx_working_state, its size, and
// a result that follows screenshot_hold. The instance is a different state, so a handler that
// answered with msg.instance would fail.
TEST_F(Messages, EveryMessageAnswersWithTheWorkingState)
{
    log_capture quiet;
    for (uint32_t code = 0; code <= 20; ++code) {
        SCOPED_TRACE(code);
        // Set again for every code, because the reset message in the middle of the loop clears it.
        pfx_working_state.screenshot_hold = 1;
        uint32_t *frame = world.new_frame();
        module_msg msg{};
        msg.row = 1;
        msg.instance = &world.states[1];
        msg.extra_pfx_row = -1;
        msg.frame = &frame;
        msg.rows[0] = 1;
        msg.rows[1] = 2;
        posteffects_proc(code | 0x300, &msg); // only the low byte counts
        EXPECT_EQ(msg.state, &pfx_working_state);
        // The size is a literal on purpose of comparison: a change to the reported state size has
        // to show up here and be made knowingly.
        EXPECT_EQ(msg.state_size, 2144);
        // A reset gives the working state its defaults, screenshot_hold 0 among them.
        EXPECT_EQ(msg.result, code == module_msg_reset ? 0 : 1);
    }
    pfx_working_state.screenshot_hold = 0;
}

TEST_F(Messages, ResetGivesTheWorkingStateItsDefaultsAndClearsTheChannel)
{
    // A pattern in every byte exposes any part of the state that the reset does not write, since
    // the comparison below covers the whole struct.
    std::memset(&pfx_working_state, 0x11, sizeof pfx_working_state);
    pfx_channels[2].fade_time = 77;
    pfx_channels[2].combo_page = 3;
    // Channel 1 is marked here and in its feedback frame to show that resetting channel 2 leaves
    // its neighbour alone.
    pfx_channels[1].combo_page = 4;
    pfx_offset_tables[2][5] = 9;
    pfx_feedback_frames[2][message_w * message_h] = 9; // the spare row is cleared too
    pfx_merge_frames[2][0] = 9;
    pfx_difference_history[2][0] = 9; // not part of a reset
    pfx_feedback_frames[1][0] = 9;

    world.send(module_msg_reset, 2);
    pfx_state expected;
    pfx_state_set_defaults(&expected, message_w, message_h);
    EXPECT_EQ(std::memcmp(&pfx_working_state, &expected, sizeof expected), 0);
    EXPECT_EQ(pfx_channels[2].fade_time, 5);
    EXPECT_EQ(pfx_channels[2].autochange_last, -1);
    EXPECT_EQ(pfx_channels[2].combo_page, 0);
    EXPECT_EQ(pfx_channels[1].combo_page, 4);
    EXPECT_EQ(pfx_offset_tables[2][5], 0);
    EXPECT_EQ(pfx_feedback_frames[2][message_w * message_h], 0u);
    EXPECT_EQ(pfx_merge_frames[2][0], 0u);
    EXPECT_EQ(pfx_difference_history[2][0], 9u);
    EXPECT_EQ(pfx_feedback_frames[1][0], 9u);
}

// There is no channel 9, so the reset must skip the channel record and buffers but still give the
// working state its defaults. Channel 0's combo_page shows that the number is not turned into some
// other channel.
TEST_F(Messages, ResetOfAnotherChannelNumberResetsOnlyTheWorkingState)
{
    pfx_working_state.nega_on = 1;
    pfx_channels[0].combo_page = 2;
    world.send(module_msg_reset, 9);
    EXPECT_EQ(pfx_working_state.nega_on, 0);
    EXPECT_EQ(pfx_working_state.allfx_on, 1);
    EXPECT_EQ(pfx_channels[0].combo_page, 2);
}

pfx_state *laid_out = nullptr;

TEST_F(Messages, ResetLetsTheOperatorScreenLayOutThePipeline)
{
    // The hook captures nothing and so reports through laid_out. It has to run after the defaults
    // are written, or the y values it sets would be lost. For entry 59 the integer division gives
    // 353000009 / 1000000 = 353.
    pfx_gui_reset_layout = [](pfx_state *s) {
        laid_out = s;
        for (int i = 0; i < pfx_effect_count; ++i)
            s->pipeline[i].y = i * 5983051 / 1000000;
    };
    world.send(module_msg_reset, 0);
    pfx_gui_reset_layout = nullptr;
    EXPECT_EQ(laid_out, &pfx_working_state);
    EXPECT_EQ(pfx_working_state.pipeline[59].y, 353);
}

// The distance is shift x (256 - delay) x ticks / 256, cut toward zero and then wrapped into the
// frame. With shift 64, delay 128 and one tick that is 64 x 128 / 256 = 32. The ticks have to be
// multiplied in before the division: at delay 255 one tick is worth only 0.25 pixel, and four
// together make the expected 1. The long stall covers 63 x 255 = 16065 pixels, which leaves 25 on
// a width of 40 and 15 on a height of 30.
TEST_F(Messages, TimeStepScrollsShift)
{
    struct scroll_case {
        const char *what;
        int32_t shift_x, shift_y, delay, ticks, pos_x, pos_y;
        int32_t want_x, want_y;
    };
    const scroll_case cases[] = {
        {"64 at delay 128 moves 32 a tick", 64, 0, 128, 1, 0, 0, 32, 0},
        {"two ticks", 64, 0, 128, 2, 0, 0, 24, 0}, // 64 wraps once on a 40-wide frame
        {"left past the edge wraps once", -1, 0, 0, 1, 0, 0, message_w - 1, 0},
        {"up past the edge", 0, -3, 0, 1, 0, 1, 0, message_h - 2},
        {"truncated toward zero", -3, 3, 200, 1, 5, 5, 5, 5}, // 3 x 56 / 256 = 0.66
        {"delay 255 still creeps", 64, 0, 255, 4, 0, 0, 1, 0},
        {"a long stall wraps as often as needed", 63, 63, 0, 255, 0, 0, 25, 15}, // 16065 pixels
        {"no speed keeps the position", 0, 0, 0, 10, 7, 8, 7, 8},
    };
    for (const scroll_case &c : cases) {
        SCOPED_TRACE(c.what);
        // All the cases share this state, so every field that affects the scroll is assigned again
        // each time.
        pfx_state &s = world.states[1];
        s.shift_x = c.shift_x;
        s.shift_y = c.shift_y;
        s.shift_delay = c.delay;
        s.pos_x = c.pos_x;
        s.pos_y = c.pos_y;
        module_msg msg{};
        msg.row = 1;
        msg.instance = &s;
        msg.time = static_cast<uint8_t>(c.ticks);
        posteffects_proc(module_msg_time, &msg);
        EXPECT_EQ(s.pos_x, c.want_x);
        EXPECT_EQ(s.pos_y, c.want_y);
    }
}

// The combo steps, recorded.
struct combo_calls {
    int fade = 0, autochange = 0;
    // What the recorded fade step returns; in the time step test, 1 stands for a fade that has
    // just ended.
    int fade_result = 0;
};
combo_calls combo;

// Replaces the two combo hooks for as long as the object lives. Restoring them in the destructor
// means they come back even when an assertion leaves the test early.
class CombosRecorded {
public:
    CombosRecorded()
    {
        // Clears the counters and the fade result, so nothing recorded by an earlier object is
        // counted.
        combo = combo_calls{};
        saved_fade_ = pfx_combo_fade_step;
        saved_autochange_ = pfx_combo_autochange_step;
        pfx_combo_fade_step = [](int, pfx_state *, int) {
            ++combo.fade;
            return combo.fade_result;
        };
        pfx_combo_autochange_step = [](int, pfx_state *, int) { ++combo.autochange; };
    }
    ~CombosRecorded()
    {
        pfx_combo_fade_step = saved_fade_;
        pfx_combo_autochange_step = saved_autochange_;
    }

private:
    int (*saved_fade_)(int, pfx_state *, int);
    void (*saved_autochange_)(int, pfx_state *, int);
};

// Generators advance their phase on every step, so a stepped generator is seen by it.
bool generators_stepped(const pfx_state &s)
{
    // One generator still at phase 0 is enough for false. The stepped cases therefore demand that
    // every generator has moved.
    for (const param_gen &g : s.gens)
        if (g.phase == 0.0f)
            return false;
    return true;
}

// An active fade takes over the time step: its own step runs, and scrolling and the automatic
// change are left out even when autochange_on is set. If the fade step returns 1, the generators
// are skipped for that message as well.
TEST_F(Messages, TimeStepRunsTheComboStepsAndTheGenerators)
{
    CombosRecorded recorded;
    struct step_case {
        const char *what;
        uint8_t fade_active, autochange_on;
        int fade_result;
        bool scrolled;
        int fades, autochanges;
        bool stepped;
    };
    const step_case cases[] = {
        {"plain frame", 0, 0, 0, true, 0, 0, true},
        {"automatic change", 0, 1, 0, true, 0, 1, true},
        {"a fade runs: no scroll, no automatic change", 1, 1, 0, false, 1, 0, true},
        {"the fade ends: generators rest this frame", 1, 0, 1, false, 1, 0, false},
    };
    for (const step_case &c : cases) {
        SCOPED_TRACE(c.what);
        combo.fade = combo.autochange = 0;
        combo.fade_result = c.fade_result;
        pfx_state &s = world.states[3];
        s = quiet_state(message_w, message_h);
        // Gives the scroll something to do, so that a pos_x other than 0 means it ran.
        s.shift_x = 64;
        pfx_channels[3].fade_active = c.fade_active;
        pfx_channels[3].autochange_on = c.autochange_on;
        module_msg msg{};
        msg.row = 3;
        msg.instance = &s;
        msg.time = 2;
        posteffects_proc(module_msg_time, &msg);
        EXPECT_EQ(s.pos_x != 0, c.scrolled);
        EXPECT_EQ(combo.fade, c.fades);
        EXPECT_EQ(combo.autochange, c.autochanges);
        EXPECT_EQ(generators_stepped(s), c.stepped);
    }
}

// Fills every per-channel buffer of channel c with a value naming c and the buffer.
void mark_buffers(int c)
{
    // Includes the spare row, 40 x 31 = 1240 pixels, so that a copy which stops at the end of the
    // picture can be noticed.
    const size_t frame = static_cast<size_t>(message_w) * (message_h + 1);
    // Channel 1 gets 0x200 and channel 3 gets 0x400; the last digit then names the buffer.
    const uint32_t tag = 0x100u * (c + 1);
    std::fill_n(pfx_difference_history[c], frame, tag + 1);
    std::fill_n(pfx_feedback_frames[c], frame, tag + 2);
    std::fill_n(pfx_merge_frames[c], frame, tag + 3);
    std::fill_n(pfx_gap_frames[c][0], frame, tag + 4);
    std::fill_n(pfx_gap_frames[c][1], frame, tag + 5);
}

// msg.row is the destination and other_row the source. The instance is the destination's state,
// and its switches decide which buffers are copied; the others must keep the destination's own
// tags.
TEST_F(Messages, CopyTakesTheBuffersTheDestinationStateUses)
{
    struct copy_case {
        const char *what;
        void (*set)(pfx_state &);
        uint32_t history, feedback, merge, gap0, gap1; // buffer tags after the copy
    };
    // Channel 1 copies from channel 3 (tags 0x40x) and keeps its own (0x20x) otherwise.
    const copy_case cases[] = {
        {"nothing on", [](pfx_state &) {}, 0x201, 0x202, 0x203, 0x204, 0x205},
        {"held screenshot", [](pfx_state &s) { s.screenshot_hold = 1; }, 0x401, 0x202, 0x203, 0x204, 0x205},
        {"feedback", [](pfx_state &s) { s.feedback_on = 1; }, 0x201, 0x402, 0x203, 0x204, 0x205},
        {"merge", [](pfx_state &s) { s.merge_on = 1; }, 0x201, 0x202, 0x403, 0x204, 0x205},
        {"gapper", [](pfx_state &s) { s.gapper_on = 1; }, 0x201, 0x202, 0x203, 0x404, 0x405},
    };
    for (const copy_case &c : cases) {
        SCOPED_TRACE(c.what);
        // Both channels are marked again for each case, because the copy before has overwritten
        // part of channel 1.
        mark_buffers(1);
        mark_buffers(3);
        pfx_state &s = world.states[1];
        s = quiet_state(message_w, message_h);
        // Values other than -1, so that the check at the end proves the copy message cleared the
        // keys.
        s.zoom_cache = 5;
        s.offset_map_cache = 2;
        c.set(s);
        module_msg msg{};
        msg.row = 1;
        msg.other_row = 3;
        msg.instance = &s;
        posteffects_proc(module_msg_copied, &msg);
        // The history is read in the spare row and the second gap frame at the last pixel of the
        // picture, so a copy that is too short fails even though its first pixels are right.
        EXPECT_EQ(pfx_difference_history[1][message_w * message_h], c.history);
        EXPECT_EQ(pfx_feedback_frames[1][0], c.feedback);
        EXPECT_EQ(pfx_merge_frames[1][7], c.merge);
        EXPECT_EQ(pfx_gap_frames[1][0][0], c.gap0);
        EXPECT_EQ(pfx_gap_frames[1][1][message_w * message_h - 1], c.gap1);
        EXPECT_EQ(s.zoom_cache, -1);
        EXPECT_EQ(s.offset_map_cache, -1);
    }
}

// The per-channel buffer pointers, for comparing where they went.
struct buffer_set {
    // The order matters to the tests below: 0 to 4 are the frame buffers, 5 to 7 the zoom, emboss
    // and offset tables, and 8 the twirl map.
    void *p[9];
    bool operator==(const buffer_set &) const = default;
};
buffer_set buffers_of(int c)
{
    return {{pfx_difference_history[c], pfx_feedback_frames[c], pfx_merge_frames[c], pfx_gap_frames[c][0],
             pfx_gap_frames[c][1], pfx_zoom_tables[c], pfx_emboss_maps[c], pfx_offset_tables[c],
             pfx_twirl_maps[c]}};
}

// The swap is checked by address, not by content: the pointers change places between the channels
// named in rows. The expected sets are the old ones crossed over, with entry 8 put back because it
// stays with its channel.
TEST_F(Messages, SwapExchangesTheTwoChannelsBuffers)
{
    const buffer_set before[4] = {buffers_of(0), buffers_of(1), buffers_of(2), buffers_of(3)};
    pfx_channels[0].combo_page = 1;
    pfx_channels[2].combo_page = 2;
    module_msg msg{};
    msg.row = 0;
    msg.rows[0] = 0;
    msg.rows[1] = 2;
    msg.instance = &world.states[0];
    posteffects_proc(module_msg_swapped, &msg);
    buffer_set want0 = before[2], want2 = before[0];
    want0.p[8] = before[0].p[8]; // the lens and twirl maps stay
    want2.p[8] = before[2].p[8];
    EXPECT_EQ(buffers_of(0), want0);
    EXPECT_EQ(buffers_of(2), want2);
    EXPECT_EQ(buffers_of(1), before[1]);
    EXPECT_EQ(buffers_of(3), before[3]);
    EXPECT_EQ(pfx_channels[0].combo_page, 1); // the channel records stay
}

// Every channel taking part gets its own message, yet the frame buffers must end up just one place
// further on. Moving them at each message would bring three decks back to where they started. The
// tables stay where they are, and each state's cached key goes to -1.
TEST_F(Messages, RotationMovesFrameBuffersOnAndForgetsTableKeys)
{
    struct rotate_case {
        const char *what;
        uint8_t four;
        int from[4]; // channel whose frame buffers channel c holds afterwards
    };
    const rotate_case cases[] = {
        {"three decks", 0, {2, 0, 1, 3}},
        {"four decks", 1, {3, 0, 1, 2}},
    };
    for (const rotate_case &c : cases) {
        SCOPED_TRACE(c.what);
        void *frames_before[4][5];
        void *tables_before[4][3];
        // The addresses are read again for each case, since the second one starts from the order
        // the first one left behind.
        for (int ch = 0; ch < 4; ++ch) {
            buffer_set b = buffers_of(ch);
            std::copy(b.p, b.p + 5, frames_before[ch]);
            std::copy(b.p + 5, b.p + 8, tables_before[ch]);
        }
        const int n = c.four ? 4 : 3;
        for (int ch = 0; ch < n; ++ch) { // as the deck glue sends it: channel 0 first
            world.states[ch].emboss_cache_b = 3;
            module_msg msg{};
            msg.row = static_cast<uint8_t>(ch);
            msg.rotate_four = c.four;
            msg.instance = &world.states[ch];
            posteffects_proc(module_msg_rotated, &msg);
            EXPECT_EQ(world.states[ch].emboss_cache_b, -1);
        }
        for (int ch = 0; ch < 4; ++ch) {
            buffer_set b = buffers_of(ch);
            for (int k = 0; k < 5; ++k)
                EXPECT_EQ(b.p[k], frames_before[c.from[ch]][k]) << "channel " << ch << " buffer " << k;
            for (int k = 0; k < 3; ++k)
                EXPECT_EQ(b.p[5 + k], tables_before[ch][k]) << "tables stay with channel " << ch;
        }
    }
}

// All six keys begin at 7 and must become -1, while zoom_size, also 7, must survive: a paste
// forgets what the tables were built for but touches neither the settings nor the buffer pointers.
TEST_F(Messages, PasteForgetsTableKeysOnly)
{
    pfx_state &s = world.states[2];
    s.zoom_cache = s.emboss_cache_a = s.emboss_cache_b = s.emboss_cache_c = 7;
    s.offset_level_cache = s.offset_map_cache = 7;
    s.zoom_size = 7;
    const buffer_set before = buffers_of(2);
    world.send(module_msg_pasted, 2);
    for (int32_t key : {s.zoom_cache, s.emboss_cache_a, s.emboss_cache_b, s.emboss_cache_c, s.offset_level_cache,
                        s.offset_map_cache})
        EXPECT_EQ(key, -1);
    EXPECT_EQ(s.zoom_size, 7);
    EXPECT_EQ(buffers_of(2), before);
}

TEST_F(Messages, ShutdownFreesThePointPools)
{
    // Shows that there was a pool to free, so the null pointers afterwards come from the shutdown
    // message.
    EXPECT_NE(pfx_vectorize_pools[3].pool_points, nullptr);
    world.send(module_msg_shutdown, 0);
    for (const vectorize_pool &pool : pfx_vectorize_pools)
        EXPECT_EQ(pool.pool_points, nullptr);
}

// The same message struct goes through three message codes, each using the pointer added for it:
// line, line_writer and then input. The state changed is the one in instance, while the reply
// still points at pfx_working_state.
TEST_F(Messages, CommandStateLinesAndInputReachTheirHandlers)
{
    module_msg msg{};
    msg.row = 1;
    msg.instance = &world.states[1];
    msg.line = "allfx_off";
    posteffects_proc(module_msg_read_line, &msg);
    EXPECT_EQ(world.states[1].allfx_on, 0);
    EXPECT_EQ(world.states[0].allfx_on, 1);

    // Static, so that the writer lambda can use it without a capture and still convert to a plain
    // function pointer. A static also outlives the test body, hence the clear.
    static std::vector<std::string> written;
    written.clear();
    msg.line_writer = [](const char *line) { written.emplace_back(line); };
    posteffects_proc(module_msg_write_state, &msg);
    // Stops the test before the two index reads below if fewer lines were written.
    ASSERT_GE(written.size(), 2u);
    EXPECT_EQ(written[0], "init");
    EXPECT_EQ(written[1], "allfx_off");

    input_block in{};
    in.kind = 2;
    in.input_key = 'G';
    // The joint flag and the Right Control flag are set together, the same combination that
    // key_event builds for Right Control in the input tests.
    in.input_ctrl = in.input_rctrl = 1;
    msg.input = &in;
    posteffects_proc(module_msg_input, &msg);
    EXPECT_EQ(world.states[1].gray_on, 1);
    EXPECT_EQ(msg.state, &pfx_working_state);
}

} // namespace
