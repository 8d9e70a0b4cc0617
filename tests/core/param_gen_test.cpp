/*
 * Steps param_gen objects by hand and checks the outputs, the phase and the random state.
 * param_gen_step takes a time in milliseconds and a scale and leaves its results in out_a and
 * out_b. The apply tests skip the stepping: they set the outputs directly and check how these
 * shift a value or a coordinate pair inside a range. The jitter test replays draws from the shared
 * sys_rand state, so it seeds that state first.
 */
#include "core/param_gen.h"
#include "platform/platform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

TEST(ParamGen, ClearedGeneratorOnlyAdvancesItsPhase)
{
    param_gen g;
    g.out_a = 7;
    g.rand = 3;
    param_gen_clear(&g);
    EXPECT_EQ(g.rand, 0);
    EXPECT_EQ(g.out_a, 0);
    uint32_t rng_before = sys_rand_state();
    for (int i = 0; i < 3; ++i)
        param_gen_step(&g, 40, 1);
    EXPECT_EQ(sys_rand_state(), rng_before); // no jitter: no draws
    EXPECT_EQ(g.out_a, 0);
    EXPECT_EQ(g.out_b, 0);
    // With freq 0 the phase moves (0 + 1) / 1000 radians per ms, so 40 ms add 0.04.
    EXPECT_FLOAT_EQ(g.phase, 3 * 0.04f);
}

TEST(ParamGen, HoldRenewsAfterItsTimeAndCarriesTheRemainder)
{
    param_gen g{};
    g.hold = 100;
    g.sin = 50;
    std::vector<int> renewed;
    for (int step = 1; step <= 10; ++step) {
        float phase = g.phase;
        param_gen_step(&g, 30, 1);
        // A step inside a hold leaves the phase alone, so a changed phase marks a renewal.
        if (g.phase != phase)
            renewed.push_back(step);
    }
    // The elapsed time reaches 120 at step 4 and keeps 20, reaches 110 at step 7 and keeps 10,
    // then reaches 100 at step 10.
    EXPECT_EQ(renewed, (std::vector<int>{4, 7, 10}));
    EXPECT_EQ(g.hold_elapsed, 0); // 10 + 90 = 100 ends the third hold exactly
    // The step that ends a hold advances the phase by its own dt only.
    EXPECT_FLOAT_EQ(g.phase, 3 * 0.03f);

    // The hold is multiplied by the scale.
    param_gen h{};
    h.hold = 100;
    h.sin = 50;
    for (int i = 0; i < 6; ++i)
        param_gen_step(&h, 30, 2);
    // Scale 2 makes the hold 200 ms: six steps give 180, the seventh 210.
    EXPECT_EQ(h.phase, 0.0f);
    param_gen_step(&h, 30, 2);
    EXPECT_NE(h.phase, 0.0f);
}

TEST(ParamGen, JitterValuesAndDraws)
{
    struct row {
        int32_t rand;
        int32_t scale;
        std::set<int> values;
    };
    const row rows[] = {
        {1, 1, {1}},
        {1, 2, {2}},
        {2, 1, {2, 0}},
        {2, 2, {4, 0}},
        {3, 1, {3, 1, -1}},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(testing::Message() << "rand " << r.rand << " scale " << r.scale);
        // A fixed seed makes the 200 steps repeatable, so the set of values seen is the same on
        // each run.
        sys_srand(622);
        param_gen g{};
        g.rand = r.rand;
        std::set<int> seen;
        for (int i = 0; i < 200; ++i) {
            uint32_t before = sys_rand_state();
            param_gen_step(&g, 20, r.scale);
            // Two draws per renewal, the first for out_a.
            sys_srand(before);
            // Replaying the draws from the saved state gives the numbers the step used. With rand
            // 3 and scale 1, remainders 0, 1 and 2 give 3, 1 and -1, so -3 is not reached.
            int r1 = sys_rand();
            int r2 = sys_rand();
            // Two rounds of s * 214013 + 2531011 multiplied out, in unsigned arithmetic that wraps
            // at 32 bits.
            ASSERT_EQ(sys_rand_state(), before * 214013u * 214013u + 2531011u * 214013u + 2531011u);
            EXPECT_EQ(g.out_a, r.scale * r.rand - 2 * r.scale * (r1 % r.rand));
            EXPECT_EQ(g.out_b, r.scale * r.rand - 2 * r.scale * (r2 % r.rand));
            seen.insert(g.out_a);
        }
        EXPECT_EQ(seen, r.values);
    }
}

TEST(ParamGen, SineUsesThePhaseBeforeItsAdvance)
{
    param_gen g{};
    g.sin = 100;
    param_gen_step(&g, 10, 1);
    EXPECT_EQ(g.out_a, 0);
    EXPECT_EQ(g.out_b, 100);

    g.phase = 1.0f;
    g.base = 5;
    param_gen_step(&g, 10, 2);
    // The scale doubles the sine's 100 but neither the base nor the phase advance: 200 * sin(1) =
    // 168.29 gives 168 + 5 = 173.
    EXPECT_EQ(g.out_a, static_cast<int>(200 * std::sin(1.0)) + 5);
    EXPECT_EQ(g.out_b, static_cast<int>(200 * std::cos(1.0)) + 5);
    EXPECT_FLOAT_EQ(g.phase, 1.0f + 0.01f);

    // A jitter and the sine are added before truncating towards zero.
    param_gen h{};
    h.rand = 1;
    h.sin = -3;
    h.phase = 1.5f;
    param_gen_step(&h, 0, 1);
    EXPECT_EQ(h.out_a, static_cast<int>(1 - 3 * std::sin(1.5))); // 1 - 2.99.. = -1.99.. -> -1
}

TEST(ParamGen, PhaseWrapsOnceAfterAFullTurn)
{
    param_gen g{};
    g.freq = 199; // (199 + 1) / 1000 = 0.2 radians per ms
    g.phase = 6.2f;
    param_gen_step(&g, 1, 1);
    EXPECT_NEAR(g.phase, 0.1168f, 1e-4f);

    g.phase = 1.0f;
    g.freq = 9999;
    param_gen_step(&g, 1, 1); // 1 + 10 = 11, one subtraction leaves it above a turn
    EXPECT_NEAR(g.phase, 11.0f - 6.283185306f, 1e-4f);
}

TEST(ParamGen, ApplyWrapsOrClamps)
{
    struct row {
        int32_t value, out_a, low, high;
        int wrapped, clamped;
    };
    // Both ends belong to the range, so 0 to 255 has 256 values: 250 + 10 = 260 wraps to 4, and 3
    // - 10 = -7 wraps to 249. The largest sum, 4294967294, does not fit in 32 signed bits, so it
    // must be formed in a wider type.
    const row rows[] = {
        {250, 10, 0, 255, 4, 255},
        {3, -10, 0, 255, 249, 0},
        {1500, 0, 0, 639, 220, 639},
        {-1, 0, 0, 639, 639, 0},
        {5, 0, 7, 7, 7, 7},
        {2147483647, 2147483647, 0, 9, (2 * 2147483647LL) % 10, 9},
        // An empty range cannot be wrapped into; it clamps like the clamping form.
        {5, 0, 10, 0, 0, 0},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(testing::Message() << r.value << "+" << r.out_a);
        param_gen g{};
        g.out_a = r.out_a;
        // An out_b of 1000 would show in the result if the function read it in place of out_a.
        g.out_b = 1000;
        EXPECT_EQ(param_gen_apply(r.value, &g, r.low, r.high, 1), r.wrapped);
        EXPECT_EQ(param_gen_apply(r.value, &g, r.low, r.high, 0), r.clamped);
    }
}

TEST(ParamGen, ApplyPairUsesTwoGeneratorsOfTheRow)
{
    param_gen gens[6] = {};
    for (int i = 0; i < 6; ++i)
        gens[i].out_b = 555;
    // Generators are numbered from 1 in a selector, so 34 picks gens[2] for x and gens[3] for y.
    gens[2].out_a = 20;
    gens[3].out_a = -20;

    struct row {
        uint8_t selector;
        int32_t low, high;
        int32_t x, y;
    };
    // The range -9999 to 9999 has 19999 values: 9990 + 20 = 10010 wraps to -9989, and -10010 wraps
    // to 9989.
    const row rows[] = {
        {34, -9999, 9999, -9989, 9989},
        {0, -9999, 9999, 9990, -9990},
        {3, -9999, 9999, 9990, -9990},
        {12, -9999, 9999, 9990, -9990}, // generators 1 and 2 are at 0
        {34, 4, 4, 4, 4},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(testing::Message() << int(r.selector));
        int32_t x = 9990;
        int32_t y = -9990;
        param_gen_apply_pair(r.selector, x, y, gens, r.low, r.high);
        EXPECT_EQ(x, r.x);
        EXPECT_EQ(y, r.y);
    }

    gens[4].out_a = 1;
    gens[5].out_a = 2;
    int32_t x = 0, y = 0;
    param_gen_apply_pair(56, x, y, gens, 0, 100);
    EXPECT_EQ(x, 1);
    EXPECT_EQ(y, 2);
}

TEST(ParamGen, SelectorFromText)
{
    struct row {
        const char *text;
        uint8_t selector;
    };
    // Only lower-case "off" gives 0. The pairs 12, 34 and 56 are kept, other numbers are limited
    // to 1 to 6, and text without a leading number counts as 0 and so becomes 1.
    const row rows[] = {
        {"off", 0}, {"0", 1}, {"1", 1}, {"4", 4}, {"6", 6}, {"7", 6}, {"9", 6},
        {"12", 12}, {"34", 34}, {"56", 56}, {"13", 6}, {"-3", 1}, {"", 1},
        {"abc", 1}, {"OFF", 1}, {"3x", 3}, {"99999999999", 6},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.text);
        EXPECT_EQ(param_gen_select_parse(r.text), r.selector);
    }
}
