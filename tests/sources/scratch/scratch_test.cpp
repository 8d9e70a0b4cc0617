// The scratch source: its answer, its spawns, the time step with its respawns and its
// wrap, the render's strands and fringes, and its panel.
#include "platform/platform.h"
#include "sources/module_procs.h"
#include "sources/scratch/scratch.h"
#include "tests/support/draw_recorder.h"
#include "tests/support/source_harness.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

class Scratch : public ::testing::Test {
protected:
    // env has to stay above deck: members are constructed in the order they are declared, and deck
    // takes env in its constructor.
    source_env env{640, 480};
    source_deck deck{env, scratch_proc, 2};

    void SetUp() override { ASSERT_TRUE(deck.load("scratch")); }
    // This is a reference into the deck's own state, so what a test writes here is what the next
    // render draws.
    scratch_state &instance() { return deck.instance_as<scratch_state>(); }
};

TEST_F(Scratch, AnswersEveryMessageAndIgnoresStateLines)
{
    for (uint32_t code : {0u, 1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u, 9u, 10u, 12u, 13u, 0x301u}) {
        const module_msg answer = deck.send(code);
        EXPECT_EQ(answer.state, &scratch_working) << code;
        EXPECT_EQ(answer.state_size, 3840) << code;
    }
    // The reset gives a known state after all those messages. The lines that follow look like
    // fields of the state, yet not one byte of it may change.
    deck.reset();
    const std::vector<uint8_t> before = deck.instance();
    deck.read_lines({"life,3", "alpha,9", "x,1"});
    EXPECT_EQ(deck.instance(), before);
    EXPECT_TRUE(deck.write_state().empty());
}

TEST(ScratchSpawn, ScratchIsASmoothedRandomWalk)
{
    // From seed 1234 at 640 x 480 (worked out in Python with the generator's rule): start
    // (228, 213), spread 121, raw points (228, 213), (234, 277), (237, 401), (288, 326),
    // (251, 338), (261, 342), (215, 363), then life 398 and alpha 220.
    scratch_polyline p;
    // The 0x55 bytes would show up in a field that the spawn leaves unset.
    std::memset(static_cast<void *>(&p), 0x55, sizeof p);
    sys_srand(1234);
    scratch_new_polyline(p, 640, 480);
    // The seven raw points become eleven. The first two are kept; after that, midpoints alternate
    // with raw points: (235.5, 339) lies halfway between (234, 277) and (237, 401). The last raw
    // point only serves to form the final midpoint.
    const scratch_point q[11] = {{228, 213}, {234, 277}, {235.5f, 339}, {237, 401}, {262.5f, 363.5f}, {288, 326},
                                 {269.5f, 332}, {251, 338}, {256, 340}, {261, 342}, {238, 352.5f}};
    for (int k = 0; k < 11; ++k) {
        EXPECT_EQ(p.points[k].x, q[k].x) << k;
        EXPECT_EQ(p.points[k].y, q[k].y) << k;
    }
    // Each segment uses three points and shares its end with the next, so eleven points make five
    // segments.
    EXPECT_EQ(p.segment_count, 5.0f);
    EXPECT_EQ(p.phase, 0.0f);
    EXPECT_EQ(p.life, 398);
    EXPECT_EQ(p.alpha, 220);
}

TEST(ScratchSpawn, LinesTakeTheirDriftAndPlace)
{
    // From seed 99 at width 640 (worked out in Python): the second line takes the extra
    // draw, -0.0322265625 - 0.125 + 36/512.
    sys_srand(99);
    scratch_line l[3];
    for (scratch_line &x : l)
        scratch_new_line(x, 640);
    const scratch_line expect[3] = {{479, 0.0400390625f, 142, 409}, {297, -0.1162109375f, 74, 377},
                                    {95, 0.0126953125f, 72, 305}};
    // The speeds are whole multiples of 1/1024 (0.0400390625 is 41/1024), which a float holds
    // exactly, so comparing for equality is sound.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(l[i].x, expect[i].x) << i;
        EXPECT_EQ(l[i].speed, expect[i].speed) << i;
        EXPECT_EQ(l[i].alpha, expect[i].alpha) << i;
        EXPECT_EQ(l[i].life, expect[i].life) << i;
    }
}

TEST(ScratchSpawn, ZeroRenderSizeSpawnsAtTheOrigin)
{
    scratch_state st;
    // Without a width or height there is no range to draw a place from; x falls back to 0 and the
    // scratch still gets its full segments.
    scratch_generate(st, 0, 0);
    for (const scratch_line &l : st.line)
        EXPECT_EQ(l.x, 0.0f);
    EXPECT_EQ(st.polyline[0].segment_count, 5.0f);
}

TEST(ScratchTick, AgesMovesAndRespawns)
{
    scratch_state st;
    sys_srand(7);
    scratch_generate(st, 640, 480);

    // A time step of 0 must leave every byte alone, phases and lives included.
    scratch_state same = st;
    scratch_tick(same, 0, 640, 480);
    EXPECT_EQ(std::memcmp(&same, &st, sizeof st), 0);

    // Lives of 1000 outlast the 16 time units used below, so only the scratch given a life of 10
    // can run out.
    for (scratch_polyline &p : st.polyline)
        p.life = 1000;
    for (scratch_line &l : st.line)
        l.life = 1000;
    st.polyline[3].life = 10;
    st.line[4] = {5.0f, -0.0625f, 40, 1000};
    st.line[5] = {-3.0f, -0.1875f, 40, 1000}; // already out of the frame
    scratch_tick(st, 10, 640, 480);
    EXPECT_EQ(st.polyline[3].life, 0); // life 0 survives
    const scratch_point kept = st.polyline[3].points[4];
    // This takes the life from 0 to -6, and only below 0 does the scratch respawn.
    scratch_tick(st, 6, 640, 480);
    EXPECT_EQ(st.line[4].x, 4.0f); // 5 - 16 x 0.0625
    EXPECT_EQ(st.line[5].x, -6.0f); // keeps drifting
    // 1000 - 16: leaving the frame does not respawn a line, only its life does.
    EXPECT_EQ(st.line[5].life, 984);
    EXPECT_EQ(st.polyline[2].life, 984);
    EXPECT_GE(st.polyline[3].life, 50); // respawned
    EXPECT_NE(std::memcmp(&st.polyline[3].points[4], &kept, sizeof kept), 0);
}

TEST(ScratchTick, ScratchWithoutSegmentsNeitherWrapsNorDraws)
{
    // A zero segment count would make the phase wrap loop for ever; such a scratch keeps its
    // phase and is not drawn, and a phase far past its end comes back in one step.
    scratch_state st;
    sys_srand(7);
    scratch_generate(st, 640, 480);
    for (scratch_polyline &p : st.polyline)
        p.life = 1000;
    st.polyline[0].segment_count = 0.0f;
    st.polyline[0].phase = 3.0f;
    // Repeated subtraction could not bring this back: floats near 1e9 lie 64 apart, so taking away
    // 5 gives the same number again.
    st.polyline[1].phase = 1.0e9f;
    scratch_tick(st, 200, 640, 480);
    EXPECT_EQ(st.polyline[0].phase, 3.0f);
    EXPECT_GE(st.polyline[1].phase, 0.0f);
    EXPECT_LE(st.polyline[1].phase, 5.0f);

    source_env env(640, 480);
    // One row more than the picture's 480, because the vertical lines are drawn down to y = 480.
    std::vector<uint32_t> frame(640 * 481);
    for (int i = 2; i < scratch_polylines; ++i)
        st.polyline[i].segment_count = 0.0f;
    st.polyline[1].segment_count = 1.0e9f; // never more than five segments
    draw_recorder rec(false);
    scratch_render(st, frame.data());
    // Only scratch 1 draws: 5 segments in steps of 0.05 give 100 points, hence 99 joints of 4
    // strands. Each line adds 5 columns.
    EXPECT_EQ(rec.of(draw_call::line_aa).size(), 99u * 4 + scratch_lines * 5);
}

TEST_F(Scratch, RenderDrawsStrandsAndFringes)
{
    deck.reset();
    scratch_state &st = instance();
    for (scratch_polyline &p : st.polyline)
        p.segment_count = 0.0f;
    scratch_polyline &p = st.polyline[5];
    p.segment_count = 5.0f;
    p.alpha = 32;
    // Evenly spaced points on one straight line make the curve that same line, from (100, 50) to
    // (200, 100), so its joints can be worked out by hand.
    for (int k = 0; k < 11; ++k)
        p.points[k] = {100.0f + 10.0f * k, 50.0f + 5.0f * k};
    for (scratch_line &l : st.line)
        l = {300.5f, 0.0f, 32, 100};
    draw_recorder rec;
    deck.render();
    const std::vector<draw_call> lines = rec.of(draw_call::line_aa);
    ASSERT_EQ(lines.size(), 99u * 4 + 12 * 5); // s = 0, 0.05, ... 4.95: 100 points
    // The first joint: from (100, 50) to s = 0.05 of the segment (100, 50)-(110, 55)-(120, 60),
    // the straight line's (101, 50.5).
    const int strand_x[4] = {99, 100, 101, 102}, strand_alpha[4] = {16, 32, 16, 8};
    // The strands lie at -1, 0, 1 and 2 pixels from the curve with a half, all, a half and a
    // quarter of the alpha 32. The end (101, 50.5) is truncated to (101, 50).
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(lines[i].x0, strand_x[i]) << i;
        EXPECT_EQ(lines[i].y0, 50) << i;
        EXPECT_EQ(lines[i].x1, strand_x[i] + 1) << i;
        EXPECT_EQ(lines[i].y1, 50) << i;
        EXPECT_EQ(lines[i].alpha, strand_alpha[i]) << i;
        EXPECT_EQ(lines[i].skip_first, 1) << i;
    }
    const int column_x[5] = {298, 299, 300, 301, 302}, column_alpha[5] = {4, 8, 32, 16, 8};
    for (int i = 0; i < 5; ++i) {
        // The columns come after all the strands, so the first one has index 396. x 300.5 is
        // truncated to 300, and the fringes around it take 1/8, 1/4, 1/2 and 1/4 of the alpha.
        const draw_call &c = lines[99 * 4 + i];
        EXPECT_EQ(c.x0, column_x[i]) << i;
        EXPECT_EQ(c.x1, column_x[i]) << i;
        EXPECT_EQ(c.y0, 0) << i;
        EXPECT_EQ(c.y1, 480) << i;
        EXPECT_EQ(c.alpha, column_alpha[i]) << i;
        EXPECT_EQ(c.skip_first, 0) << i;
    }
    // (300, 10) lies on the full-strength column; (500, 400) is far from both the columns and the
    // curve, so it stays black.
    EXPECT_NE(deck.pixel(300, 10) & 0xFFFFFFu, 0u);
    EXPECT_EQ(deck.pixel(500, 400), 0u);
}

TEST_F(Scratch, PanelIsTheHelpBox)
{
    const auto panels = deck.build_panels();
    ASSERT_NE(panels[0], nullptr);
    EXPECT_STREQ(panels[0]->name, "BLACK");
    const panel_item *item = panels[0]->first_item;
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->type, item_custom);
    const auto *help = static_cast<const custom_item *>(item->descriptor);
    EXPECT_EQ(help->draw_pixels, gui_help_box_draw);
    EXPECT_EQ(help->draw_cells, panel_cb_blank_box);
    // The help box is the panel's only item, so the panel offers no setting to change.
    EXPECT_EQ(item->next, nullptr);
}

} // namespace
