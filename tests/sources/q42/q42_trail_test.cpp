// Channel 1: the path trail, and channel 3: the sparks born at its tip.
#include "sources/q42/q42_figures.h"
#include "tests/sources/q42/q42_support.h"
#include "tests/support/draw_recorder.h"

#include "platform/platform.h"

#include <cstring>

namespace {

class Q42Trail : public Q42Sized {
protected:
    // The path's point k, as the path tests pin it.
    q42_point point(int k) { return row().quad_points[k]; }

    // The 300 segments of the window from point start, and the tip written.
    void expect_window(const std::vector<draw_call> &lines, int start)
    {
        ASSERT_EQ(lines.size(), 300u);
        for (int j = 0; j < 300; ++j) {
            const q42_point a = point((start + j) % 5461), b = point((start + j + 1) % 5461);
            ASSERT_TRUE(lines[j].x0 == a.x && lines[j].y0 == a.y && lines[j].x1 == b.x && lines[j].y1 == b.y)
                << "segment " << j;
        }
        EXPECT_EQ(inst().tip_x, point((start + 300) % 5461).x);
        EXPECT_EQ(inst().tip_y, point((start + 300) % 5461).y);
    }
};

TEST_P(Q42Trail, ATriggerJumps200PointsAtFullLifeAndTheTipEndsTheWindow)
{
    draw_recorder rec(false);
    press_and_render('B');
    expect_window(rec.of(draw_call::line_aa), 200);
    for (const draw_call &c : rec.calls()) {
        EXPECT_EQ(c.rgb[0], 192);
        EXPECT_EQ(c.rgb[1], 0);
        EXPECT_EQ(c.rgb[2], 0);
        EXPECT_EQ(c.alpha, 255);
        EXPECT_EQ(c.skip_first, 0);
    }
    // One step: one point on, life 31.
    rec.clear();
    step_and_render(0);
    expect_window(rec.of(draw_call::line_aa), 201);
    EXPECT_EQ(rec.calls()[0].rgb[0], 186);
    // A trigger while it runs: 200 ahead of where it is, life back to 32, then the step.
    rec.clear();
    press_and_render('B');
    expect_window(rec.of(draw_call::line_aa), 402);
    EXPECT_EQ(rec.calls()[0].rgb[0], 186);
    EXPECT_EQ(entry(1).on, 1);
}

TEST_P(Q42Trail, TheWindowWrapsThroughTheCentre)
{
    row().figures.trail_start = 5061;
    draw_recorder rec(false);
    press_and_render('B'); // steps 0: the window starts at 5261
    const std::vector<draw_call> lines = rec.of(draw_call::line_aa);
    expect_window(lines, 5261);
    // Segment 199 runs from the last point to point 0, the centre, and 200 on from there.
    const q42_point last = w() == 640 ? q42_point{5, 476} : q42_point{10, 714};
    EXPECT_EQ(lines[199].x0, last.x);
    EXPECT_EQ(lines[199].y0, last.y);
    EXPECT_EQ(lines[199].x1, w() / 2);
    EXPECT_EQ(lines[199].y1, h() / 2);
    EXPECT_EQ(lines[200].x0, w() / 2);
    EXPECT_EQ(inst().tip_x, point(100).x);
}

TEST_P(Q42Trail, ThirtyTwoStepsEndTheTrailInBlack)
{
    press_and_render('B');
    deck.key_down('B');
    draw_recorder rec(false);
    step_and_render(31);
    const std::vector<draw_call> lines = rec.of(draw_call::line_aa);
    expect_window(lines, 432); // 200, then 200 ahead and 32 steps
    EXPECT_EQ(lines[0].rgb[0], 0);
    EXPECT_EQ(entry(1).on, 0);
    // Off, the tip keeps its last place.
    const int32_t tip_x = inst().tip_x;
    step_and_render(0);
    EXPECT_EQ(inst().tip_x, tip_x);
}

Q42_AT_BOTH_SIZES(Q42Trail);

class Q42Sparks : public Q42Sized {
protected:
    std::vector<draw_call> discs(const draw_recorder &rec) { return rec.of(draw_call::disc_aa); }
};

TEST_P(Q42Sparks, ASparkIsBornAtTheTipInTheSlotRandChoosesWithAFlash)
{
    const int32_t cx = w() / 2, cy = h() / 2;
    inst().tip_x = cx; // nudged off the centre's column and row
    inst().tip_y = cy;
    // Slot s is taken, so the spark goes to the next free one.
    sys_srand(99);
    q42_lcg lcg{99};
    deck.key_down('D');
    lcg.next(); // the key's two draws
    lcg.next();
    const int s = lcg.next() % 64;
    inst().fig_d_age[s] = 5;
    inst().fig_d_x[s] = cx + 3;
    inst().fig_d_y[s] = cy + 3;
    draw_recorder rec(false);
    deck.render();
    EXPECT_EQ(inst().tip_x, cx + 1);
    EXPECT_EQ(inst().tip_y, cy - 1);
    const int born = (s + 1) % 64;
    EXPECT_EQ(inst().fig_d_age[born], 0);
    EXPECT_EQ(inst().fig_d_x[born], cx + 1);
    EXPECT_EQ(inst().fig_d_y[born], cy - 1);
    const std::vector<draw_call> d = discs(rec);
    ASSERT_GE(d.size(), 1u);
    EXPECT_EQ(d[0].x0, cx + 1);
    EXPECT_EQ(d[0].y0, cy - 1);
    EXPECT_EQ(d[0].r, h() / 15);
    EXPECT_EQ(d[0].rgb[2], 255);
    EXPECT_EQ(sys_rand_state(), lcg.state);
}

TEST_P(Q42Sparks, SparksMoveOncePerCallAndDieOutsideTheFrame)
{
    const int32_t cx = w() / 2, cy = h() / 2;
    q42_state &st = inst();
    st.fig_d_x[2] = cx + 100, st.fig_d_y[2] = cy - 50, st.fig_d_age[2] = 125;
    st.fig_d_x[9] = w() - 1, st.fig_d_y[9] = cy - 5, st.fig_d_age[9] = 10; // flies off the right edge
    st.fig_d_x[30] = cx + 1, st.fig_d_y[30] = cy + 7, st.fig_d_age[30] = 252; // one pixel off the axis
    entry(3).on = 1;
    draw_recorder rec(false);
    step_and_render(2); // three steps of age, one move
    EXPECT_EQ(st.fig_d_age[2], 128);
    EXPECT_EQ(st.fig_d_x[2], cx + 150); // 100 x 384 / 256
    EXPECT_EQ(st.fig_d_y[2], cy - 75);
    EXPECT_EQ(st.fig_d_age[9], -1);
    EXPECT_EQ(st.fig_d_x[9], w() - 1); // the old position stays
    EXPECT_EQ(st.fig_d_age[30], 255);
    EXPECT_EQ(st.fig_d_x[30], cx + 1); // 511 / 256 is 1 until the age reaches 256
    EXPECT_EQ(st.fig_d_y[30], cy + 13);
    // Two live sparks, in slot order, joined by one amber line.
    const std::vector<draw_call> d = discs(rec);
    ASSERT_EQ(d.size(), 2u);
    EXPECT_EQ(d[0].x0, cx + 150);
    EXPECT_EQ(d[0].r, (128 / 8 + 4) * h() / 480);
    EXPECT_EQ(d[1].x0, cx + 1);
    const std::vector<draw_call> links = rec.of(draw_call::line_aa);
    ASSERT_EQ(links.size(), 1u);
    EXPECT_EQ(links[0].x0, cx + 150);
    EXPECT_EQ(links[0].y0, cy - 75);
    EXPECT_EQ(links[0].x1, cx + 1);
    EXPECT_EQ(links[0].y1, cy + 13);
    EXPECT_EQ(links[0].rgb[0], 255);
    EXPECT_EQ(links[0].rgb[1], 192);
    EXPECT_EQ(links[0].rgb[2], 0);
    // Without a time step the next render moves them again, with the ages they have.
    step_and_render(0);
    EXPECT_EQ(st.fig_d_age[2], 129);
    EXPECT_EQ(st.fig_d_x[2], cx + 225); // 150 x 385 / 256
    EXPECT_EQ(st.fig_d_age[30], 256);
    EXPECT_EQ(st.fig_d_x[30], cx + 2);
    EXPECT_EQ(st.fig_d_y[30], cy + 26);
}

TEST_P(Q42Sparks, DiscsGrowWithAgeAndAFullRingTakesNoSpark)
{
    q42_state &st = inst();
    for (int i = 0; i < 64; ++i)
        st.fig_d_x[i] = w() / 2 + 1, st.fig_d_y[i] = h() / 2 + 1, st.fig_d_age[i] = i % 16;
    deck.key_down('D');
    const q42_state before = st;
    draw_recorder rec(false);
    deck.render(); // steps 0
    EXPECT_EQ(std::memcmp(st.fig_d_age, before.fig_d_age, sizeof st.fig_d_age), 0);
    const std::vector<draw_call> d = discs(rec);
    ASSERT_EQ(d.size(), 64u); // no flash
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(d[i].r, h() == 720 ? (i < 8 ? 6 : 7) : (i < 8 ? 4 : 5)) << i;
}

TEST_P(Q42Sparks, WithoutATrailTheSparkStartsAtTheCornerAndLeaves)
{
    deck.key_down('D');
    deck.render(); // born at (0, 0), age 0: stays
    int live = 0;
    for (int32_t age : inst().fig_d_age)
        live += age >= 0;
    EXPECT_EQ(live, 1);
    step_and_render(0); // age 1: (0 - cx) x 257 / 256 < 0
    for (int32_t age : inst().fig_d_age)
        EXPECT_EQ(age, -1);
}

TEST_P(Q42Sparks, TheTrailDrawnFirstGivesTheTipTheSparksStartFrom)
{
    deck.key_down('B');
    deck.key_down('D');
    draw_recorder rec(false);
    deck.render();
    const q42_point tip = row().quad_points[500];
    const std::vector<draw_call> d = discs(rec);
    ASSERT_GE(d.size(), 1u);
    EXPECT_EQ(d[0].x0, tip.x + (tip.x == w() / 2));
    EXPECT_EQ(d[0].y0, tip.y - (tip.y == h() / 2));
}

Q42_AT_BOTH_SIZES(Q42Sparks);

} // namespace
