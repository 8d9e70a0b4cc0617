// The chain (message 4): order, plus chain, effects without code, and what effects see.
#include "core/frames.h"
#include "platform/platform.h"
#include "posteffects/posteffects.h"
#include "tests/posteffects/pfx_fixture.h"
#include "tests/support/log_capture.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <utility>
#include <vector>

namespace {

// What a recording effect saw.
struct applied {
    // Position in the effect table, taken from the recorder and not from the message.
    int effect;
    int channel;
    // The pointer that stood in the frame slot at the time of the call. Comparison is by address,
    // so a test can tell which buffer an effect was given, not what was in it.
    uint32_t *frame;
    bool operator==(const applied &) const = default;
};
// Shared by the recorders, which are plain functions and have no object to write to. A test that
// renders several cases must clear it between them.
std::vector<applied> calls;

// One instantiation per table index, so that a bare function pointer still knows which effect it
// stands for.
template <int I>
void record(module_msg *msg)
{
    // The slot is read now because a later effect may exchange the pointer in it.
    calls.push_back({I, msg->row, *msg->frame});
}

template <size_t... I>
std::array<pfx_effect, pfx_effect_count> recording_table(std::index_sequence<I...>)
{
    // The entry is copied whole before its apply is replaced; the other way round the copy would
    // overwrite the recorder. The remaining fields, such as display_name, stay those of the real
    // table.
    std::array<pfx_effect, pfx_effect_count> table{};
    ((table[I] = pfx_effect_table[I], table[I].apply = record<static_cast<int>(I)>), ...);
    return table;
}

// Points the chain at a copy of the effect table whose effects record their calls.
class recording_chain {
public:
    recording_chain() : table_(recording_table(std::make_index_sequence<pfx_effect_count>{}))
    {
        // The chain now reads this object's own array, so the object has to outlive the renders
        // made through it.
        pfx_chain_table = table_.data();
        calls.clear();
    }
    // Without this the global pointer would go on pointing into a destroyed array in the next
    // test.
    ~recording_chain() { pfx_chain_table = pfx_effect_table; }
    // A copy's destructor would put the real table back while the first object is still in use.
    recording_chain(const recording_chain &) = delete;
    recording_chain &operator=(const recording_chain &) = delete;
    // Changes made through this reference reach the next render, as the chain's pointer leads to
    // the same array.
    std::array<pfx_effect, pfx_effect_count> &table() { return table_; }

private:
    std::array<pfx_effect, pfx_effect_count> table_;
};

std::vector<int> effects_called()
{
    std::vector<int> out;
    for (const applied &a : calls)
        out.push_back(a.effect);
    return out;
}

constexpr int FLIP = 7, GRAY = 17, NEGA = 19, SHIFT = 34, HUE = 36, CRT = 50;

class Chain : public ::testing::Test {
protected:
    // Declared before frame, whose initializer calls it.
    pfx_world world{32, 24};
    recording_chain chain;
    uint32_t *frame = world.new_frame();

    // Channel c with NEGA, GRAY and FLIP on and nothing else.
    pfx_state &three_effects(int c)
    {
        pfx_state &s = world.states[c];
        // The whole state is replaced, not just the switches: rendering stores the sorted
        // effect_order back, and a previous case's order and y keys would otherwise decide how
        // ties fall in the next one.
        s = quiet_state(32, 24);
        s.nega_on = s.gray_on = s.flip_hor = 1;
        return s;
    }
};

TEST_F(Chain, RunsEnabledEffectsSortedByPipelineY)
{
    struct order_case {
        const char *what;
        int32_t nega_y, gray_y, flip_y;
        std::vector<int> expected;
    };
    // In the last case the keys are GRAY -1, NEGA 0 and FLIP 1, which gives GRAY, NEGA, FLIP. In
    // the one before, GRAY and NEGA tie at 5 and stay in table order, 17 before 19, ahead of FLIP
    // at 9.
    const order_case cases[] = {
        {"table order when all keys are 0", 0, 0, 0, {FLIP, GRAY, NEGA}},
        {"ascending y", 10, 30, 20, {NEGA, FLIP, GRAY}},
        {"descending y", 30, 20, 10, {FLIP, GRAY, NEGA}},
        {"two equal keys keep the table order", 5, 5, 9, {GRAY, NEGA, FLIP}},
        {"negative keys first", 0, -1, 1, {GRAY, NEGA, FLIP}},
    };
    for (const order_case &c : cases) {
        SCOPED_TRACE(c.what);
        pfx_state &s = three_effects(0);
        s.pipeline[NEGA].y = c.nega_y;
        s.pipeline[GRAY].y = c.gray_y;
        s.pipeline[FLIP].y = c.flip_y;
        calls.clear();
        world.render(0, &frame);
        EXPECT_EQ(effects_called(), c.expected);
    }
}

TEST_F(Chain, SortIsStableSoEqualKeysKeepTheStoredOrder)
{
    pfx_state &s = three_effects(1);
    for (int i = 0; i < pfx_effect_count; ++i)
        s.effect_order[i] = pfx_effect_count - 1 - i; // 59, 58, ..., 0
    // HUE starts in slot 23 (59 - 36) and its key takes it to slot 0. The 23 entries before it
    // move down by one, so 59 lands in slot 1, while 0 stays in slot 59. NEGA, GRAY and FLIP keep
    // their reversed order.
    s.pipeline[HUE].y = -5;
    s.hue_on = 1;
    s.hue_level = 10;
    world.render(1, &frame);
    EXPECT_EQ(effects_called(), (std::vector<int>{HUE, NEGA, GRAY, FLIP}));
    EXPECT_EQ(s.effect_order[0], HUE);
    EXPECT_EQ(s.effect_order[1], 59);
    EXPECT_EQ(s.effect_order[59], 0);
}

TEST_F(Chain, EffectsSeeTheirChannelAndTheFrameLeftByTheEffectBefore)
{
    // FLIP writes the channel's work frame and exchanges it with the slot.
    chain.table()[FLIP].apply = [](module_msg *msg) {
        // Recorded before the exchange, so the entry holds the frame FLIP was given.
        calls.push_back({FLIP, msg->row, *msg->frame});
        sys_swap_pointers(*msg->frame, channel_work_frames[msg->row]);
    };
    three_effects(2);
    // Both pointers are noted before rendering, because the exchange changes both variables they
    // come from.
    uint32_t *before = frame;
    uint32_t *work = channel_work_frames[2];
    world.render(2, &frame);
    const std::vector<applied> expected = {{FLIP, 2, before}, {GRAY, 2, work}, {NEGA, 2, work}};
    EXPECT_EQ(calls, expected);
    EXPECT_EQ(frame, work);
    EXPECT_EQ(channel_work_frames[2], before);
}

TEST_F(Chain, PlusChainIsHandedOnWhetherOrNotTheChainRuns)
{
    struct plus_case {
        const char *what;
        uint8_t allfx, plus;
        int32_t extra_in;
        std::vector<int> effects;
        int32_t extra_out;
    };
    // An extra_in of -1 means no chain links to this one. In the last case it is 3, the channel
    // being rendered, and the effects run although allfx is off; with no link of its own the value
    // goes out unchanged.
    const plus_case cases[] = {
        {"all effects on, no link", 1, 0, -1, {FLIP, GRAY, NEGA}, -1},
        {"all effects on, linked", 1, 1, -1, {FLIP, GRAY, NEGA}, 2},
        {"all effects off, no link: nothing runs", 0, 0, -1, {}, -1},
        {"all effects off, linked: only the link", 0, 1, -1, {}, 2},
        {"all effects off, run as a linked chain", 0, 0, 3, {FLIP, GRAY, NEGA}, 3},
    };
    for (const plus_case &c : cases) {
        SCOPED_TRACE(c.what);
        pfx_state &s = three_effects(3);
        s.allfx_on = c.allfx;
        s.plusfx_on = c.plus;
        // Set in the unlinked cases too, so their -1 shows that plusfx_on decides whether the
        // position is handed on.
        s.plusfx_pos = 2;
        calls.clear();
        module_msg msg = world.render(3, &frame, c.extra_in);
        EXPECT_EQ(effects_called(), c.effects);
        EXPECT_EQ(msg.extra_pfx_row, c.extra_out);
    }
}

TEST_F(Chain, EntriesOutsideTheTableArePassedOver)
{
    pfx_state &s = three_effects(0);
    // The table ends at 59, so 60 is the first index past it. It takes GRAY's place in the order,
    // which is why GRAY is missing from the calls below.
    s.effect_order[GRAY] = 60;
    s.effect_order[3] = -1;
    world.render(0, &frame);
    EXPECT_EQ(effects_called(), (std::vector<int>{FLIP, NEGA}));
}

TEST_F(Chain, AnEffectWithoutCodeIsPassedOverAndLoggedOnce)
{
    chain.table()[GRAY].apply = nullptr;
    three_effects(0);
    log_capture log;
    world.render(0, &frame);
    world.render(0, &frame);
    // The calls of both renders add up here, so the effects after the gap ran each time.
    EXPECT_EQ(effects_called(), (std::vector<int>{FLIP, NEGA, FLIP, NEGA}));
    int lines = 0;
    for (const std::string &line : log.lines())
        lines += line == "Posteffects: effect GRAY is not part of this build";
    EXPECT_EQ(lines, 1);
}

TEST_F(Chain, ChainWithTheRealTableRunsOverEffectsWithoutCode)
{
    // Replaces the recording table the fixture installed, so the real effects run and nothing is
    // added to calls.
    pfx_chain_table = pfx_effect_table;
    pfx_state &s = world.states[0];
    s.crt_on = 1;
    log_capture log;
    world.render(0, &frame);
    for (int effect : {CRT, SHIFT}) {
        const std::string line =
            std::string("Posteffects: effect ") + pfx_effect_table[effect].display_name + " is not part of this build";
        // The line is expected exactly when the table has no code for the effect, so the test
        // holds for builds with and without it.
        EXPECT_EQ(log.has(line), pfx_effect_table[effect].apply == nullptr) << line;
    }
}

TEST_F(Chain, RenderAnswersWithTheWorkingState)
{
    three_effects(1);
    pfx_working_state.screenshot_hold = 1;
    module_msg msg = world.render(1, &frame);
    EXPECT_EQ(msg.state, &pfx_working_state);
    EXPECT_EQ(msg.state_size, 2144);
    EXPECT_EQ(msg.result, 1);
    // The working state is global and would carry the hold into later tests.
    pfx_working_state.screenshot_hold = 0;
}

TEST(PfxActive, CountsAndNamesTheEnabledEffectsInEffectOrder)
{
    pfx_world world(16, 12);
    pfx_state &s = world.states[2];
    s = quiet_state(16, 12);
    EXPECT_EQ(pfx_active_count(2), 0);
    s.nega_on = s.gray_on = s.flip_ver = s.crt_on = s.hologram_on = 1;
    // Entries are exchanged in pairs, 0 with 59 and 7 with 50, so the order still names each
    // effect once. Walking it meets 59 in slot 0, 50 in slot 7, then 17 and 19 in their own slots.
    s.effect_order[0] = 59; // hologram first, FLIP last: the names follow effect_order
    s.effect_order[59] = 0;
    s.effect_order[7] = 50;
    s.effect_order[50] = 7;
    EXPECT_EQ(pfx_active_count(2), 5);
    char names[128];
    pfx_active_names(2, names, sizeof names);
    EXPECT_STREQ(names, "hologram\nCRT\nGRAY\nNEGA\n");

    // "hologram" and its line break take 9 bytes and the closing zero the tenth, so the next name
    // no longer fits.
    char small[10];
    pfx_active_names(2, small, sizeof small);
    EXPECT_STREQ(small, "hologram\n");
    // The buffer still holds the list from above, so an empty result shows that it is written even
    // for a channel out of range.
    pfx_active_names(7, names, sizeof names);
    EXPECT_STREQ(names, "");
    EXPECT_EQ(pfx_active_count(-1), 0);
}

TEST(PfxActive, CallsEveryTestSoGapperRestartsItsCount)
{
    pfx_world world(16, 12);
    pfx_state &s = world.states[0];
    s = quiet_state(16, 12);
    s.nega_on = s.gray_on = s.flip_ver = s.crt_on = s.hologram_on = 1;
    // Listing names is not a pure read: it changes this count. Starting from 2 tells a restart to
    // 8 from a count left alone.
    s.gapper_pending = 2;
    char names[128];
    pfx_active_names(0, names, sizeof names);
    EXPECT_EQ(s.gapper_pending, 8);
}

} // namespace
