// Combo fades: the live state rebuilt frame by frame between the fade-from state and a combo.
#include "posteffects/combos.h"
#include "posteffects/commands.h"
#include "posteffects/module_data.h"
#include "tests/posteffects/combo_fixture.h"
#include "tests/posteffects/pfx_fixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

// Drives a combo fade through the same message a running channel gets and checks which values it
// leaves after a chosen number of ticks. A test builds a start and a target state from one quiet
// baseline, stores the target in a combo slot, selects it with fading on, then steps the channel
// and reads the live state. A table covers how single fields blend, switch or stay; separate tests
// cover the normal end, an external position, zero length, a vanished target and a restart.
// Channel records and combo slots are globals, so a fade left running stays in the record until it
// is cleared.
constexpr int W = 64, H = 48;
constexpr int C = 1;          // the channel the fades run on
constexpr int target_slot = 6;

class ComboFade : public ::testing::Test {
protected:
    pfx_world world{W, H};
    // Declared after world because it is bound to a state inside it; members are initialised in
    // declaration order.
    pfx_state &live = world.states[C];
    pfx_channel &record = pfx_channels[C];

    // Starts a fade of channel C from "from" to "to" (fade time 5: 50 ticks).
    void start(const pfx_state &from, const pfx_state &to, bool delux = false)
    {
        // The slot has to be filled before combo_select, which ignores a slot without a combo.
        put_combo(target_slot, to);
        // Must come before combo_select too, since selecting copies the live state into fade_from.
        // Assigning through the reference changes the channel's own state in place.
        live = from;
        // Without this flag combo_select puts the combo on at once and there is no fade to step.
        record.autochange_fade = 1;
        record.fade_delux = delux ? 1 : 0;
        combo_select(C, target_slot);
    }

    // Starts a fade from a quiet state to one whose red level is 5.
    void start_red_fade()
    {
        pfx_state to = quiet_state(W, H);
        to.red_level = 5;
        start(quiet_state(W, H), to);
    }

    // The live state after the step that applies progress p, p < 49 (first frame p ticks,
    // applied at 0; the next frame applies p and counts one more tick).
    const pfx_state &at(int p)
    {
        // Expects a fade whose tick count is 0. For p = 25 this step applies 0 and counts to 25,
        // and the next applies 25 and counts to 26. For p = 0 it is skipped, as the single step
        // below already applies 0. With p = 49 the count would reach 50 and the finished fade
        // would replace the blended values with the target.
        if (p > 0)
            step_channel(C, live, p);
        step_channel(C, live, 1);
        return live;
    }
};

// Both ends of a fade begin as this state, so they differ just in the fields a test sets.
pfx_state quiet() { return quiet_state(W, H); }

// The red levels the fade steps leave, seen by the GUI's redraw after every step.
std::vector<int32_t> redraws;
// The redraw hook captures nothing, so it reaches the fixture's live state through this pointer.
const pfx_state *watched = nullptr;

TEST_F(ComboFade, LastsFadeTimeTimesTenTicksAndEndsOnAnExactCopy)
{
    redraws.clear();
    watched = &live;
    pfx_gui_panel_redraw = [] { redraws.push_back(watched->red_level); };
    pfx_state to = quiet();
    to.red_level = 5;
    to.mosaic_size = 40;
    to.pos_x = 3;
    to.shift_x = 2; // ends at 3 + 2 x 50 = 103, wrapped to 39
    to.zoom_cache = 7;
    start(quiet(), to);
    // Frame n applies p = n and then counts a tick, so the fade must still be active before each
    // of the 50 steps, and the last one both applies p = 49 and ends it.
    for (int frame = 0; frame < 50; ++frame) {
        ASSERT_EQ(record.fade_active, 1) << frame;
        step_channel(C, live, 1);
    }
    pfx_gui_panel_redraw = nullptr;

    // Fifty steps at p = 0..49; the last: 255 + (5 - 255) x 49 / 50 = 10.
    ASSERT_EQ(redraws.size(), 50u);
    // The last redraw sees 10 and not the target's 5, so within the final step the redraw comes
    // before the copy of the target.
    EXPECT_EQ(redraws.front(), 255);
    EXPECT_EQ(redraws[25], 130);
    EXPECT_EQ(redraws.back(), 10);
    EXPECT_EQ(record.fade_active, 0);
    EXPECT_EQ(record.fade_pos, 0);
    // The end state is the target with two differences: its tables are marked for rebuilding, and
    // pos_x is where the target's own SHIFT would have carried it by then, 103 - 64 = 39, not the
    // stored 3. The memcmp then covers every other field without naming it.
    pfx_state want = to;
    pfx_state_invalidate_tables(&want);
    want.pos_x = 39;
    EXPECT_EQ(std::memcmp(&live, &want, sizeof want), 0);
}

// One fade to one progress value: set edits two quiet states, delux picks the fade variant, and
// check looks at the live state after p of 50 ticks.
struct rule_case {
    const char *what;
    std::function<void(pfx_state &from, pfx_state &to)> set;
    bool delux;
    int p;
    std::function<void(const pfx_state &live)> check;
};

TEST_F(ComboFade, FieldRules)
{
    // Both ends are on but the types differ, so the size passes through 0 where the type switches.
    // Each half lasts 25 ticks: at p = 10 it is 40 - 40 x 10 / 25 = 24, at p = 30 it is 80 x 5 /
    // 25 = 16.
    const auto luma_blur_types = [](pfx_state &a, pfx_state &b) {
        a.luma_blur_on = b.luma_blur_on = 1;
        a.luma_blur_size = 40;
        b.luma_blur_size = 80;
        b.luma_blur_type = 2;
    };
    // The step runs to 16 in 25 ticks: at p = 10, 100 + (16 - 100) x 10 / 25 = 100 - 33 = 67, the
    // division truncating toward zero. The target's type 3 is taken in the second half although
    // the effect is off by then.
    const auto countour_before = [](pfx_state &a, pfx_state &b) {
        a.countour_on = 1;
        a.countour_step = 100;
        b.countour_type = 3;
    };
    const auto countour_target = [](pfx_state &, pfx_state &b) {
        b.countour_on = 1;
        b.countour_step = 80;
        b.countour_type = 2;
    };
    // Most numbers follow from + (to - from) x p / 50, for example SATURATION 64 + (200 - 64) x 25
    // / 50 = 132. Values that go out and back in use 25 ticks a half: gens[0].rand is 100 - 100 x
    // 10 / 25 = 60. gens[4].rand is still 9 at p = 10, where the same fall would give 6, so it
    // does not follow that rule. The pair at p = 24 and 25 pins the half-time switch: 25 already
    // belongs to the second half.
    const rule_case cases[] = {
        {"ZOOM on at 100 to off: the size falls over the whole fade, ZOOM stays on",
         [](pfx_state &a, pfx_state &b) { a.zoom_size = 100; b.zoom_on = 0; b.zoom_size = 0; }, false, 25,
         [](const pfx_state &s) { EXPECT_EQ(s.zoom_size, 50); EXPECT_EQ(s.zoom_on, 1); }},
        {"ZOOM near the end", [](pfx_state &a, pfx_state &b) { a.zoom_size = 100; b.zoom_on = 0; }, false, 48,
         [](const pfx_state &s) { EXPECT_EQ(s.zoom_size, 4); EXPECT_EQ(s.zoom_on, 1); }},
        {"SATURATION off to 200: from the neutral 64, on all the way",
         [](pfx_state &, pfx_state &b) { b.saturation_on = 1; b.saturation_level = 200; }, false, 25,
         [](const pfx_state &s) { EXPECT_EQ(s.saturation_level, 132); EXPECT_EQ(s.saturation_on, 1); }},
        {"SATURATION at the start", [](pfx_state &, pfx_state &b) { b.saturation_on = 1; b.saturation_level = 200; },
         false, 0, [](const pfx_state &s) { EXPECT_EQ(s.saturation_level, 64); EXPECT_EQ(s.saturation_on, 1); }},
        // An effect that is off fades from or to its neutral level, whatever level it holds.
        {"HUE off at 200 to on at 100: from the neutral 0",
         [](pfx_state &a, pfx_state &b) { a.hue_on = 0; a.hue_level = 200; b.hue_on = 1; b.hue_level = 100; }, false, 25,
         [](const pfx_state &s) { EXPECT_EQ(s.hue_level, 50); EXPECT_EQ(s.hue_on, 1); }},
        {"HUE on at 100 to off at 200: toward the neutral 0",
         [](pfx_state &a, pfx_state &b) { a.hue_on = 1; a.hue_level = 100; b.hue_on = 0; b.hue_level = 200; }, false, 40,
         [](const pfx_state &s) { EXPECT_EQ(s.hue_level, 20); EXPECT_EQ(s.hue_on, 1); }},
        {"LUMA BLUR 40 to 80 under another type: out to 0 under the first type",
         luma_blur_types,
         false, 10, [](const pfx_state &s) { EXPECT_EQ(s.luma_blur_size, 24); EXPECT_EQ(s.luma_blur_type, 0); }},
        {"LUMA BLUR: back in under the second type",
         luma_blur_types,
         false, 30, [](const pfx_state &s) { EXPECT_EQ(s.luma_blur_size, 16); EXPECT_EQ(s.luma_blur_type, 2); }},
        {"FEEDBACK fading in takes the target's fader at once",
         [](pfx_state &, pfx_state &b) { b.feedback_on = 1; b.feedback_level = 100; b.feedback_fader = 4; }, false, 10,
         [](const pfx_state &s) {
             EXPECT_EQ(s.feedback_level, 20);
             EXPECT_EQ(s.feedback_fader, 4);
             EXPECT_EQ(s.feedback_on, 1);
         }},
        {"GRAY only before, no delux: grey for the first half",
         [](pfx_state &a, pfx_state &) { a.gray_on = 1; }, false, 24, [](const pfx_state &s) { EXPECT_EQ(s.gray_on, 1); }},
        {"GRAY turns to colour at half time", [](pfx_state &a, pfx_state &) { a.gray_on = 1; }, false, 25,
         [](const pfx_state &s) { EXPECT_EQ(s.gray_on, 0); }},
        {"THRESHOLD only in the target, delux: on from the start, fading in",
         [](pfx_state &, pfx_state &b) { b.trashhold_on = 1; b.trashhold_level = 28; }, true, 10,
         [](const pfx_state &s) {
             EXPECT_EQ(s.trashhold_on, 1);
             // Mode 2 marks an effect fading in and mode 1, in the next case, one fading out; 0
             // means no cross-fade.
             EXPECT_EQ(s.trashhold_fade_mode, 2);
             EXPECT_EQ(s.combo_fade_level, 51); // 10 x 255 / 50
             EXPECT_EQ(s.trashhold_level, 108);  // 128 + (28 - 128) x 10 / 50
         }},
        {"THRESHOLD only before, delux: fading out", [](pfx_state &a, pfx_state &) { a.trashhold_on = 1; }, true, 40,
         [](const pfx_state &s) {
             EXPECT_EQ(s.trashhold_on, 1);
             EXPECT_EQ(s.trashhold_fade_mode, 1);
         }},
        {"THRESHOLD only in the target, no delux: switched at half time",
         [](pfx_state &, pfx_state &b) { b.trashhold_on = 1; }, false, 10,
         [](const pfx_state &s) {
             EXPECT_EQ(s.trashhold_on, 0);
             EXPECT_EQ(s.trashhold_fade_mode, 0);
             EXPECT_EQ(s.combo_fade_level, 0);
         }},
        {"MIRROR on in both, delux: stays on, no cross-fade",
         [](pfx_state &a, pfx_state &b) { a.mirror_ver = 1; b.mirror_ver = 1; }, true, 30,
         [](const pfx_state &s) { EXPECT_EQ(s.mirror_ver, 1); EXPECT_EQ(s.mirror_ver_fade_mode, 0); }},
        {"DIFFERENCE on in both, delux: the type switches at half time",
         [](pfx_state &a, pfx_state &b) { a.difference_on = b.difference_on = 1; b.difference_type = 2; }, true, 30,
         [](const pfx_state &s) { EXPECT_EQ(s.difference_type, 2); EXPECT_EQ(s.difference_fade_mode, 0); }},
        {"COUNTOUR only before: out to 16 in the first half",
         countour_before, false, 10,
         [](const pfx_state &s) { EXPECT_EQ(s.countour_step, 67); EXPECT_EQ(s.countour_on, 1); }},
        {"COUNTOUR only before: off in the second half",
         countour_before, false, 30,
         [](const pfx_state &s) {
             EXPECT_EQ(s.countour_on, 0);
             EXPECT_EQ(s.countour_step, 16);
             EXPECT_EQ(s.countour_type, 3);
         }},
        {"COUNTOUR only in the target: off in the first half",
         countour_target, false, 10,
         [](const pfx_state &s) { EXPECT_EQ(s.countour_on, 0); EXPECT_EQ(s.countour_step, 16); }},
        {"COUNTOUR only in the target: in from 16 in the second half",
         countour_target, false, 30,
         [](const pfx_state &s) {
             EXPECT_EQ(s.countour_on, 1);
             EXPECT_EQ(s.countour_step, 28); // 16 + 64 x 5 / 25
             EXPECT_EQ(s.countour_type, 2);
         }},
        {"generator values fall to 0, then rise",
         [](pfx_state &a, pfx_state &b) { a.gens[0].rand = 100; b.gens[0].rand = 40; a.gens[4].rand = 9; }, false, 10,
         [](const pfx_state &s) { EXPECT_EQ(s.gens[0].rand, 60); EXPECT_EQ(s.gens[4].rand, 9); }},
        {"generator values in the second half",
         [](pfx_state &a, pfx_state &b) { a.gens[3].hold = 100; b.gens[3].hold = 40; }, false, 30,
         [](const pfx_state &s) { EXPECT_EQ(s.gens[3].hold, 8); }},
        {"scroll toward the end position",
         [](pfx_state &a, pfx_state &b) { a.pos_y = 40; b.pos_y = 0; }, false, 25,
         [](const pfx_state &s) { EXPECT_EQ(s.pos_y, 20); }},
        {"3D PLANE is on while either state has it", [](pfx_state &a, pfx_state &) { a.plane3d_on = 1; }, false, 45,
         [](const pfx_state &s) { EXPECT_EQ(s.plane3d_on, 1); }},
        {"plain levels, colours and pipeline positions",
         [](pfx_state &a, pfx_state &b) {
             b.red_level = 0;
             b.low_color_g = 100;
             b.pipeline[3].y = 100;
             a.pipeline[59].x = 9;
         },
         false, 25,
         [](const pfx_state &s) {
             EXPECT_EQ(s.red_level, 128); // 255 - 255 x 25 / 50, truncated toward zero
             EXPECT_EQ(s.low_color_g, 50);
             EXPECT_EQ(s.pipeline[3].y, 50);
             // 9 + (0 - 9) x 25 / 50 = 9 - 4, again truncated toward zero.
             EXPECT_EQ(s.pipeline[59].x, 5);
         }},
        {"selectors switch at half time, ZOOM2X with its running target",
         [](pfx_state &a, pfx_state &b) {
             b.zoom_size_gen = 3;
             b.zoom2x_on = 1;
             a.histodistort_level_gen = 12;
         },
         false, 25,
         [](const pfx_state &s) {
             EXPECT_EQ(s.zoom_size_gen, 3);
             EXPECT_EQ(s.zoom2x_on, 1);
             EXPECT_EQ(s.zoom2x_target, 1);
             EXPECT_EQ(s.histodistort_level_gen, 0);
         }},
        {"fields the fade leaves alone keep their live values",
         [](pfx_state &a, pfx_state &b) { a.rgb_split_rx = 7; b.rgb_split_rx = 99; b.stretch_level_gen = 2; }, false, 40,
         [](const pfx_state &s) { EXPECT_EQ(s.rgb_split_rx, 7); EXPECT_EQ(s.stretch_level_gen, 0); }},
    };
    for (const rule_case &c : cases) {
        SCOPED_TRACE(c.what);
        // The case before left its fade running part way, perhaps with delux set; clearing the
        // record gives each case a fresh start.
        pfx_channel_clear(&record);
        pfx_state from = quiet(), to = quiet();
        c.set(from, to);
        start(from, to, c.delux);
        c.check(at(c.p));
    }
}

TEST_F(ComboFade, AnExternalPositionDrivesTheFadeAndNeverEndsIt)
{
    start_red_fade();
    // From here the progress comes from fade_pos, with 0..255 mapped onto the fade's length, and
    // not from counted ticks. The 200 frames of 3 ticks make 600, far past the usual 50, yet the
    // fade stays active.
    record.fade_external = 1;
    record.fade_pos = 128; // p = 128 x 50 / 255 = 25
    for (int frame = 0; frame < 200; ++frame)
        step_channel(C, live, 3);
    EXPECT_EQ(record.fade_active, 1);
    EXPECT_EQ(live.red_level, 130); // 255 - 250 x 25 / 50
    // 255 x 50 / 255 = 50 is full progress, so the blend itself reaches the target's 5 without the
    // fade ending.
    record.fade_pos = 255;
    step_channel(C, live, 1);
    EXPECT_EQ(live.red_level, 5);
    EXPECT_EQ(record.fade_active, 1);
}

TEST_F(ComboFade, AFadeOfNoLengthEndsAtOnce)
{
    start_red_fade();
    // Set after the fade has started, so the step has to read the length afresh. A length of 0
    // ticks cannot serve as a divisor for the progress; the target is taken whole.
    record.fade_time = 0;
    step_channel(C, live, 1);
    EXPECT_EQ(record.fade_active, 0);
    EXPECT_EQ(live.red_level, 5);
}

TEST_F(ComboFade, AnEmptiedTargetStopsTheFadeWhereItIs)
{
    start_red_fade();
    at(25);
    // A copy of the value, since live is a reference and the next step could change it.
    const int32_t red = live.red_level;
    // The slot's state is freed and null from here on while the record still names the slot, so a
    // step has to check the slot before blending.
    empty_combo(target_slot);
    step_channel(C, live, 1);
    EXPECT_EQ(record.fade_active, 0);
    EXPECT_EQ(live.red_level, red);
}

TEST_F(ComboFade, ApplyingDuringAFadeRestartsFromTheLiveState)
{
    start_red_fade();
    at(25);
    const pfx_state halfway = live;
    // Selecting the same slot again is not ignored: the tick count, 26 by now, returns to 0 and
    // the half-blended state becomes the new start.
    combo_select(C, target_slot);
    EXPECT_EQ(record.fade_ticks, 0);
    EXPECT_EQ(std::memcmp(&record.fade_from, &halfway, sizeof halfway), 0);
    // The second fade starts at red 130, not 255, so the level does not jump: 130 + (5 - 130) x 25
    // / 50 = 130 - 62 = 68.
    EXPECT_EQ(at(25).red_level, 130 + (5 - 130) * 25 / 50);
}

} // namespace
