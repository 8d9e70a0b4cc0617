// Channel 5: the spiral burst.
#include "sources/q42/q42_figures.h"
#include "tests/sources/q42/q42_support.h"
#include "tests/support/draw_recorder.h"

namespace {

class Q42Spiral : public Q42Sized {};

struct spiral_lines {
    int32_t spoke[4], first[4], last[4];
};

// Worked out apart from the module, with single-precision radii and angles as the spiral
// keeps them: at angle 0, r = W x 100 / 640, dr = H / 160.
spiral_lines expected(int32_t width)
{
    // Angle 0 points straight down, so the spoke runs from (320, 240 + 100) to the centre (320,
    // 240); at width 1280 the radius is 200 and it starts at y = 360 + 200 = 560.
    if (width == 640)
        return {{320, 340, 320, 240}, {320, 340, 340, 340}, {310, 810, 453, 958}};
    return {{640, 560, 640, 360}, {640, 560, 680, 558}, {626, 1187, 820, 1331}};
}

void expect_line(const draw_call &c, const int32_t (&want)[4], const char *what)
{
    EXPECT_EQ(c.x0, want[0]) << what;
    EXPECT_EQ(c.y0, want[1]) << what;
    EXPECT_EQ(c.x1, want[2]) << what;
    EXPECT_EQ(c.y1, want[3]) << what;
}

TEST_P(Q42Spiral, ATriggerDrawsTheSpokeAndFiveTurnsAtFullLevel)
{
    draw_recorder rec(false);
    press_and_render('F');
    const std::vector<draw_call> calls = rec.calls();
    // One spoke and 158 segments: at 0.2 radians each, 157 reach 31.4, just short of five turns
    // (31.416), so one more is needed.
    ASSERT_EQ(calls.size(), 159u);
    for (const draw_call &c : calls) {
        ASSERT_EQ(c.kind, draw_call::line_aa);
        EXPECT_EQ(c.rgb[0], 128);
        EXPECT_EQ(c.rgb[1], 0);
        EXPECT_EQ(c.rgb[2], 160);
        EXPECT_EQ(c.alpha, 255);
        EXPECT_EQ(c.skip_first, 0);
    }
    const spiral_lines want = expected(w());
    expect_line(calls[0], want.spoke, "spoke");
    expect_line(calls[1], want.first, "first segment");
    expect_line(calls[158], want.last, "last segment");
    EXPECT_EQ(entry(5).on, 1);
}

TEST_P(Q42Spiral, TheLevelFadesToZeroInTwentyStepsAndTheBlackLastFrameEndsIt)
{
    press_and_render('F');
    // From 32 the level falls by 3 for three steps, by 2 for six and by 1 for eleven: 9 + 12 + 11
    // = 32.
    const int levels[] = {29, 26, 23, 21, 19, 17, 15, 13, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0};
    for (int level : levels) {
        draw_recorder rec(false);
        step_and_render(0);
        const std::vector<draw_call> calls = rec.calls();
        // Even level 0 must draw its lines, in black, in the same render that turns the channel
        // off.
        ASSERT_FALSE(calls.empty()) << level;
        EXPECT_EQ(calls[0].rgb[0], 4 * level);
        EXPECT_EQ(calls[0].rgb[1], 0);
        EXPECT_EQ(calls[0].rgb[2], 5 * level);
        EXPECT_EQ(entry(5).on, level != 0 ? 1 : 0) << level;
    }
    // Off: the next render leaves the channel alone.
    draw_recorder rec(false);
    deck.render();
    EXPECT_TRUE(rec.calls().empty());
}

TEST_P(Q42Spiral, TwentyStepsInOneRenderEndTheBurstThere)
{
    press_and_render('F');
    // This press and the twenty steps meet in one render, so the restarted burst has already faded
    // to 0 when its lines are drawn.
    deck.key_down('F');
    draw_recorder rec(false);
    step_and_render(19);
    ASSERT_EQ(rec.calls().size(), 159u);
    EXPECT_EQ(rec.calls()[0].rgb[0], 0);
    EXPECT_EQ(rec.calls()[0].rgb[2], 0);
    EXPECT_EQ(entry(5).on, 0);
}

TEST_P(Q42Spiral, ARestartKeepsTheAngleAndStepsZeroRedrawUnchanged)
{
    press_and_render('F');
    step_and_render(4); // five steps: the angle is 0 - 5 x 0.11 = -0.55
    EXPECT_FLOAT_EQ(row().figures.spiral_angle, -0.55f);
    deck.reset(); // steps 0 again; the burst and its angle go on
    deck.key_down('F');
    draw_recorder rec(false);
    deck.render();
    deck.render();
    const std::vector<draw_call> calls = rec.calls();
    ASSERT_EQ(calls.size(), 2 * 159u);
    // The five steps had lowered the level to 19; the new press puts it back to 32, and 4 x 32 =
    // 128.
    EXPECT_EQ(calls[0].rgb[0], 128);
    if (w() == 640) {
        // The spoke from radius 100 at angle -0.55: (320 - 52.3, 240 + 85.3).
        EXPECT_EQ(calls[0].x0, 267);
        EXPECT_EQ(calls[0].y0, 325);
        EXPECT_EQ(calls[1].x1, 284);
        EXPECT_EQ(calls[1].y1, 336);
    }
    for (size_t k = 0; k < 159; ++k)
        ASSERT_TRUE(calls[k].x0 == calls[159 + k].x0 && calls[k].y1 == calls[159 + k].y1 &&
                    calls[k].rgb[2] == calls[159 + k].rgb[2])
            << k;
}

Q42_AT_BOTH_SIZES(Q42Spiral);

TEST(Q42SpiralFar, AnAngleTooLargeToStepStillEnds)
{
    // At 2^24 radians a single-precision step of 0.2 rounds back to the same angle.
    source_env env(64, 48);
    q42_state st{};
    st.centre_x = 32;
    st.centre_y = 24;
    static q42_row_data row{};
    row.figures.spiral_angle = 16777216.0f;
    std::vector<uint32_t> frame(64 * 49);
    draw_recorder rec(false);
    // Neighbouring floats are 2 apart from 2^24 up, so a loop that only waited for the angle to
    // pass its end would never finish.
    EXPECT_EQ(q42_spiral_burst(st, row, frame.data(), 1, 0, 0, 0), 1);
    EXPECT_EQ(rec.calls().size(), 2u);
}

} // namespace
