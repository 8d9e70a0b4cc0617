// Channel 8: the orbit flower, and the circle tree it draws.
#include "sources/q42/q42_figures.h"
#include "tests/sources/q42/q42_support.h"
#include "tests/support/draw_recorder.h"

#include <cfenv>

namespace {

const uint8_t blue[3] = {0, 0, 200};

struct tree_fixture {
    source_env env{640, 480};
    q42_state st{};
    std::vector<uint32_t> frame = std::vector<uint32_t>(640 * 481);
};

TEST(Q42CircleTree, DepthZeroDrawsNothingAndDepthOneJoinsThePenToItsRingPoints)
{
    tree_fixture f;
    // The pen starts away from the tree's centre (100, 100), so the test can tell an untouched pen
    // at depth 0 and a first line that really starts from the old pen at depth 1.
    f.st.fig_i_x0 = 10;
    f.st.fig_i_y0 = 20;
    f.st.fig_i_x1 = 30;
    f.st.fig_i_y1 = 40;
    draw_recorder rec(false);
    q42_draw_circle_tree(f.st, f.frame.data(), 100, 100, 40, blue, 0.3f, 4.0f, 3, 0);
    EXPECT_TRUE(rec.calls().empty());
    EXPECT_TRUE(f.st.fig_i_x0 == 10 && f.st.fig_i_y0 == 20 && f.st.fig_i_x1 == 30 && f.st.fig_i_y1 == 40);

    // Ring radius 40 - 10 = 30 around (100, 100) at angles 0.3, 0.3 + 2pi/3, 0.3 + 4pi/3.
    q42_draw_circle_tree(f.st, f.frame.data(), 100, 100, 40, blue, 0.3f, 4.0f, 3, 1);
    const std::vector<draw_call> calls = rec.calls();
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[0].kind, draw_call::disc_aa);
    EXPECT_TRUE(calls[0].x0 == 100 && calls[0].y0 == 100 && calls[0].r == 40);
    EXPECT_TRUE(calls[0].rgb[0] == 0 && calls[0].rgb[1] == 0 && calls[0].rgb[2] == 200 && calls[0].alpha == 255);
    // A ring point is the centre plus 30 times the sine in x and the cosine in y, cut to whole
    // pixels: 30 sin 0.3 = 8.9 gives 108 and 30 cos 0.3 = 28.7 gives 128. Each line starts where
    // the one before it ended.
    const int32_t lines[3][4] = {{10, 20, 108, 128}, {108, 128, 120, 77}, {120, 77, 70, 93}};
    for (int k = 0; k < 3; ++k) {
        const draw_call &c = calls[1 + k];
        EXPECT_EQ(c.kind, draw_call::line_aa);
        EXPECT_TRUE(c.x0 == lines[k][0] && c.y0 == lines[k][1] && c.x1 == lines[k][2] && c.y1 == lines[k][3]) << k;
        EXPECT_TRUE(c.rgb[0] == 255 && c.rgb[1] == 255 && c.rgb[2] == 255 && c.alpha == 255 && c.skip_first == 0);
    }
    // Both ends of the pen rest on the last ring point, so the next disc's polyline goes on from
    // there.
    EXPECT_TRUE(f.st.fig_i_x0 == 70 && f.st.fig_i_y0 == 93 && f.st.fig_i_x1 == 70 && f.st.fig_i_y1 == 93);
}

TEST(Q42CircleTree, DepthSixCountThreeMakes364DiscsAnd1092LinesOf729RealOnes)
{
    tree_fixture f;
    f.st.fig_i_x0 = 320;
    f.st.fig_i_y0 = 240;
    draw_recorder rec(false);
    // Six levels with three children each give 1 + 3 + 9 + 27 + 81 + 243 = 364 discs, and three
    // lines per disc make 1092.
    q42_draw_circle_tree(f.st, f.frame.data(), 320, 240, 400, blue, 0.0f, 2.0f, 3, 6);
    const std::vector<draw_call> discs = rec.of(draw_call::disc_aa), lines = rec.of(draw_call::line_aa);
    ASSERT_EQ(discs.size(), 364u);
    ASSERT_EQ(lines.size(), 1092u);
    // Lines whose two ends are equal are still drawn and recorded. There are 1092 - 729 = 363 of
    // them, which fits three for each of the 121 discs above the lowest level.
    size_t real = 0;
    for (const draw_call &c : lines)
        real += c.x0 != c.x1 || c.y0 != c.y1;
    EXPECT_EQ(real, 729u);
    // Phase 0 at every level: straight down, radii halving, and the polyline's first line
    // from the centre to the first ring point of the first depth-1 disc (radius 12, ring 6).
    const int32_t first[6][3] = {{320, 240, 400}, {320, 440, 200}, {320, 540, 100},
                                 {320, 590, 50},  {320, 615, 25},  {320, 627, 12}};
    // A disc is drawn before its children, so the first six calls are a single descent. The last
    // step is 615 + (25 - 12.5) = 627.5, cut to 627, with radius 12.5 cut to 12.
    for (int k = 0; k < 6; ++k)
        EXPECT_TRUE(discs[k].x0 == first[k][0] && discs[k].y0 == first[k][1] && discs[k].r == first[k][2]) << k;
    EXPECT_TRUE(lines[0].x0 == 320 && lines[0].y0 == 240 && lines[0].x1 == 320 && lines[0].y1 == 633);
}

class Q42Flower : public Q42Sized {};

TEST_P(Q42Flower, TheSizeRuns8To400AndEndsAtStep78)
{
    // Sizes after each step from a trigger, and the radius each is drawn at.
    const float sizes[] = {8.0f, 15.5f, 22.5f, 29.0f, 35.0f, 40.5f, 45.5f, 50.5f};
    const int32_t radii480[] = {8, 15, 22, 29, 35, 40, 45, 50};
    const int32_t radii720[] = {12, 23, 33, 43, 52, 60, 68, 75};
    deck.time_step(0); // steps 1 in the trigger's render
    deck.key_down('I');
    // Renders do not use up the step count, so every pass moves the flower on by exactly one step.
    for (int step = 1; step <= 78; ++step) {
        draw_recorder rec(false);
        deck.render();
        const std::vector<draw_call> discs = rec.of(draw_call::disc_aa);
        ASSERT_EQ(discs.size(), 364u) << step;
        EXPECT_TRUE(discs[0].x0 == w() / 2 && discs[0].y0 == h() / 2) << step;
        EXPECT_TRUE(discs[0].rgb[0] == 128 && discs[0].rgb[1] == 255 && discs[0].rgb[2] == 0);
        EXPECT_EQ(rec.of(draw_call::line_aa).size(), 1092u);
        // The gain per step falls from 7.5 by 0.5 each time until it reaches 5 and stays there, so
        // step 78 comes to 50.5 + 5 x 70 = 400.5.
        const float size = step <= 8 ? sizes[step - 1] : 50.5f + 5.0f * static_cast<float>(step - 8);
        EXPECT_FLOAT_EQ(row().figures.flower_size, size) << step;
        if (step <= 8) {
            // The radius is the size times h / 480, cut to a whole number: at height 720 a size of
            // 15.5 gives 23.25, drawn as 23.
            EXPECT_EQ(discs[0].r, h() == 480 ? radii480[step - 1] : radii720[step - 1]) << step;
        }
        // Step 77 leaves 395.5 and the channel stays on. Step 78 passes 400 and switches it off,
        // yet that render still draws its full tree, as the counts above require.
        EXPECT_EQ(entry(8).on, step < 78 ? 1 : 0) << step;
    }
    EXPECT_FLOAT_EQ(row().figures.flower_size, 400.5f);
    // 78 steps of 0.025 from 4 leave the divisor above 2; the first trigger turns backwards.
    EXPECT_NEAR(row().figures.flower_divisor, 2.05f, 1e-5);
    EXPECT_NEAR(row().figures.flower_phase, -0.39f, 1e-5);
}

TEST_P(Q42Flower, TheFirstFrameAndARestartThatTurnsTheOtherWay)
{
    deck.time_step(0);
    deck.key_down('I');
    draw_recorder rec(false);
    deck.render();
    // Size 8, divisor 3.975, phase -0.005: worked out apart, in single precision.
    const std::vector<draw_call> lines = rec.of(draw_call::line_aa);
    const std::vector<draw_call> discs = rec.of(draw_call::disc_aa);
    ASSERT_EQ(lines.size(), 1092u);
    if (w() == 640) {
        // The ring is 8 - 8 / 3.975 = 5.99 and the angle slightly negative, so x falls just short
        // of 320 and is cut to 319, and y = 245.99 becomes 245.
        EXPECT_TRUE(discs[1].x0 == 319 && discs[1].y0 == 245 && discs[1].r == 2);
        EXPECT_TRUE(lines[0].x0 == 320 && lines[0].y0 == 240 && lines[0].x1 == 318 && lines[0].y1 == 246);
        EXPECT_TRUE(lines.back().x0 == 312 && lines.back().y0 == 235);
    } else {
        EXPECT_TRUE(discs[1].x0 == 639 && discs[1].y0 == 368 && discs[1].r == 3);
        EXPECT_TRUE(lines[0].x0 == 640 && lines[0].y0 == 360 && lines[0].x1 == 638 && lines[0].y1 == 370);
        EXPECT_TRUE(lines.back().x0 == 630 && lines.back().y0 == 353);
    }
    step_and_render(0);
    step_and_render(0); // phase -0.015
    rec.clear();
    deck.key_down('I');
    // The restart sets the size back to 8 but keeps the phase: from -0.015 two steps of +0.005
    // lead to -0.005, and the size's second step to 15.5.
    step_and_render(1); // a restart, then two steps forwards: phase -0.005, size 15.5
    EXPECT_EQ(row().figures.flower_reverse, 0);
    EXPECT_FLOAT_EQ(row().figures.flower_size, 15.5f);
    EXPECT_NEAR(row().figures.flower_phase, -0.005f, 1e-6);
}

TEST_P(Q42Flower, StepsZeroRedrawTheSameTree)
{
    deck.time_step(2);
    deck.key_down('I');
    deck.render();
    deck.reset(); // steps 0; the flower's values carry over
    // The reset also switched the channel off, so it has to be put on by hand, without a trigger
    // that would restart the size.
    entry(8).on = 1;
    draw_recorder rec(false);
    deck.render();
    deck.render();
    const std::vector<draw_call> calls = rec.calls();
    ASSERT_EQ(calls.size(), 2u * (364u + 1092u));
    for (size_t k = 0; k < calls.size() / 2; ++k)
        ASSERT_TRUE(calls[k].x0 == calls[k + calls.size() / 2].x0 && calls[k].y1 == calls[k + calls.size() / 2].y1 &&
                    calls[k].r == calls[k + calls.size() / 2].r)
            << k;
    EXPECT_FLOAT_EQ(row().figures.flower_size, 22.5f);
}

TEST_P(Q42Flower, SwitchedOnBeforeItsFirstTriggerItDrawsNothingAndNeverDividesByZero)
{
    // As at program start: size, speed and divisor 0; the score switches the channel on
    // without a trigger.
    ASSERT_EQ(row().figures.flower_divisor, 0.0f);
    entry(8).on = 1;
    draw_recorder rec(false);
    // Clearing the flags first keeps an old one from trapping once the exceptions are unmasked.
    // From then on a division by zero raises SIGFPE instead of quietly giving an infinity.
    feclearexcept(FE_ALL_EXCEPT);
    feenableexcept(FE_DIVBYZERO | FE_INVALID);
    step_and_render(0);
    deck.render();
    // The mask belongs to the thread's floating-point environment and would otherwise stay open
    // for the tests that follow.
    fedisableexcept(FE_DIVBYZERO | FE_INVALID);
    EXPECT_TRUE(rec.calls().empty());
    EXPECT_EQ(entry(8).on, 1);
    EXPECT_EQ(row().figures.flower_size, 0.0f);
}

Q42_AT_BOTH_SIZES(Q42Flower);

} // namespace
