// Channels 6, 9 and 13: the rising bubbles, the bead chains and the corner marks.
#include "sources/q42/q42_figures.h"
#include "tests/sources/q42/q42_support.h"
#include "tests/support/draw_recorder.h"

#include "platform/platform.h"

namespace {

// Records the draw calls of single renders and compares them with positions worked out from the
// frame size, for figures launched by the keys G, J and N. The bubbles, beads and marks themselves
// live in the deck's instance, while the row holds bead_next_slot, mark_next and mark_last_corner,
// which tell where the next bead or mark goes. A test presses a key, renders, then steps; the step
// count stays set, so a later plain render moves the figures again. Random launches are followed
// with q42_lcg, started from the same seed as the real generator.
const uint8_t pink[3] = {255, 0, 132};

// Taking the colour as a reference to an array of three lets a call pass either pink or a braced
// list, and rejects an array of another size. Full opacity is checked too.
void expect_colour(const draw_call &c, const uint8_t (&rgb)[3])
{
    EXPECT_EQ(c.rgb[0], rgb[0]);
    EXPECT_EQ(c.rgb[1], rgb[1]);
    EXPECT_EQ(c.rgb[2], rgb[2]);
    EXPECT_EQ(c.alpha, 255);
}

// ---- Bubbles --------------------------------------------------------------------------

class Q42Bubbles : public Q42Sized {};

TEST_P(Q42Bubbles, ABubbleRisesToItsLastHeightAndIsGone)
{
    // rd, iw, launch height y0 and rise u: h / 120, w / 64, h - h / 48, h / 60.
    const int32_t rd = h() / 120, iw = w() / 64, y0 = h() - h() / 48, u = h() / 60;
    sys_srand(7);
    q42_lcg lcg{7};
    deck.key_down('G');
    // The launch draws two numbers before the one that sets x.
    lcg.next();
    lcg.next();
    const int32_t x = iw + lcg.next() % (w() - 2 * iw);
    draw_recorder rec(false);
    deck.render();
    ASSERT_EQ(rec.calls().size(), 1u);
    EXPECT_EQ(rec.calls()[0].x0, x);
    EXPECT_EQ(rec.calls()[0].y0, y0);
    EXPECT_EQ(rec.calls()[0].r, rd);
    expect_colour(rec.calls()[0], pink);
    for (int k = 1; k <= 58; ++k) {
        rec.clear();
        step_and_render(0);
        ASSERT_EQ(rec.calls().size(), 1u) << k;
        EXPECT_EQ(rec.calls()[0].y0, y0 - k * u) << k;
    }
    EXPECT_EQ(inst().bubble_y[0], h() == 480 ? 6 : 9); // 470 - 58 x 8; 705 - 58 x 12
    rec.clear();
    step_and_render(0);
    EXPECT_TRUE(rec.calls().empty());
}

TEST_P(Q42Bubbles, TwoBubblesTwoStepsApartAreLinkedBottomToTop)
{
    const int32_t rd = h() / 120, y0 = h() - h() / 48, u = h() / 60;
    press_and_render('G');
    step_and_render(1);
    deck.key_down('G');
    draw_recorder rec(false);
    deck.render(); // steps stay 2: the new one rises 2u at once, the first 4u in all
    const std::vector<draw_call> discs = rec.of(draw_call::disc_aa);
    ASSERT_EQ(discs.size(), 2u);
    EXPECT_EQ(discs[0].y0, y0 - 4 * u);
    EXPECT_EQ(discs[1].y0, y0 - 2 * u);
    const std::vector<draw_call> links = rec.of(draw_call::line_aa_dotted);
    ASSERT_EQ(links.size(), 1u);
    EXPECT_EQ(links[0].x0, discs[0].x0);
    // Links run from rim to rim: at 480 lines the upper disc is at 438 and the lower at 454, with
    // radius 4, so the link goes from 442 to 450.
    EXPECT_EQ(links[0].y0, y0 - 4 * u + rd);
    EXPECT_EQ(links[0].x1, discs[1].x0);
    EXPECT_EQ(links[0].y1, y0 - 2 * u - rd);
    EXPECT_EQ(links[0].step, 2);
    EXPECT_EQ(links[0].skip_first, 0);
    expect_colour(links[0], pink);
}

TEST_P(Q42Bubbles, LaunchesStayBetweenTheMarginsAndTheRingWraps)
{
    const int32_t iw = w() / 64;
    // More launches than the 64 slots, so each slot holds a launched x when the loop below tests
    // them, and the first six have been overwritten.
    for (int k = 0; k < 70; ++k)
        press_and_render('G');
    EXPECT_EQ(inst().bubble_next, 70 % 64);
    for (int32_t x : inst().bubble_x)
        EXPECT_TRUE(x >= iw && x <= w() - iw - 1) << x;
}

Q42_AT_BOTH_SIZES(Q42Bubbles);

// ---- Beads --------------------------------------------------------------------------------

class Q42Beads : public Q42Sized {};

TEST_P(Q42Beads, TheFirstBeadSitsLeftOfTheCentreWithItsMirror)
{
    // The mirror of x is w - 1 - x, so at width 640 the bead at 288 has its twin at 351.
    const int32_t g = h() / 120, x = w() / 2 - 32, y = h() / 30;
    draw_recorder rec(false);
    press_and_render('J');
    const std::vector<draw_call> calls = rec.calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].kind, draw_call::disc_aa);
    EXPECT_EQ(calls[0].x0, x);
    EXPECT_EQ(calls[0].y0, y);
    EXPECT_EQ(calls[0].r, g);
    EXPECT_EQ(calls[1].x0, w() - 1 - x);
    EXPECT_EQ(calls[1].y0, y);
    expect_colour(calls[1], pink);
}

TEST_P(Q42Beads, FifteenBeadsFillAChainRowByRowLinkedAndMirrored)
{
    for (int k = 0; k < 15; ++k)
        press_and_render('J');
    const int32_t g = h() / 120, x = w() / 2 - 32;
    draw_recorder rec(false);
    deck.render();
    const std::vector<draw_call> discs = rec.of(draw_call::disc_aa);
    const std::vector<draw_call> links = rec.of(draw_call::line_aa_dotted);
    ASSERT_EQ(discs.size(), 30u);
    ASSERT_EQ(links.size(), 28u);
    for (int r = 0; r < 15; ++r) {
        // Row r lies at h / 30 + r * ((h + 16) / 15) in integers: 16 + 33r at 480 and 24 + 49r at
        // 720.
        const int32_t y = h() == 720 ? 24 + 49 * r : 16 + 33 * r;
        EXPECT_EQ(discs[2 * r].y0, y) << r;
        EXPECT_EQ(discs[2 * r + 1].x0, w() - 1 - x) << r;
        if (r == 0)
            continue;
        const int32_t py = h() == 720 ? 24 + 49 * (r - 1) : 16 + 33 * (r - 1);
        const draw_call &a = links[2 * (r - 1)], &b = links[2 * (r - 1) + 1];
        EXPECT_TRUE(a.x0 == x && a.y0 == py + g && a.x1 == x && a.y1 == y - g) << r;
        EXPECT_TRUE(b.x0 == w() - 1 - x && b.y0 == py + g && b.x1 == w() - 1 - x && b.y1 == y - g) << r;
        EXPECT_EQ(a.step, 2);
        EXPECT_EQ(a.skip_first, 0);
    }
    EXPECT_EQ(row().figures.bead_next_slot, 15);
}

TEST_P(Q42Beads, BeadsDriftByWidthTimesSpeedOver640AndDieLeftOfTheFrame)
{
    sys_srand(321);
    q42_lcg lcg{321};
    press_and_render('J');
    lcg.next();
    lcg.next();
    // The drop's third number sets the speed, 1 to 5.
    const int32_t speed = lcg.next() % 5 + 1;
    EXPECT_EQ(inst().fig_j_beads[0].speed, speed);
    step_and_render(0);
    EXPECT_EQ(inst().fig_j_beads[0].x, w() / 2 - 32 - w() / 640 * speed); // 1 or 2 pixels a unit of speed
    // A bead at x 0 is still drawn, and its next move kills it.
    inst().fig_j_beads[0].x = 0;
    // steps keeps its value from the step above, so it is set to 0 here to draw the bead where it
    // stands, and to 1 below to move it.
    inst().steps = 0;
    draw_recorder rec(false);
    deck.render();
    EXPECT_EQ(rec.of(draw_call::disc_aa).size(), 2u);
    rec.clear();
    inst().steps = 1;
    deck.render();
    EXPECT_TRUE(rec.of(draw_call::disc_aa).empty());
    EXPECT_LT(inst().fig_j_beads[0].x, 0);
}

TEST_P(Q42Beads, TheSlotSequenceGoesOnAcrossResetsAndDeadBeadsAreSkipped)
{
    for (int k = 0; k < 3; ++k)
        press_and_render('J');
    // A reset clears the instance's beads but not bead_next_slot in the row, so after three beads
    // the next goes to slot 3, and slot 0 reads as dead with x -1.
    deck.reset();
    press_and_render('J');
    EXPECT_EQ(inst().fig_j_beads[3].y, h() / 30 + 3 * ((h() + 16) / 15));
    EXPECT_EQ(inst().fig_j_beads[0].x, -1);
    for (int k = 0; k < 2; ++k)
        press_and_render('J'); // rows 4 and 5
    // A negative x marks a dead bead; killing the middle of three leaves rows 3 and 5 as
    // neighbours for the link.
    inst().fig_j_beads[4].x = -1;
    draw_recorder rec(false);
    deck.render();
    const std::vector<draw_call> links = rec.of(draw_call::line_aa_dotted);
    ASSERT_EQ(links.size(), 2u); // row 3 to row 5 across the gap, and its mirror
    EXPECT_EQ(links[0].y0, inst().fig_j_beads[3].y + h() / 120);
    EXPECT_EQ(links[0].y1, inst().fig_j_beads[5].y - h() / 120);
}

Q42_AT_BOTH_SIZES(Q42Beads);

TEST(Q42BeadsNarrow, BelowWidth640SlowBeadsStandStill)
{
    // Width 320: W x speed / 640 is 0 for speed 1, 1 for speeds 2 and 3, 2 for 4 and 5.
    source_env env(320, 240);
    q42_state st{};
    st.centre_x = 160;
    static q42_row_data row{};
    for (int s = 1; s <= 5; ++s)
        st.fig_j_beads[s - 1] = {100, 10, s};
    // A zeroed bead has x 0 and would count as alive, so the other slots are set to -1.
    for (int k = 5; k < 240; ++k)
        st.fig_j_beads[k].x = -1;
    std::vector<uint32_t> frame(320 * 241);
    draw_recorder rec(false);
    // Three steps: speed 2 gives 320 * 2 / 640 = 1 pixel a step and ends at 97, speed 4 gives 2
    // and ends at 94, and speed 1 truncates to 0.
    q42_bead_chains(st, row, frame.data(), 0, 3, 0, 0);
    const int32_t want[5] = {100, 97, 97, 94, 94};
    for (int s = 0; s < 5; ++s)
        EXPECT_EQ(st.fig_j_beads[s].x, want[s]) << s + 1;
}

// ---- Corner marks -------------------------------------------------------------------------

class Q42Corners : public Q42Sized {
protected:
    // The corner code of a mark from its position.
    int32_t code_of(const corner_mark &m) { return (m.x >= w() / 2 ? 1 : 0) + (m.y >= h() / 2 ? 2 : 0); }
};

TEST_P(Q42Corners, MarksLandInTheBoxesNeverTwiceInOneCorner)
{
    const int32_t bw = w() / 8, bh = h() / 8, iw = w() / 64, ih = h() / 48;
    int32_t last = 0; // the first mark never lands top-left
    for (int k = 0; k < 40; ++k) {
        // Read before the press, because the drop moves mark_next on.
        const int32_t slot = row().figures.mark_next;
        press_and_render('N');
        const corner_mark &m = inst().corner_marks[slot];
        EXPECT_NE(code_of(m), last) << k;
        last = code_of(m);
        EXPECT_EQ(row().figures.mark_last_corner, last);
        // At width 640 the left box covers 10 to 89 and the right one 550 to 629.
        EXPECT_TRUE((m.x >= iw && m.x <= iw + bw - 1) || (m.x >= w() - bw - iw && m.x <= w() - iw - 1)) << m.x;
        EXPECT_TRUE((m.y >= ih && m.y <= ih + bh - 1) || (m.y >= h() - bh - ih && m.y <= h() - ih - 1)) << m.y;
    }
}

TEST_P(Q42Corners, TheCrossHairsOpenThenJumpOutAndCloseIn)
{
    const int32_t life = h() / 15, half = life / 2;
    deck.key_down('N');
    draw_recorder rec(false);
    step_and_render(0); // dropped and aged in one render: first drawn at age 1
    const corner_mark &m = inst().corner_marks[0];
    for (int32_t age = 1; age < life; ++age) {
        const std::vector<draw_call> dotted = rec.of(draw_call::line_aa_dotted);
        ASSERT_EQ(dotted.size(), 4u) << age;
        const int32_t d = age < half ? age : life + half - age; // 0..15, then 32 down to 17 at 480
        EXPECT_TRUE(dotted[0].x0 == m.x - d && dotted[0].y0 == 0 && dotted[0].x1 == m.x - d &&
                    dotted[0].y1 == h() - 1)
            << age;
        EXPECT_EQ(dotted[1].x0, m.x + d) << age;
        EXPECT_TRUE(dotted[2].x0 == 0 && dotted[2].y0 == m.y - d && dotted[2].x1 == w() - 1) << age;
        EXPECT_EQ(dotted[3].y1, m.y + d) << age;
        EXPECT_EQ(dotted[0].step, 2);
        expect_colour(dotted[0], {255, 255, 0});
        const std::vector<draw_call> discs = rec.of(draw_call::disc_aa);
        ASSERT_EQ(discs.size(), 1u);
        EXPECT_EQ(discs[0].r, h() / 60);
        rec.clear();
        step_and_render(0);
    }
    // The loop's last step brings the age to life, and from then on the mark is not drawn.
    EXPECT_EQ(m.age, life);
    EXPECT_TRUE(rec.calls().empty());
}

TEST_P(Q42Corners, TheSeventeenthDropTakesTheFirstRecordAndTheMarksAreJoined)
{
    std::vector<corner_mark> dropped;
    for (int k = 0; k < 17; ++k) {
        const int32_t slot = row().figures.mark_next;
        press_and_render('N'); // steps 0: nothing ages
        dropped.push_back(inst().corner_marks[slot]);
    }
    // There are 16 records, so the seventeenth drop wraps to slot 0 and leaves mark_next at 1.
    EXPECT_EQ(row().figures.mark_next, 1);
    const corner_mark &first = inst().corner_marks[0];
    EXPECT_TRUE(first.x == dropped[16].x && first.y == dropped[16].y);
    draw_recorder rec(false);
    deck.render();
    const std::vector<draw_call> discs = rec.of(draw_call::disc_aa);
    const std::vector<draw_call> joins = rec.of(draw_call::line_aa);
    ASSERT_EQ(discs.size(), 16u);
    ASSERT_EQ(joins.size(), 15u);
    // Oldest first: the second drop, ..., the seventeenth.
    for (int k = 0; k < 16; ++k)
        EXPECT_TRUE(discs[k].x0 == dropped[k + 1].x && discs[k].y0 == dropped[k + 1].y) << k;
    for (int k = 0; k < 15; ++k) {
        EXPECT_TRUE(joins[k].x0 == dropped[k + 1].x && joins[k].x1 == dropped[k + 2].x) << k;
        expect_colour(joins[k], {255, 255, 255});
    }
}

Q42_AT_BOTH_SIZES(Q42Corners);

} // namespace
