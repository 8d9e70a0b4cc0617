// Channel 10: the branch tree's growth and the burst that reveals it.
#include "sources/q42/q42_figures.h"
#include "tests/sources/q42/q42_support.h"
#include "tests/support/draw_recorder.h"

#include "platform/platform.h"

#include <cmath>

namespace {

// A tree grown by itself: a fresh state and row, the generator started from a seed.
struct grower {
    source_env env{640, 480};
    q42_state st{};
    // The records live in a shared row table while their count lives in st, so the constructor
    // clears the row to drop what an earlier grower left in slot 7.
    q42_row_data &row = q42_rows[7];

    grower() { row = {}; }
    const branch_segment &rec(int i) const { return row.figures.branch_segments[i]; }
};

// Depth 12 ends the recursion before a record is appended or a number drawn. Draws are counted
// indirectly: after the growth, sys_rand() must return the number that q42_lcg, started from the
// same seed and advanced by the expected draws, gives next.
TEST(Q42Growth, DepthTwelveAppendsNothingAndDepthElevenDrawsUpToFourNumbers)
{
    grower g;
    g.st.branch_count = 5;
    sys_srand(99);
    q42_grow_branch(g.st, g.row, 10, 20, 0.5f, 57.0f, 12);
    EXPECT_EQ(g.st.branch_count, 5);
    EXPECT_EQ(sys_rand(), q42_lcg{99}.next()) << "a number was drawn";

    // Depth 11: one record, then for each child a keep test and, when kept, its angle;
    // the depth-12 children append nothing and draw nothing.
    for (uint32_t seed : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u, 40u, 41u}) {
        q42_lcg lcg{seed};
        int draws = 0;
        for (int child = 0; child < 2; ++child) {
            ++draws;
            // A child is dropped when its number divides by 4, and a dropped child draws no angle,
            // so the growth takes 2 to 4 numbers depending on the seed.
            if (lcg.next() % 4 != 0) {
                lcg.next();
                ++draws;
            }
        }
        g.st.branch_count = 5;
        sys_srand(seed);
        q42_grow_branch(g.st, g.row, 10, 20, 0.0f, 57.0f, 11);
        EXPECT_EQ(g.st.branch_count, 6) << seed;
        EXPECT_EQ(sys_rand(), lcg.next()) << "seed " << seed << ": " << draws << " draws expected";
        // Angle 0 runs straight down; the far point is 4 beyond the end.
        const branch_segment &b = g.rec(5);
        EXPECT_TRUE(b.x0 == 10 && b.y0 == 20 && b.x1 == 10 && b.y1 == 77 && b.x2 == 10 && b.y2 == 81 &&
                    b.depth == 11)
            << seed;
    }
}

// Worked out apart, in single precision where the tree keeps it: a tree from (320, 240) at
// angle 0.578125 (seed 11) and at 3.9375 (seed 2024), root 20 long.
struct grown_tree {
    uint32_t seed;
    // A number modulo 512 divided by 128, so 0 up to just under 4 radians; seed 11 gives 74, hence
    // 0.578125.
    float angle;
    int32_t count, draws; // records, and numbers drawn by the growth after the angle's
    int32_t per_depth[12];
    branch_segment first[3];
    // Index of the root's second child. Records are appended depth first, so the first child's
    // whole subtree comes between: records 1 to 277 for seed 11, then 278.
    int32_t right_child;
    branch_segment right, last;
};

// Ends are start plus length times sine for x and cosine for y, truncated: seed 11's root reaches
// 320 + 10.9 and 240 + 16.7, stored as (330, 256). The far point uses a length 4 greater, giving
// (333, 260).
const grown_tree trees[] = {
    {11, 0.578125f, 409, 1431, {1, 2, 2, 4, 7, 10, 14, 25, 40, 63, 97, 144},
     {{320, 240, 330, 256, 333, 260, 0}, {330, 256, 341, 274, 343, 278, 1}, {341, 274, 357, 291, 360, 294, 2}},
     278, {330, 256, 345, 271, 348, 274, 1}, {477, 246, 420, 238, 416, 237, 11}},
    {2024, 3.9375f, 285, 1000, {1, 2, 3, 3, 5, 7, 11, 19, 25, 42, 69, 98},
     {{320, 240, 305, 226, 302, 223, 0}, {305, 226, 309, 204, 310, 200, 1}, {309, 204, 323, 184, 325, 181, 2}},
     219, {305, 226, 283, 221, 279, 220, 1}, {220, 171, 187, 172, 183, 173, 5}},
};

bool same(const branch_segment &a, const branch_segment &b)
{
    return a.x0 == b.x0 && a.y0 == b.y0 && a.x1 == b.x1 && a.y1 == b.y1 && a.x2 == b.x2 && a.y2 == b.y2 &&
           a.depth == b.depth;
}

TEST(Q42Growth, ATreeFollowsTheChildAnglesInDepthFirstOrder)
{
    for (const grown_tree &t : trees) {
        grower g;
        q42_lcg lcg{t.seed};
        // Takes the generator copy's first number, matching the sys_rand() below, so that both
        // stand at the same place when the growth starts.
        EXPECT_FLOAT_EQ(static_cast<float>(lcg.next() % 512) * 0.0078125f, t.angle);
        sys_srand(t.seed);
        sys_rand(); // the root angle's draw
        q42_grow_branch(g.st, g.row, 320, 240, t.angle, 20.0f, 0);
        ASSERT_EQ(g.st.branch_count, t.count) << t.seed;
        // Skips as many numbers as the growth should have drawn; one draw too many or too few
        // would make the next comparison fail.
        for (int d = 0; d < t.draws; ++d)
            lcg.next();
        EXPECT_EQ(sys_rand(), lcg.next()) << "draws of seed " << t.seed;
        int per_depth[12] = {};
        for (int i = 0; i < t.count; ++i)
            ++per_depth[g.rec(i).depth];
        for (int d = 0; d < 12; ++d)
            EXPECT_EQ(per_depth[d], t.per_depth[d]) << t.seed << " depth " << d;
        for (int i = 0; i < 3; ++i)
            EXPECT_TRUE(same(g.rec(i), t.first[i])) << t.seed << " record " << i;
        EXPECT_TRUE(same(g.rec(t.right_child), t.right)) << t.seed;
        EXPECT_TRUE(same(g.rec(t.count - 1), t.last)) << t.seed;
    }
}

TEST(Q42Growth, EveryTreeHoldsTheRootAndBothChildrenAndEachBranchStartsAtItsParentsEnd)
{
    grower g;
    for (uint32_t seed = 0; seed < 200; ++seed) {
        // Resetting the count is enough to start a new tree: the growth appends from branch_count,
        // so records of a bigger earlier tree remain above n and are not read.
        g.st.branch_count = 0;
        sys_srand(seed);
        const float a = static_cast<float>(sys_rand() % 512) * 0.0078125f;
        q42_grow_branch(g.st, g.row, 320, 240, a, 20.0f, 0);
        const int32_t n = g.st.branch_count;
        ASSERT_GE(n, 3);
        ASSERT_LE(n, q42_branch_capacity);
        ASSERT_EQ(g.rec(0).depth, 0);
        int depth1 = 0;
        // Depth first: a branch's parent is the nearest record before it one generation up.
        int32_t last_of[12] = {};
        for (int32_t i = 0; i < n; ++i) {
            const branch_segment &b = g.rec(i);
            ASSERT_TRUE(b.depth >= 0 && b.depth <= 11);
            depth1 += b.depth == 1;
            if (i > 0) {
                // Depth may rise by one at most from record to record but may fall by several when
                // a subtree ends. This also means last_of[b.depth - 1] was written during this
                // tree.
                ASSERT_TRUE(b.depth >= 1 && b.depth <= g.rec(i - 1).depth + 1) << seed << " " << i;
                const branch_segment &p = g.rec(last_of[b.depth - 1]);
                ASSERT_TRUE(b.x0 == p.x1 && b.y0 == p.y1) << seed << " " << i;
            }
            last_of[b.depth] = i;
            // 20 x 1.1^depth long, less what the truncated ends take off.
            const double len = std::hypot(b.x1 - b.x0, b.y1 - b.y0);
            // Truncation moves each axis by less than one pixel and so the length by less than
            // 1.42, which the tolerance of 1.5 covers.
            ASSERT_NEAR(len, 20.0 * std::pow(1.1, b.depth), 1.5) << seed << " " << i;
        }
        ASSERT_EQ(depth1, 2) << seed;
    }
}

TEST(Q42Growth, ACountPastTheTableAppendsNothing)
{
    grower g;
    // branch_count doubles as the index of the next record, so a count outside the table, at its
    // end or below zero, must stop the growth before it writes.
    g.st.branch_count = q42_branch_capacity;
    q42_grow_branch(g.st, g.row, 320, 240, 0.0f, 20.0f, 0);
    EXPECT_EQ(g.st.branch_count, q42_branch_capacity);
    g.st.branch_count = -3;
    q42_grow_branch(g.st, g.row, 320, 240, 0.0f, 20.0f, 0);
    EXPECT_EQ(g.st.branch_count, -3);
}

class Q42Burst : public Q42Sized {
protected:
    // A trigger grown from seed in a render applying the given time step (none after a reset).
    void trigger(uint32_t seed)
    {
        deck.key_down('K');
        // Seeded after the key press and just before the render, because the render draws the root
        // angle and grows the tree; its first number must be the seed's first.
        sys_srand(seed);
        deck.render();
    }
    const branch_segment &seg(int i) { return row().figures.branch_segments[i]; }
};

TEST_P(Q42Burst, ATriggerWithNoStepDrawsTheRootSolidWithItsDisc)
{
    draw_recorder rec(false);
    trigger(145); // the first number is 0 mod 512: straight down
    const std::vector<draw_call> calls = rec.calls();
    ASSERT_EQ(calls.size(), 2u);
    // The root's length follows the height: 20 at 480 lines, 30 at 720.
    const int32_t cx = w() / 2, cy = h() / 2, len = h() / 24;
    EXPECT_EQ(calls[0].kind, draw_call::line_aa);
    EXPECT_TRUE(calls[0].x0 == cx && calls[0].y0 == cy && calls[0].x1 == cx && calls[0].y1 == cy + len);
    EXPECT_EQ(calls[0].skip_first, 0);
    EXPECT_EQ(calls[1].kind, draw_call::disc_aa);
    EXPECT_TRUE(calls[1].x0 == cx && calls[1].y0 == cy + len + 4);
    EXPECT_EQ(calls[1].r, h() / 120);
    for (const draw_call &c : calls) {
        EXPECT_TRUE(c.rgb[0] == 255 && c.rgb[1] == 255 && c.rgb[2] == 0);
        EXPECT_EQ(c.alpha, 255);
    }
    EXPECT_EQ(row().figures.branch_timer, 0);
    // The whole tree counts as shown from the start; the timer, here 0, picks which generations
    // are drawn.
    EXPECT_EQ(inst().branch_shown, inst().branch_count);
    EXPECT_EQ(entry(10).on, 1);
}

TEST_P(Q42Burst, FiveStepsShowGenerationTwoSolidAndTheTwoBeforeItDotted)
{
    deck.time_step(4); // steps 5 in the trigger's render
    draw_recorder rec(false);
    trigger(11);
    EXPECT_EQ(row().figures.branch_timer, 5);
    // Seed 11 grows 1, 2 and 2 branches of generations 0, 1 and 2; drawn in table order.
    std::vector<draw_call> want;
    // Depth-first order mixes the generations: depth 1 stands at index 1 and again at 278, with
    // depth 2 at index 2 in between.
    for (int i = 0; i < inst().branch_shown; ++i) {
        const branch_segment &b = seg(i);
        draw_call c{};
        c.x0 = b.x0, c.y0 = b.y0, c.x1 = b.x1, c.y1 = b.y1;
        if (b.depth == 0 || b.depth == 1) {
            c.kind = draw_call::line_aa_dotted;
            c.step = b.depth == 0 ? 3 : 2;
            want.push_back(c);
        } else if (b.depth == 2) {
            c.kind = draw_call::line_aa;
            want.push_back(c);
            draw_call d{};
            d.kind = draw_call::disc_aa;
            d.x0 = b.x2, d.y0 = b.y2;
            want.push_back(d);
        }
    }
    const std::vector<draw_call> calls = rec.calls();
    // One dotted root, two dotted children, and a line plus a disc for each of the two solid
    // branches: 7 calls.
    ASSERT_EQ(want.size(), 1u + 2u + 2u * 2u);
    ASSERT_EQ(calls.size(), want.size());
    for (size_t k = 0; k < calls.size(); ++k) {
        EXPECT_EQ(calls[k].kind, want[k].kind) << k;
        EXPECT_TRUE(calls[k].x0 == want[k].x0 && calls[k].y0 == want[k].y0) << k;
        if (want[k].kind != draw_call::disc_aa) {
            EXPECT_TRUE(calls[k].x1 == want[k].x1 && calls[k].y1 == want[k].y1) << k;
        }
        if (want[k].kind == draw_call::line_aa_dotted) {
            EXPECT_EQ(calls[k].step, want[k].step) << k;
            EXPECT_EQ(calls[k].skip_first, 0) << k;
        }
    }
    // Seed 11's root at 640x480, worked out apart.
    if (w() == 640) {
        EXPECT_TRUE(seg(0).x1 == 330 && seg(0).y1 == 256 && calls[0].step == 3);
    }
}

TEST_P(Q42Burst, TheGenerationsAppearEveryTwoStepsAndTheFigureEndsAtTwentyEight)
{
    trigger(11); // generations 0..11 all present
    for (int timer = 1; timer <= 28; ++timer) {
        draw_recorder rec(false);
        step_and_render(0);
        ASSERT_EQ(row().figures.branch_timer, timer);
        // Each generation is solid for two timer values, so 4 and 5 both give 2; it then turns
        // dotted with step 2 for two values and step 3 for two more.
        const int g = timer / 2;
        size_t solid = 0, dotted2 = 0, dotted3 = 0;
        for (const draw_call &c : rec.calls()) {
            solid += c.kind == draw_call::line_aa;
            dotted2 += c.kind == draw_call::line_aa_dotted && c.step == 2;
            dotted3 += c.kind == draw_call::line_aa_dotted && c.step == 3;
        }
        const int per_depth[12] = {1, 2, 2, 4, 7, 10, 14, 25, 40, 63, 97, 144};
        // Generations outside the table count as none. At timer 26, g is 13 and only generation 11
        // is left, with step 3; at 28 nothing is left and the entry goes off.
        auto of = [&](int d) { return d >= 0 && d < 12 ? static_cast<size_t>(per_depth[d]) : 0u; };
        EXPECT_EQ(solid, of(g)) << timer;
        EXPECT_EQ(dotted2, of(g - 1)) << timer;
        EXPECT_EQ(dotted3, of(g - 2)) << timer;
        EXPECT_EQ(entry(10).on, timer < 28 ? 1 : 0) << timer;
    }
    draw_recorder rec(false);
    step_and_render(0);
    EXPECT_TRUE(rec.calls().empty());
    EXPECT_EQ(row().figures.branch_timer, 28) << "an entry that is off is not visited";
}

TEST_P(Q42Burst, SwitchedOnBeforeAnyTreeItDrawsNothingAndStillEnds)
{
    entry(10).on = 1;
    // The timer runs without a tree: 20 + 4 leaves the entry on at 24, and 4 more reach 28, which
    // switches it off.
    row().figures.branch_timer = 20;
    draw_recorder rec(false);
    step_and_render(3); // 4 steps
    EXPECT_EQ(row().figures.branch_timer, 24);
    EXPECT_EQ(entry(10).on, 1);
    step_and_render(3);
    EXPECT_EQ(entry(10).on, 0);
    EXPECT_TRUE(rec.calls().empty());
}

TEST_P(Q42Burst, AGrowthOnOneDeckLeavesTheTreeAnotherDeckDraws)
{
    // The third argument picks the row: this deck's tree lies in q42_rows[3], which the last check
    // reads.
    source_deck other(env, q42_proc, 3);
    other.reset();
    trigger(11);
    auto draws = [&] {
        draw_recorder rec(false);
        deck.render();
        return rec.calls();
    };
    // No time step has been set, so the extra render leaves the timer at 0 and repeats the root
    // and its disc.
    const std::vector<draw_call> before = draws();
    ASSERT_EQ(before.size(), 2u);
    // The other deck grows its own tree in between, from another seed.
    other.key_down('K');
    sys_srand(2024);
    other.render();
    EXPECT_EQ(other.instance_as<q42_state>().branch_count, 285);
    deck.time_step(3); // timer 4: generation 2 solid, the root and generation 1 dotted
    const std::vector<draw_call> after = draws();
    ASSERT_EQ(after.size(), 1u + 2u + 2u * 2u);
    EXPECT_TRUE(after[0].x0 == before[0].x0 && after[0].y0 == before[0].y0 && after[0].x1 == before[0].x1 &&
                after[0].y1 == before[0].y1);
    EXPECT_EQ(inst().branch_count, 409);
    if (w() == 640) {
        EXPECT_TRUE(after[0].x1 == 330 && after[0].y1 == 256);
        EXPECT_TRUE(q42_rows[3].figures.branch_segments[0].x1 == 305);
    }
}

Q42_AT_BOTH_SIZES(Q42Burst);

} // namespace
