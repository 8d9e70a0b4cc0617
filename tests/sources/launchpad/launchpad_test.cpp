// The launchpad tool: its defaults, the random trigger with its pick and scene fade, the
// sound follower's bands and the panel.
#include "core/mixer_state.h"
#include "faders/scene_fx.h"
#include "midi/launchpad.h"
#include "platform/platform.h"
#include "sources/kit/kit.h"
#include "sources/launchpad/launchpad.h"
#include "sources/module_procs.h"
#include "tests/support/panel_expect.h"
#include "tests/support/source_harness.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Drives the launchpad tool through a deck and checks what it leaves in global state. A test edits
// the tool's working state, sets the environment's clock and sends a time step; the tool then may
// note a trigger time, choose the launcher's next record, start a scene fade or write amounts into
// the mixer's cross-fade generators. The launcher, mixer and fade blocks are shared by the whole
// process, so the fixture empties or saves them around each test. This array stands in for the
// sound spectrum and is at file scope so that a lambda without captures can return it.
float spectrum[1024];

// The tool in the tool row, loaded, with a spectrum of the test's own, the trigger's time
// at 0 and the launcher holding no records.
class Launchpad : public ::testing::Test {
protected:
    source_env env{16, 8};
    source_deck deck{env, launchpad_proc, 4};
    // The mixer and fade blocks are copied while the fixture is constructed, which is before SetUp
    // clears the fade and before a test writes to either; TearDown puts these copies back.
    mixer_state_block saved_mixer = mixer_state;
    fx_scene_fade_block saved_fade = fx_scene_fade_state;
    // The launcher is given bare pointers to these arrays, which live only as long as the fixture.
    uint8_t record_a[4] = {'a'}, record_b[4] = {'b'};

    void SetUp() override
    {
        std::fill(std::begin(spectrum), std::end(spectrum), 0.0f);
        source_links.spectrum = [] { return spectrum; };
        ASSERT_TRUE(deck.load("launchpad"));
        launchpad_last_trigger_ms = 0;
        fx_scene_fade_state = {};
        clear_launcher();
    }
    void TearDown() override
    {
        // Must happen before the fixture goes, or the global launcher would keep pointers into the
        // destroyed record arrays.
        clear_launcher();
        mixer_state = saved_mixer;
        fx_scene_fade_state = saved_fade;
        launchpad_last_trigger_ms = 0;
    }
    static void clear_launcher()
    {
        launchpad_state_block &s = launchpad_state;
        std::fill(std::begin(s.target_data), std::end(s.target_data), nullptr);
        std::fill(std::begin(s.target_enabled), std::end(s.target_enabled), 0);
        s.record_count = 0;
        // A null here is how the tests tell that no record has been picked since the last
        // clearing.
        s.next_record = nullptr;
    }
    // The module's global working state, not the deck's own instance; edits made through it take
    // effect at the next step without a reset.
    launchpad_tool_state &w() { return launchpad_tool_working; }
    // The clock has to be set before the step, since the trigger compares clock times. The 20 ms
    // of the step plays no part in that: a test can jump from 10001 to 20001 in one call.
    void step_at(int32_t ms)
    {
        env.set_clock(ms);
        deck.time_step(20);
    }
};

TEST_F(Launchpad, LoadsItsDefaultsAndAResetChangesNothing)
{
    EXPECT_EQ(deck.send(module_msg_load).tool_flag, 1);
    const launchpad_tool_state &s = w();
    EXPECT_EQ(deck.state_size(), 52);
    EXPECT_EQ(s.randomize + s.crossfade + s.fade_type + s.fft, 0);
    EXPECT_EQ(s.trigger_time, 10000);
    EXPECT_EQ(s.trigger_rand, 0);
    EXPECT_EQ(s.fade_time, 250);
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(s.band_mul[k], 0);
        EXPECT_EQ(s.band_pos[k], 256 * k);
        EXPECT_EQ(s.band_target[k], 0);
    }
    // Values unlike the defaults, so a reset that loaded the defaults again would show up as 10000
    // instead of 777. Both the working state and the deck's instance must hold 777 afterwards.
    w().trigger_time = 777;
    w().fft = 1;
    deck.reset();
    EXPECT_EQ(w().trigger_time, 777);
    EXPECT_EQ(deck.instance_as<launchpad_tool_state>().trigger_time, 777);
    for (uint32_t code : {1u, 3u, 4u, 5u, 6u, 7u, 8u, 9u, 12u, 16u}) {
        const module_msg answer = deck.send(code);
        EXPECT_EQ(answer.state, &launchpad_tool_working) << code;
        EXPECT_EQ(answer.state_size, 52) << code;
    }
    EXPECT_TRUE(deck.write_state().empty());
}

TEST_F(Launchpad, TriggersOnlyOnceMoreThanTheIntervalHasPassedAndPicksAnEnabledRecord)
{
    // Slots are numbered 64 to a page, so the two records sit at 259 and 329. With just one of
    // them enabled the random pick has a single possible result, and the test needs no seed.
    launchpad_state.record_count = 2;
    launchpad_state.target_data[4 * 64 + 3] = record_a;     // page 4, not enabled
    launchpad_state.target_data[5 * 64 + 9] = record_b;     // page 5, enabled
    launchpad_state.target_enabled[5 * 64 + 9] = 1;
    w().randomize = 1;
    // The last trigger is at 0 and the random part is 0, so 10000 ms have passed against an
    // interval of 10000; the comparison is strict and the trigger waits for 10001.
    step_at(10000);
    EXPECT_EQ(launchpad_last_trigger_ms, 0) << "exactly the interval does not trigger";
    EXPECT_EQ(launchpad_state.next_record, nullptr);
    step_at(10001);
    EXPECT_EQ(launchpad_last_trigger_ms, 10001);
    EXPECT_EQ(launchpad_state.next_record, record_b);
    EXPECT_EQ(fx_scene_fade_state.active, 0) << "no scene fade with crossfade off";
    // Cleared so that a second pick can be seen. The interval now counts from 10001: at 20001
    // exactly 10000 ms have passed, at 20002 one more.
    launchpad_state.next_record = nullptr;
    step_at(20001);
    EXPECT_EQ(launchpad_state.next_record, nullptr);
    step_at(20002);
    EXPECT_EQ(launchpad_last_trigger_ms, 20002);
    EXPECT_EQ(launchpad_state.next_record, record_b);
    // Off, nothing triggers however long it waits.
    w().randomize = 0;
    // 69998 ms after the last trigger, far beyond the interval.
    step_at(90000);
    EXPECT_EQ(launchpad_last_trigger_ms, 20002);
}

TEST_F(Launchpad, TheRandomPartIsDrawnAtEveryStep)
{
    w().randomize = 1;
    w().trigger_rand = 5000;
    sys_srand(77);
    // Seeded like the tool's generator and advanced once per step, so both stay on the same
    // number. The first draw from 77 is 290, an interval of 10290 at t = 10000; the second is
    // 16146, which mod 5000 gives 11146 at t = 10500.
    uint32_t lcg = 77; // the generator's rule, worked here on its own
    const auto draw = [&lcg] {
        lcg = lcg * 214013u + 2531011u;
        return int32_t(lcg >> 16 & 0x7FFF);
    };
    int32_t triggers = 0;
    // Intervals lie in 10000..14999, so a trigger must come by t = 15000 and the loop's end leaves
    // room to spare.
    for (int32_t t = 10000; t <= 16000; t += 500) {
        const int32_t interval = 10000 + draw() % 5000;
        step_at(t);
        EXPECT_EQ(launchpad_trigger_interval_ms, interval) << t;
        // The last trigger starts at 0, so t itself is the time passed. A trigger that comes too
        // early fails the check at the loop's end, and one that never comes leaves the count at 0.
        const bool due = t > interval && launchpad_last_trigger_ms == t;
        triggers += due ? 1 : 0;
        if (due)
            break;
        EXPECT_EQ(launchpad_last_trigger_ms, 0) << t;
    }
    EXPECT_EQ(triggers, 1);
}

TEST_F(Launchpad, ATriggerStartsTheChosenSceneFadeEvenWithNothingToPick)
{
    // Two ways to have nothing to pick: an enabled slot while the record count is 0, and a counted
    // record whose slot is not enabled.
    struct {
        int32_t records;
        uint8_t enabled;
    } launchers[] = {{0, 1}, {1, 0}};
    for (const auto &l : launchers) {
        clear_launcher();
        launchpad_state.record_count = l.records;
        launchpad_state.target_data[6 * 64] = record_a;
        launchpad_state.target_enabled[6 * 64] = l.enabled;
        launchpad_last_trigger_ms = 0;
        // Cleared for each launcher, so the fade seen in the second round cannot be left over from
        // the first.
        fx_scene_fade_state = {};
        w().randomize = 1;
        w().crossfade = 1;
        w().fade_type = 2;
        w().fade_time = 250;
        step_at(10001);
        EXPECT_EQ(launchpad_last_trigger_ms, 10001);
        EXPECT_EQ(launchpad_state.next_record, nullptr);
        EXPECT_EQ(fx_scene_fade_state.active, 3);
        EXPECT_EQ(fx_scene_fade_state.type, 2);
        EXPECT_EQ(fx_scene_fade_state.duration, 250);
        EXPECT_EQ(fx_scene_fade_state.parameter, 100);
    }
}

TEST_F(Launchpad, TheBandsDriveTheCrossFadeGeneratorsHeldToTheMixersRange)
{
    // Band sums: 256 x 0.5 = 128 at 0..255, 256 x 0.25 = 64 at 512..767, 1 at 768..1023.
    for (int i = 0; i < 256; ++i) {
        spectrum[i] = 0.5f;
        spectrum[512 + i] = 0.25f;
        // The values are powers of two, so the sums are exact in float. Entries 256..511 stay 0
        // from SetUp and serve as the silent band.
        spectrum[768 + i] = 1.0f / 256;
    }
    param_gen *gens[3] = {&mixer_state.cross_fade_gen, &mixer_state.cross_fade2_gen, &mixer_state.cross_fade3_gen};
    // Each amount is the gain times the sum of 256 entries from the start position, held to
    // 0..127; the target selects random (0), sine (1) or frequency (2). For example 3 x 1 gives 3,
    // and -5 x 128 = -640 gives 0. A start of 768 is the last whose 256 entries still end inside
    // the 1024.
    struct {
        int32_t mul, pos;
        uint8_t target;
        int32_t rand, sin, freq; // the generator's three amounts afterwards (-9: untouched)
    } cases[] = {
        {1, 512, 0, 64, -9, -9},     // 64 into the random amount
        {3, 768, 2, -9, -9, 3},      // the last band, 768..1023, into the frequency
        {2, 512, 1, -9, 127, -9},    // 128 is one above the range: 127
        {300, 768, 0, 127, -9, -9},  // a product of 300
        {-5, 0, 1, -9, 0, -9},       // a negative product writes 0
        {7, 256, 0, 0, -9, -9},      // a silent band writes 0
        {0, 0, 0, -9, -9, -9},       // gain 0 writes nothing
        {5, 0, 3, -9, -9, -9},       // no such target
        {1, 5000, 0, 1, -9, -9},     // a start past 768 is held at 768
    };
    w().fft = 1;
    for (const auto &c : cases) {
        for (int k = 0; k < 3; ++k) {
            w().band_mul[k] = c.mul;
            w().band_pos[k] = c.pos;
            w().band_target[k] = c.target;
            // The tool writes only 0..127, so -9 left in a field proves it was not touched.
            gens[k]->rand = gens[k]->sin = gens[k]->freq = -9;
        }
        w().band_mul[0] = 0; // band 1 writes nothing, bands 2 and 3 still do
        deck.time_step(20);
        // Three untouched fields of -9 add up to -27; any written amount would raise the sum.
        EXPECT_EQ(gens[0]->rand + gens[0]->sin + gens[0]->freq, -27) << c.mul;
        for (int k = 1; k < 3; ++k) {
            EXPECT_EQ(gens[k]->rand, c.rand) << c.mul << " band " << k;
            EXPECT_EQ(gens[k]->sin, c.sin) << c.mul << " band " << k;
            EXPECT_EQ(gens[k]->freq, c.freq) << c.mul << " band " << k;
        }
    }
    // Band 2's sine is "cross_fade2_gen_sin", band 1's random "cross_fade_gen_rand".
    w().band_mul[0] = w().band_mul[1] = 1;
    w().band_pos[0] = w().band_pos[1] = 512;
    w().band_target[0] = 0;
    w().band_target[1] = 1;
    // Bands 1 and 2 read the same 64 but have different targets, which shows that each band writes
    // to its own generator.
    deck.time_step(20);
    EXPECT_EQ(mixer_state.cross_fade_gen.rand, 64);
    EXPECT_EQ(mixer_state.cross_fade2_gen.sin, 64);
    // With fft off nothing is written.
    w().fft = 0;
    mixer_state.cross_fade_gen.rand = -1;
    deck.time_step(20);
    EXPECT_EQ(mixer_state.cross_fade_gen.rand, -1);
}

TEST_F(Launchpad, OnePanelOnTheStaticDescriptors)
{
    const std::array<panel *, 2> panels = deck.build_panels();
    ASSERT_NE(panels[0], nullptr);
    EXPECT_EQ(panels[1], nullptr);
    EXPECT_STREQ(panels[0]->name, "LAUNCHPAD");
    using s = launchpad_tool_state;
    // Gains and positions are four bytes apart, while the three targets in the rows below are
    // single bytes.
    const auto mul = [](int k) { return offsetof(s, band_mul) + 4 * size_t(k); };
    const auto pos = [](int k) { return offsetof(s, band_pos) + 4 * size_t(k); };
    const panel_expect rows[] = {
        {item_custom, 0, 0},
        {item_toggle, 1, 1, "randomize", offsetof(s, randomize)},
        {item_toggle, 15, 1, "crossfade", offsetof(s, crossfade)},
        {item_toggle, 30, 1, "fft", offsetof(s, fft)},
        {item_choice, 7, 13, "CROSS ADDSA BLOOW", offsetof(s, fade_type)},
        {item_fader, 1, 3, "time", offsetof(s, trigger_time), 4, 100, 30000},
        {item_fader, 6, 3, "trnd", offsetof(s, trigger_rand), 4, 1, 10000},
        {item_fader, 11, 3, "fade", offsetof(s, fade_time), 4, 100, 5000},
        {item_fader, 16, 3, "mul1", mul(0), 4, 0, 10000},
        {item_fader, 21, 3, "mul2", mul(1), 4, 0, 10000},
        {item_fader, 26, 3, "mul3", mul(2), 4, 0, 10000},
        {item_fader, 31, 3, "pos1", pos(0), 4, 0, 768},
        {item_fader, 36, 3, "pos2", pos(1), 4, 0, 768},
        {item_fader, 41, 3, "pos3", pos(2), 4, 0, 768},
        {item_choice, 18, 13, "F1 RND F1 SIN F1 FRQ", offsetof(s, band_target)},
        {item_choice, 18, 14, "F2 RND F2 SIN F2 FRQ", offsetof(s, band_target) + 1},
        {item_choice, 18, 15, "F3 RND F3 SIN F3 FRQ", offsetof(s, band_target) + 2},
    };
    expect_panel_items(panels[0], rows, &launchpad_tool_working);
    // No item carries a descriptor copy of its own, and building again returns the same panel.
    for (const panel_item *item = panels[0]->first_item; item; item = item->next)
        EXPECT_EQ(item->descriptor_copy, nullptr);
    EXPECT_EQ(deck.build_panels()[0], panels[0]);
}

} // namespace
