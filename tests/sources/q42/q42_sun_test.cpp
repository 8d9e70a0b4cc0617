// Channel 7: the sun burst.
#include "sources/q42/q42_figures.h"
#include "tests/sources/q42/q42_support.h"
#include "tests/support/draw_recorder.h"

#include "platform/platform.h"

namespace {

class Q42Sun : public Q42Sized {
protected:
    // A press of H, then a render with its generator started from seed and param2 as given.
    void trigger(uint32_t seed, int32_t param2 = 0)
    {
        deck.key_down('H');
        entry(7).param2 = param2;
        sys_srand(seed);
        deck.render();
    }
    q42_figure_values &v() { return row().figures; }
    // Numbers drawn from state up to the generator's state now.
    static int draws_since(uint32_t state)
    {
        for (int n = 0; n < 1000; ++n) {
            if (state == sys_rand_state())
                return n;
            state = state * 214013u + 2531011u;
        }
        return -1;
    }
};

TEST_P(Q42Sun, ATriggerSetsTheRaysInTheirDrawOrder)
{
    trigger(77);
    q42_lcg lcg{77};
    float bend[8], drift[8];
    for (int k = 0; k < 8; ++k) {
        bend[k] = static_cast<float>(lcg.next() % 256) / 512.0f;
        drift[k] = static_cast<float>(static_cast<double>(static_cast<float>(lcg.next() % 128) / 3200.0f) - 0.02);
    }
    for (int j = 0; j < 32; ++j) {
        const sun_ray &r = inst().sun_rays[j];
        EXPECT_FLOAT_EQ(r.angle, static_cast<float>(j * 3.141592653 / 16)) << j;
        EXPECT_EQ(r.turn, 0.005f) << j;
        EXPECT_EQ(r.bend, bend[j % 8]) << j;
        EXPECT_EQ(r.bend_drift, drift[j % 4]) << j;
        EXPECT_EQ(r.length, static_cast<float>(lcg.next() % 50 + 80)) << j;
    }
    // Worked out apart for seed 77: ray 5 bends by 0.1875 and drifts by 0.005.
    EXPECT_EQ(inst().sun_rays[5].bend, 0.1875f);
    EXPECT_FLOAT_EQ(inst().sun_rays[5].bend_drift, 0.005f);
    EXPECT_EQ(inst().sun_rays[0].length, 126.0f);
    EXPECT_EQ(v().sun_life, 256);
    EXPECT_EQ(v().sun_radius, static_cast<float>(h() / 8));
    EXPECT_EQ(v().sun_flips, 1);
}

TEST_P(Q42Sun, RaysOfParam2ZeroReachH64BeyondTheCircle)
{
    draw_recorder rec(false);
    trigger(77);
    // At life 256 every ray is drawn; its yellow disc sits rd beyond the ray's end, bent by
    // 20 more steps. Worked out apart in single precision (rays 0, 5 and 31).
    const std::vector<draw_call> discs = rec.of(draw_call::disc_aa);
    ASSERT_EQ(discs.size(), 32u);
    const int32_t want480[3][2] = {{325, 368}, {434, 297}, {304, 367}};
    const int32_t want720[3][2] = {{648, 552}, {811, 446}, {615, 550}};
    const int32_t(&want)[3][2] = h() == 480 ? want480 : want720;
    const int index[3] = {0, 5, 31};
    for (int k = 0; k < 3; ++k)
        EXPECT_TRUE(discs[index[k]].x0 == want[k][0] && discs[index[k]].y0 == want[k][1]) << index[k];
    for (const draw_call &c : discs) {
        EXPECT_EQ(c.r, h() / 120);
        EXPECT_TRUE(c.rgb[0] == 255 && c.rgb[1] == 255 && c.rgb[2] == 0 && c.alpha == 255);
    }
    // The dots go straight into the frame: ray 0 starts on the circle below the centre.
    EXPECT_NE(deck.pixel(w() / 2, h() / 2 + h() / 8) & 0xFFFFFFu, 0u);
    EXPECT_EQ(deck.pixel(0, 0) & 0xFFFFFFu, 0u);
}

TEST_P(Q42Sun, TheExtentFollowsParam2)
{
    {
        // 112: the full length (ray 0 is 126 units: 126 x h / 480 + H64).
        draw_recorder rec(false);
        trigger(77, 112);
        const std::vector<draw_call> discs = rec.of(draw_call::disc_aa);
        ASSERT_EQ(discs.size(), 32u);
        if (h() == 480)
            EXPECT_TRUE(discs[0].x0 == 352 && discs[0].y0 == 492 && discs[5].x0 == 525 && discs[5].y0 == 303);
        else
            EXPECT_TRUE(discs[0].x0 == 688 && discs[0].y0 == 737 && discs[5].x0 == 947 && discs[5].y0 == 456);
    }
    v().sun_life = 0;
    {
        // Negative enough for no dots: only the discs, at the circle's radius + rd.
        draw_recorder rec(false);
        trigger(77, -1000);
        const std::vector<draw_call> discs = rec.of(draw_call::disc_aa);
        ASSERT_EQ(discs.size(), 32u);
        if (h() == 480)
            EXPECT_TRUE(discs[0].x0 == 320 && discs[0].y0 == 303 && discs[5].x0 == 373 && discs[5].y0 == 275);
        else
            EXPECT_TRUE(discs[0].x0 == 640 && discs[0].y0 == 455 && discs[5].x0 == 720 && discs[5].y0 == 412);
    }
}

TEST_P(Q42Sun, ATriggerCountsOnlyBelowLife32AndTheDirectionAlternates)
{
    trigger(1);
    step_and_render(0);
    EXPECT_EQ(v().sun_life, 252);
    deck.key_down('H'); // bright: lost
    step_and_render(0);
    EXPECT_EQ(v().sun_life, 248);
    EXPECT_EQ(v().sun_flips, 1);
    EXPECT_EQ(entry(7).trigger_flag, 0);
    for (int k = 0; k < 55; ++k)
        step_and_render(0);
    EXPECT_EQ(v().sun_life, 28);
    EXPECT_FLOAT_EQ(inst().sun_rays[0].angle, 57 * 0.005f);
    deck.key_down('H'); // life 28: a new sun turning the other way, then this render's step
    step_and_render(0);
    EXPECT_EQ(v().sun_life, 252);
    EXPECT_EQ(v().sun_flips, 2);
    EXPECT_EQ(inst().sun_rays[3].turn, -0.005f);
    EXPECT_FLOAT_EQ(inst().sun_rays[0].angle, -0.005f);
    // 63 more steps: life 0, the channel goes off.
    step_and_render(62);
    EXPECT_EQ(v().sun_life, 0);
    EXPECT_EQ(entry(7).on, 0);
}

TEST_P(Q42Sun, TheDrawsOfARenderAndTheEnd)
{
    deck.key_down('H');
    sys_srand(5);
    uint32_t start = sys_rand_state();
    deck.render();
    EXPECT_EQ(draws_since(start), 16 + 32 + 8 + 32);
    start = sys_rand_state();
    step_and_render(0);
    EXPECT_EQ(draws_since(start), 8 + 32) << "eight for the circle's octants, one a ray";
    // Life 4 with two steps: 0, no ray, the channel off (the circle still takes its draws).
    v().sun_life = 4;
    draw_recorder rec(false);
    start = sys_rand_state();
    step_and_render(1);
    EXPECT_EQ(draws_since(start), 8 + 32);
    EXPECT_TRUE(rec.calls().empty());
    EXPECT_EQ(entry(7).on, 0);
}

TEST_P(Q42Sun, BeforeAnyTriggerItDrawsNothingAndGoesOff)
{
    entry(7).on = 1;
    draw_recorder rec(false);
    step_and_render(0);
    EXPECT_TRUE(rec.calls().empty());
    EXPECT_EQ(entry(7).on, 0);
}

TEST_P(Q42Sun, ARayAsLongAsTheLargestParam2EndsPastTheFrame)
{
    // A score's param2 can ask for rays of billions of pixels; they end past the frame.
    draw_recorder rec(false);
    trigger(77, INT32_MAX);
    const std::vector<draw_call> discs = rec.of(draw_call::disc_aa);
    ASSERT_EQ(discs.size(), 32u);
    for (const draw_call &c : discs) {
        const bool outside = c.x0 + c.r < 0 || c.x0 - c.r >= w() || c.y0 + c.r < 0 || c.y0 - c.r >= h();
        EXPECT_TRUE(outside) << c.x0 << "," << c.y0;
    }
}

Q42_AT_BOTH_SIZES(Q42Sun);

} // namespace
