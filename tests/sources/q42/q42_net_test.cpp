// Channel 12: the mirror net.
#include "sources/q42/q42_figures.h"
#include "tests/sources/q42/q42_support.h"
#include "tests/support/draw_recorder.h"

#include "platform/platform.h"

namespace {

// Checks the mirror net on channel 12: sixteen random points in a cube, joined to each other and
// to their mirror images while the whole shrinks to the centre. The helper trigger() presses M
// first and only then sets param2 and the seed, because the key clears param2 and takes two draws
// itself; it ends with a render, so a test must set its time step beforehand. The recorded lines
// are then sorted by kind and compared with a parallel generator and with hand-worked positions.
// The last test runs outside the fixture, since it needs frame sizes and score values of its own.
class Q42Net : public Q42Sized {
protected:
    void trigger(uint32_t seed, int32_t param2)
    {
        deck.key_down('M');
        entry(12).param2 = param2;
        sys_srand(seed);
        deck.render();
    }
    int32_t shrink() { return row().figures.net_shrink; }
};

struct net_lines {
    size_t white = 0, dotted = 0;
};

// Tallies the solid and dotted lines and checks their colours on the way. A call of another kind
// is not counted, so tests that need the exact number also look at the size of the list.
net_lines count(const std::vector<draw_call> &calls)
{
    net_lines n;
    for (const draw_call &c : calls) {
        if (c.kind == draw_call::line_aa) {
            ++n.white;
            EXPECT_TRUE(c.rgb[0] == 255 && c.rgb[1] == 255 && c.rgb[2] == 255);
        } else if (c.kind == draw_call::line_aa_dotted) {
            ++n.dotted;
            EXPECT_TRUE(c.rgb[0] == 255 && c.rgb[1] == 192 && c.rgb[2] == 0 && c.step == 2);
        }
        EXPECT_TRUE(c.alpha == 255 && c.skip_first == 0);
    }
    return n;
}

TEST_P(Q42Net, ATriggerScattersThePointsInTheCube)
{
    // Side ((4 param2 + 1) h) / 480: 7 for param2 1 at 720, 21 for param2 5 at 480.
    const int32_t param2 = h() == 720 ? 1 : 5, side = h() == 720 ? 7 : 21;
    deck.time_step(0); // one step in the trigger's render
    draw_recorder rec(false);
    trigger(5, param2);
    // The render takes its draws in the order x, y, z, point after point, so this generator has to
    // be read in the same order.
    q42_lcg lcg{5};
    for (int j = 0; j < 16; ++j) {
        const fig_m_item &p = inst().fig_m_items[j];
        EXPECT_EQ(p.x, lcg.next() % side) << j;
        EXPECT_EQ(p.y, lcg.next() % side) << j;
        EXPECT_EQ(p.z, lcg.next() % side) << j;
        EXPECT_DOUBLE_EQ(p.angle, (j + 1) * 0.005) << j;
    }
    // A trigger sets the shrink to 64 and the single step of this render takes off 2.
    EXPECT_EQ(shrink(), 62);
    // Worked out apart: P(0) and its mirror at scale 62/64; the first line from the centre.
    const std::vector<draw_call> calls = rec.calls();
    // Each array holds a point's x and y, then its mirror's x and y. The two are cut to whole
    // pixels separately, so they add up to one less than the frame size: 331 + 308 = 639.
    const int32_t p0[4] = {h() == 720 ? 644 : 331, h() == 720 ? 359 : 246, h() == 720 ? 635 : 308,
                           h() == 720 ? 360 : 233};
    EXPECT_TRUE(calls[0].x0 == w() / 2 && calls[0].y0 == h() / 2 && calls[0].x1 == p0[0] && calls[0].y1 == p0[1]);
    // Pass 0: P(0)-P(4) white, M(0)-P(4) dotted, M(0)-M(4) white, P(0)-M(4) dotted, corner (4, 4).
    const int32_t p4[4] = {h() == 720 ? 641 : 328, h() == 720 ? 363 : 243, h() == 720 ? 638 : 311,
                           h() == 720 ? 356 : 236};
    EXPECT_TRUE(calls[1].x0 == p0[0] && calls[1].y0 == p0[1] && calls[1].x1 == p4[0] && calls[1].y1 == p4[1]);
    EXPECT_TRUE(calls[2].x0 == p0[2] && calls[2].y0 == p0[3] && calls[2].x1 == p4[0] && calls[2].y1 == p4[1]);
    EXPECT_TRUE(calls[3].x0 == p0[2] && calls[3].y0 == p0[3] && calls[3].x1 == p4[2] && calls[3].y1 == p4[3]);
    EXPECT_TRUE(calls[4].x0 == p0[0] && calls[4].y0 == p0[1] && calls[4].x1 == p4[2] && calls[4].y1 == p4[3]);
    // The corner lines start 2 x shrink inside the frame, here 2 x 62 = 124, and lead to the
    // point.
    EXPECT_TRUE(calls[5].x0 == 124 && calls[5].y0 == 124 && calls[5].x1 == p0[0] && calls[5].y1 == p0[1]);
    const net_lines n = count(calls);
    // One line from the centre, then two white and two dotted lines for each of 27 pairs. The four
    // corner lines are dotted as well.
    EXPECT_EQ(n.white, 1u + 27u * 2u);
    EXPECT_EQ(n.dotted, 27u * 2u + 4u);
}

TEST_P(Q42Net, ItShrinksOverThirtyTwoStepsWithEdgeLinesFromBelow32)
{
    deck.time_step(0);
    for (int render = 1; render <= 32; ++render) {
        draw_recorder rec(false);
        if (render == 1)
            trigger(9, 0);
        else
            deck.render();
        EXPECT_EQ(shrink(), 64 - 2 * render);
        const net_lines n = count(rec.calls());
        // After render 16 the shrink is exactly 32 and there are no edge lines yet. Render 17
        // brings it to 30 and adds four.
        EXPECT_EQ(n.dotted, 58u + (render >= 17 ? 4u : 0u)) << render;
        // The shrink reaches 0 in render 32, which still draws its lines but switches the channel
        // off.
        EXPECT_EQ(entry(12).on, render < 32 ? 1 : 0) << render;
        if (render == 17) {
            // The edge lines run from the edges, 2 x shrink in, to the centre.
            const std::vector<draw_call> calls = rec.calls();
            const draw_call &top = calls[calls.size() - 4], &right = calls.back();
            EXPECT_TRUE(top.x0 == w() / 2 && top.y0 == 60 && top.x1 == w() / 2 && top.y1 == h() / 2);
            // The right edge is the last pixel column, so the start is w - 1 - 2 x 30 = w - 61.
            EXPECT_TRUE(right.x0 == w() - 61 && right.y0 == h() / 2);
        }
    }
}

TEST_P(Q42Net, WithoutATriggerTheNetCollapsesToTheCentreAndEnds)
{
    // Switched on by hand, the net finds a shrink of 0, so the scale is 0 and the figure ends in
    // its first render.
    entry(12).on = 1;
    draw_recorder rec(false);
    deck.render();
    const std::vector<draw_call> calls = rec.calls();
    ASSERT_EQ(calls.size(), 1u + 27u * 4u + 4u + 4u);
    // The corner lines from the frame's corners, the edge lines from its edges.
    EXPECT_TRUE(calls[5].x0 == 0 && calls[5].y0 == 0);
    const draw_call &last = calls.back();
    EXPECT_TRUE(last.x0 == w() - 1 && last.y0 == h() / 2 && last.x1 == w() / 2 && last.y1 == h() / 2);
    EXPECT_EQ(entry(12).on, 0);
}

Q42_AT_BOTH_SIZES(Q42Net);

// Sizes and score values that make the cube's side 0 or negative.
struct net_side_case {
    int32_t width, height, param2;
    int32_t side; // |side| bounds the positions; 0 puts every point at the cube's corner
};

TEST(Q42NetSide, ASideOfZeroOrBelowNeverDividesByZero)
{
    // The side is ((4 param2 + 1) x height) / 480 in whole numbers, so 240 / 480 and -300 / 480
    // both become 0, while param2 -2 at height 480 gives -7.
    const net_side_case cases[] = {
        {320, 240, 0, 0},   // a letter key below height 480
        {64, 48, 0, 0},     //
        {640, 100, -1, 0},  // (-3 x 100) / 480
        {640, 480, -1, -3}, // a negative side: remainders in 0..2
        {640, 480, -2, -7},
    };
    for (const net_side_case &c : cases) {
        source_env env(c.width, c.height);
        source_data_tree tree;
        // The record fires at time 0 and brings param2 with it, which allows negative values that
        // a letter key, always setting 0, cannot give.
        tree.put("demos\\q42\\inst.dat", q42_score_bytes_of({{0, 12, 1, 1, 0, c.param2}}));
        source_deck deck(env, q42_proc, 0);
        ASSERT_TRUE(deck.load("q42"));
        deck.reset();
        sys_srand(3);
        draw_recorder rec(false);
        deck.render();
        q42_lcg lcg{3};
        for (const fig_m_item &p : deck.instance_as<q42_state>().fig_m_items) {
            for (double coord : {p.x, p.y, p.z}) {
                // A number is drawn for every coordinate even when the side is 0, which keeps the
                // random sequence the same for all sides.
                const int r = lcg.next();
                // In C++ the remainder takes the sign of the dividend, so a draw of 5 with side -3
                // gives 2.
                EXPECT_EQ(coord, c.side == 0 ? 0 : r % c.side) << c.width << "x" << c.height << " " << c.param2;
            }
        }
        EXPECT_EQ(sys_rand_state(), lcg.state) << "48 draws";
        // No time step has followed the reset, so the step count is 0 and the trigger's 64 is not
        // reduced.
        EXPECT_EQ(q42_rows[0].figures.net_shrink, 64);
    }
}

} // namespace
