// Channel 2: the star tunnel.
#include "sources/q42/q42_figures.h"
#include "tests/sources/q42/q42_support.h"
#include "tests/support/draw_recorder.h"

#include "platform/platform.h"

#include <algorithm>
#include <cmath>

namespace {

class Q42Star : public Q42Sized {
protected:
    q42_figure_values &v() { return row().figures; }
    int live()
    {
        return static_cast<int>(std::count_if(std::begin(inst().star_rings), std::end(inst().star_rings),
                                              [](const star_ring &r) { return r.active != 0; }));
    }
};

TEST_P(Q42Star, ARingIsBornEveryNinthRenderOfOneStep)
{
    std::vector<int> births;
    for (int render = 1; render <= 40; ++render) {
        const int32_t slot = v().star_next_slot;
        deck.key_down('C');
        step_and_render(0);
        if (v().star_next_slot != slot)
            births.push_back(render);
    }
    // The first trigger after program start finds no steps counted; the tenth finds 9.
    EXPECT_EQ(births, (std::vector<int>{10, 19, 28, 37}));
    EXPECT_EQ(live(), 4);
    EXPECT_EQ(entry(2).on, 1);
}

TEST_P(Q42Star, OneRingIsEightTeethThreeApartAndNoSpokes)
{
    v().star_step_acc = 9;
    deck.key_down('C');
    draw_recorder rec(false);
    step_and_render(0); // born at slot 0, phase 0, then one step of growth
    const std::vector<draw_call> calls = rec.calls();
    ASSERT_EQ(calls.size(), 8u);
    for (const draw_call &c : calls) {
        EXPECT_EQ(c.kind, draw_call::line_aa_dotted);
        EXPECT_EQ(c.step, 3);
        EXPECT_TRUE(c.rgb[0] == 0 && c.rgb[1] == 104 && c.rgb[2] == 208 && c.alpha == 255 && c.skip_first == 0);
    }
    // Worked out apart: the teeth leave the odd (radius 15) points, P(1)-P(2) first and
    // P(15)-P(0) last, at scale 1.15 (480) or 1.225 (720).
    const int32_t p1[2] = {w() == 640 ? 326 : 647, h() == 480 ? 255 : 376};
    const int32_t p2[2] = {w() == 640 ? 328 : 648, h() == 480 ? 248 : 368};
    const int32_t p15[2] = {w() == 640 ? 313 : 632, h() == 480 ? 255 : 376};
    const int32_t p0[2] = {w() / 2, h() == 480 ? 251 : 372};
    EXPECT_TRUE(calls[0].x0 == p1[0] && calls[0].y0 == p1[1] && calls[0].x1 == p2[0] && calls[0].y1 == p2[1]);
    EXPECT_TRUE(calls[7].x0 == p15[0] && calls[7].y0 == p15[1] && calls[7].x1 == p0[0] && calls[7].y1 == p0[1]);
    EXPECT_FLOAT_EQ(v().star_phase, 0.09817477f);
    EXPECT_EQ(v().star_next_slot, 1);
    // A second ring: 16 spokes to the first; six rings still draw every tooth and spoke.
    v().star_step_acc = 9;
    deck.key_down('C');
    rec.clear();
    step_and_render(0);
    EXPECT_EQ(rec.calls().size(), 8u + 8u + 16u);
}

TEST_P(Q42Star, RingsDieAtAScaleOf33To36WhateverTheirPhase)
{
    // The room below the centre, h / 2 + the margin, runs out first: a radius-15 point
    // straight down leaves it at scale (h / 2 + m) / 15 (33.07 at 480), a ring turned by half
    // a point's spacing 1 / cos(pi / 16 x 2) later (35.8), one step of growth later at most.
    const double growth = h() * 0.15 / 480, room = (h() / 2 + h() * 256 / 480) / 15.0;
    const double lo = room, hi = room / std::cos(3.141592653 / 8) + growth;
    const int young = static_cast<int>((lo - 1) / growth), old = static_cast<int>((hi - 1) / growth) + 1;
    if (h() == 480) {
        EXPECT_NEAR(lo, 33.07, 0.01);
        EXPECT_NEAR(hi - growth, 35.79, 0.01);
    }
    // A birth every 20 steps: the slots come round after 320, so every ring lives until culled.
    int32_t born[16] = {};
    int deaths = 0;
    for (int step = 1; step <= 700; ++step) {
        if (step % 20 == 0)
            deck.key_down('C');
        int32_t was[16];
        for (int s = 0; s < 16; ++s)
            was[s] = inst().star_rings[s].active;
        const int32_t slot = v().star_next_slot;
        step_and_render(0);
        if (v().star_next_slot != slot)
            born[slot] = step;
        for (int s = 0; s < 16; ++s)
            if (was[s] && !inst().star_rings[s].active) {
                ++deaths;
                const float scale = inst().star_rings[s].scale;
                EXPECT_TRUE(scale >= lo && scale <= hi) << "slot " << s << " scale " << scale;
                const int age = step - born[s] + 1; // steps grown, the birth render's included
                EXPECT_TRUE(age >= young && age <= old) << "slot " << s << " age " << age;
            }
    }
    EXPECT_GE(deaths, 20);
}

TEST_P(Q42Star, SixteenRingsDrawSparseDotsAndOneNumberForEveryToothAndSpoke)
{
    // Nine steps a render and a trigger in each: a birth every render from the second on.
    for (int k = 0; k < 17; ++k) {
        deck.key_down('C');
        step_and_render(8);
    }
    ASSERT_EQ(live(), 16);
    deck.key_down('C');
    const uint32_t start = sys_rand_state();
    draw_recorder rec(false);
    step_and_render(8);
    ASSERT_EQ(live(), 16);
    // 16 x 8 teeth and 15 x 16 spokes, each kept when its number mod 8 is above 5.
    q42_lcg lcg{start};
    size_t kept = 0;
    for (int n = 0; n < 16 * 8 + 15 * 16; ++n)
        kept += lcg.next() % 8 > 5;
    EXPECT_EQ(sys_rand_state(), lcg.state);
    const std::vector<draw_call> calls = rec.calls();
    EXPECT_EQ(calls.size(), kept);
    for (const draw_call &c : calls)
        EXPECT_EQ(c.step, 8);
}

TEST_P(Q42Star, StepsZeroNeitherCountNorGrow)
{
    v().star_step_acc = 9;
    deck.key_down('C');
    deck.render(); // steps 0 after the reset
    EXPECT_EQ(live(), 1);
    EXPECT_EQ(inst().star_rings[0].scale, 1.0f);
    EXPECT_EQ(v().star_step_acc, 0);
    deck.key_down('C');
    deck.render();
    EXPECT_EQ(v().star_next_slot, 1) << "no birth without 9 steps counted";
}

Q42_AT_BOTH_SIZES(Q42Star);

} // namespace
