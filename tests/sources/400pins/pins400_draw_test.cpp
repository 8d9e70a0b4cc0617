// The drawing of single 400pins list entries, recorded through source_draw and checked
// against positions, levels and orders worked out by hand from the drawing rules.
#include "sources/400pins/pins400.h"
#include "tests/support/draw_recorder.h"
#include "tests/support/source_harness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace {

constexpr int W = 640, H = 480;

class Pins400Draw : public ::testing::Test {
protected:
    source_env env{W, H};
    std::unique_ptr<pins400_layouts> t = std::make_unique<pins400_layouts>();
    std::unique_ptr<pins400_state> s = std::make_unique<pins400_state>();
    std::vector<uint32_t> frame = std::vector<uint32_t>(static_cast<size_t>(W) * (H + 1));
    pins400_frame f{};

    void SetUp() override
    {
        *t = {};
        *s = {};
        s->focal = 512;
        f.inst = s.get();
        f.t = t.get();
        f.frame = frame.data();
        f.row = 2;
        f.fill_toggle = 1;
    }
    // A pin's view and screen position as the render leaves them.
    void put(int i, float x, float y, float z)
    {
        s->pins[i].view_x = x;
        s->pins[i].view_y = y;
        s->pins[i].view_z = z;
        s->pins[i].screen_x = std::trunc(x * 512 / z + 320);
        s->pins[i].screen_y = std::trunc(240 - y * 512 / z);
    }
    // Only the depth and the screen position (the fans read no more).
    void put_screen(int i, float sx, float sy, float z)
    {
        s->pins[i].view_z = z;
        s->pins[i].screen_x = sx;
        s->pins[i].screen_y = sy;
    }
    void neighbours(int i, int L, int a, int b, int c)
    {
        t->pins[i].near_index[0][L] = a;
        t->pins[i].near_index[1][L] = b;
        t->pins[i].near_index[2][L] = c;
    }
};

using corners = std::array<std::array<int32_t, 2>, 3>;
corners corners_of(const draw_call &d)
{
    return {{{d.corners[0][0], d.corners[0][1]}, {d.corners[1][0], d.corners[1][1]}, {d.corners[2][0], d.corners[2][1]}}};
}

TEST_F(Pins400Draw, FanFillsShrinkTowardTheirCentreInTheFlashOrTheFillGrey)
{
    // p (0, 0), neighbours (32, 0), (0, 31), (40, 40). The first triangle's centre is
    // (32 / 3, 31 / 3) = (10, 10) in integers; the second's (40 / 3, 71 / 3) = (13, 23).
    put_screen(0, 0, 0, 1000);
    put_screen(1, 32, 0, 1000);
    put_screen(2, 0, 31, 1000);
    put_screen(3, 40, 40, 1000);
    const struct {
        int scene, fill_level;
        float depth;
        int32_t grey;
        corners first, second;
    } cases[] = {
        // Scene 1 shrinks by 0.97: (0 - 10) * 0.97 + 10 = 0.3, (32 - 10) * 0.97 + 10 = 31.34, ...
        {1, 0, 1000, 200, {{{0, 0}, {31, 0}, {0, 30}}}, {{{0, 0}, {0, 30}, {39, 39}}}},
        // Scene 0 by 0.9: 1, 29.8, 28.9; the fill grey min(255, 2 * 98304 / 768) / 256 * 128.
        {0, 128, 98304, 127, {{{1, 1}, {29, 1}, {1, 28}}}, {{{1, 2}, {1, 30}, {37, 38}}}},
    };
    for (const auto &c : cases) {
        s->scene = c.scene;
        s->fill_mode = 1;
        s->fill_level = c.fill_level;
        for (int i = 0; i < 4; ++i)
            s->pins[i].view_z = c.depth;
        neighbours(0, c.scene, 1, 2, 3);
        f.flash = 200;
        draw_recorder rec(false);
        pins400_draw_pin(f, 0);
        const auto fills = rec.of(draw_call::tri_fill);
        ASSERT_EQ(fills.size(), 2u) << c.scene;
        EXPECT_EQ(corners_of(fills[0]), c.first) << c.scene;
        EXPECT_EQ(corners_of(fills[1]), c.second) << c.scene;
        for (const draw_call &d : fills) {
            EXPECT_EQ(d.rgb[0], c.grey);
            EXPECT_EQ(d.rgb[2], c.grey);
            EXPECT_EQ(d.channel, 2);
        }
    }
    // Fill mode 0 fills nothing; neither does a pin behind the camera.
    s->fill_mode = 0;
    draw_recorder rec(false);
    pins400_draw_pin(f, 0);
    s->fill_mode = 1;
    s->pins[0].view_z = -1;
    pins400_draw_pin(f, 0);
    EXPECT_TRUE(rec.of(draw_call::tri_fill).empty());
}

TEST_F(Pins400Draw, FillModeTwoAlternatesAndFlipsOnlyPastTheSecondCorner)
{
    s->scene = 2;
    s->fill_mode = 2;
    for (int i = 0; i < 40; ++i)
        put_screen(i, static_cast<float>(i), static_cast<float>(2 * i), 1000);
    // Pin 10: its third corner (neighbour 1) behind: nothing filled, the toggle still flips.
    neighbours(10, 2, 11, 12, 13);
    s->pins[12].view_z = -5;
    // Pin 20: its second corner (neighbour 0) behind: that triangle neither fills nor flips,
    // the next one fills.
    neighbours(20, 2, 21, 22, 23);
    s->pins[21].view_z = -5;
    // Pin 30: all in front: the first fills, the second is skipped by the toggle.
    neighbours(30, 2, 31, 32, 33);

    draw_recorder rec(false);
    f.fill_toggle = 1;
    pins400_draw_pin(f, 10);
    EXPECT_EQ(f.fill_toggle, 0);
    EXPECT_TRUE(rec.of(draw_call::tri_fill).empty());

    f.fill_toggle = 1;
    pins400_draw_pin(f, 20);
    EXPECT_EQ(f.fill_toggle, 0);
    auto fills = rec.of(draw_call::tri_fill);
    ASSERT_EQ(fills.size(), 1u);
    // (20, 22, 23) at (20, 40), (22, 44), (23, 46): centre (21, 43), shrunk by 0.97.
    EXPECT_EQ(fills[0].corners[1][0], 21);
    EXPECT_EQ(fills[0].corners[2][1], 45);

    rec.clear();
    f.fill_toggle = 1;
    pins400_draw_pin(f, 30);
    EXPECT_EQ(f.fill_toggle, 1);
    fills = rec.of(draw_call::tri_fill);
    ASSERT_EQ(fills.size(), 1u);
    EXPECT_EQ(fills[0].corners[0][0], 30); // (30, 31, 32): centre (31, 62), 30 - 0.97 = 30.03
}

TEST_F(Pins400Draw, NearSceneLinesAreDepthCuedInTenthsAndStopShortOfTheNeighbour)
{
    s->scene = 0;
    s->depth_max = 1000;
    put(0, 0, 0, 1000);
    put(1, 900, 0, 1000);
    put(2, 0, 0, -5000);
    put(3, 0, 0, -5000);
    put(4, 0, 0, -100);
    put(5, 90, 0, 1000);
    neighbours(0, 0, 1, 2, 3);
    neighbours(4, 0, 5, 2, 3);

    draw_recorder rec(false);
    pins400_draw_pin(f, 0);
    // The line to pin 1: x = 320 + 460.8 t for t = 0, 0.1, ..., 0.9; grey 255 - 240 = 15. Its
    // last two pieces (642 to 688 to 734) lie right of the frame and are not handed over.
    std::vector<draw_call> along;
    for (const draw_call &d : rec.of(draw_call::line_aa))
        if (d.y0 == 240 && d.y1 == 240 && d.x1 != d.x0)
            along.push_back(d);
    const int32_t ends[] = {320, 366, 412, 458, 504, 550, 596, 642};
    ASSERT_EQ(along.size(), 7u);
    for (size_t k = 0; k < along.size(); ++k) {
        EXPECT_EQ(along[k].x0, ends[k]);
        EXPECT_EQ(along[k].x1, ends[k + 1]);
        EXPECT_EQ(along[k].rgb[1], 15);
        EXPECT_EQ(along[k].alpha, 255);
        EXPECT_EQ(along[k].skip_first, 1);
    }

    // From a pin behind the camera to pin 5 (x 90 t, depth -100 + 1100 t): the first piece
    // with both ends deeper than 50 runs from t = 0.2 (x 18, depth 120, screen 396.8) to
    // t = 0.3 (380.1), grey 255 - 240 * 175 / 1000 = 213.
    rec.clear();
    pins400_draw_pin(f, 4);
    const auto lines = rec.of(draw_call::line_aa);
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[0].x0, 396);
    EXPECT_EQ(lines[0].x1, 380);
    EXPECT_EQ(lines[0].rgb[0], 213);
}

TEST_F(Pins400Draw, FarSceneLinesJoinPinsInFrontInWhite)
{
    s->scene = 2;
    put(0, 0, 0, 1000);
    put(1, 900, 0, 1000);
    put(2, 0, 0, -100);
    put(3, 0, 500, 1000);
    put(4, 0, 0, -100);
    neighbours(0, 2, 1, 2, 3);
    neighbours(4, 2, 1, 0, 3);
    draw_recorder rec(false);
    pins400_draw_pin(f, 0);
    pins400_draw_pin(f, 4); // behind the camera: nothing
    const auto lines = rec.of(draw_call::line_aa);
    ASSERT_EQ(lines.size(), 2u);
    const int32_t expect[2][4] = {{320, 240, 780, 240}, {320, 240, 320, -16}};
    for (int k = 0; k < 2; ++k) {
        EXPECT_EQ(lines[k].x0, expect[k][0]);
        EXPECT_EQ(lines[k].y0, expect[k][1]);
        EXPECT_EQ(lines[k].x1, expect[k][2]);
        EXPECT_EQ(lines[k].y1, expect[k][3]);
        EXPECT_EQ(lines[k].rgb[0], 255);
        EXPECT_EQ(lines[k].alpha, 255);
        EXPECT_EQ(lines[k].skip_first, 0);
    }
}

TEST_F(Pins400Draw, NeedlesDrawBuriedPartShaftAndHeadInDepthOrder)
{
    pins400_triangle_live &tri = s->triangles[0];
    tri.view_x = 0;
    tri.view_y = 0;
    tri.view_z = 3000;
    tri.head_radius = 100;
    tri.view_normal[1] = 1; // (0, 1, 0): z exactly 0, the head goes first
    t->triangles[0].size = 1000;
    t->triangles[0].size_rest = 1500;
    s->depth_max = 6000;

    // Q = (0, -1000, 3000) at (320, 410); P1, P2 = Q + 1000 (-+sin 0.01, cos 0.01, 0) at
    // (318.29, 240.01), (321.71, 240.01); R1, R2 = Q + 2500 (...) at (315.73, -15.98),
    // (324.27, -15.98); H = (0, 1525, 3000) at (320, -20.27), radius 512 / 30 = 17.07,
    // alpha 255 - 255 * 3000 / 6000 = 127.5.
    draw_recorder rec(false);
    pins400_draw_buried(f, 0);
    const auto dotted = rec.of(draw_call::line_solid_dotted);
    ASSERT_EQ(dotted.size(), 2u);
    EXPECT_EQ(dotted[0].x0, 320);
    EXPECT_EQ(dotted[0].y0, 410);
    EXPECT_EQ(dotted[0].x1, 318);
    EXPECT_EQ(dotted[0].y1, 240);
    EXPECT_EQ(dotted[1].x1, 321);
    EXPECT_EQ(dotted[1].step, 2);
    EXPECT_EQ(dotted[1].rgb[0], 128);

    rec.clear();
    pins400_draw_triangle(f, 0);
    auto calls = rec.calls();
    ASSERT_EQ(calls.size(), 6u);
    EXPECT_EQ(calls[0].kind, draw_call::disc);
    EXPECT_EQ(calls[1].kind, draw_call::disc_aa);
    for (int k = 0; k < 2; ++k) {
        EXPECT_EQ(calls[k].x0, 320);
        EXPECT_EQ(calls[k].y0, -20);
        EXPECT_EQ(calls[k].r, 17);
        EXPECT_EQ(calls[k].alpha, 127);
    }
    EXPECT_EQ(calls[2].kind, draw_call::tri_fill);
    EXPECT_EQ(corners_of(calls[2]), (corners{{{318, 240}, {315, -15}, {324, -15}}}));
    EXPECT_EQ(corners_of(calls[3]), (corners{{{324, -15}, {321, 240}, {318, 240}}}));
    EXPECT_EQ(calls[3].rgb[1], 128);
    EXPECT_EQ(calls[4].kind, draw_call::line_aa);
    EXPECT_EQ(calls[4].x0, 318);
    EXPECT_EQ(calls[4].y1, -15);
    EXPECT_EQ(calls[4].alpha, 127);
    EXPECT_EQ(calls[5].x1, 324);

    // Pointing toward the viewer: the head over the shaft. A head deeper than the deepest
    // pin gets alpha 0 (255 - 255 * 3000 / 1000 is below 0).
    tri.view_normal[1] = 0.6f;
    tri.view_normal[2] = -0.8f;
    s->depth_max = 1000;
    rec.clear();
    pins400_draw_triangle(f, 0);
    calls = rec.calls();
    ASSERT_EQ(calls.size(), 6u);
    EXPECT_EQ(calls[0].kind, draw_call::tri_fill);
    EXPECT_EQ(calls[4].kind, draw_call::disc);
    EXPECT_EQ(calls[5].kind, draw_call::disc_aa);
    EXPECT_EQ(calls[4].alpha, 0);
    EXPECT_EQ(calls[2].alpha, 0);

    // Too near (the shaft's ends at depth 300, not beyond 400), behind the camera, or without
    // a normal: no shaft, no head.
    rec.clear();
    tri.view_normal[1] = 1;
    tri.view_normal[2] = 0;
    tri.view_z = 300;
    pins400_draw_triangle(f, 0);
    tri.view_z = -3000;
    pins400_draw_triangle(f, 0);
    pins400_draw_buried(f, 0);
    tri.view_z = 3000;
    tri.view_normal[0] = tri.view_normal[1] = tri.view_normal[2] = std::numeric_limits<float>::quiet_NaN();
    pins400_draw_triangle(f, 0);
    pins400_draw_buried(f, 0);
    EXPECT_TRUE(rec.calls().empty());
}

TEST_F(Pins400Draw, ParticleRingSitsAtItsSubPixelPosition)
{
    s->focal = 7.75f; // radius 1000 * 7.75 / 1000
    pins400_particle_live &p = s->particles[3];
    p.view_z = 1000;
    p.screen_x = 10.25f;
    p.screen_y = 20.5f;
    draw_recorder rec(false);
    pins400_draw_particle(f, 3);
    const auto calls = rec.calls();
    ASSERT_EQ(calls.size(), 9u);
    // The disc: level 255 - 1000 / 200 = 250, alpha 250 >> 2.
    EXPECT_EQ(calls[0].kind, draw_call::disc);
    EXPECT_EQ(calls[0].x0, 10);
    EXPECT_EQ(calls[0].y0, 20);
    EXPECT_EQ(calls[0].r, 7);
    EXPECT_EQ(calls[0].alpha, 62);
    EXPECT_EQ(calls[0].rgb[0], 255);
    const int32_t ring[8][4] = {{10, 20, 7, 23}, {11, 20, 7, 7},  {11, 21, 7, 7},  {10, 21, 7, 23},
                                {10, 20, 8, 71}, {11, 20, 8, 23}, {11, 21, 8, 23}, {10, 21, 8, 71}};
    for (int k = 0; k < 8; ++k) {
        const draw_call &d = calls[1 + k];
        EXPECT_EQ(d.kind, draw_call::circle);
        EXPECT_EQ(d.x0, ring[k][0]) << k;
        EXPECT_EQ(d.y0, ring[k][1]) << k;
        EXPECT_EQ(d.r, ring[k][2]) << k;
        EXPECT_EQ(d.alpha, ring[k][3]) << k;
        EXPECT_EQ(d.rgb[1], 250);
    }
}

TEST_F(Pins400Draw, BurstingParticlesShrinkAndGo)
{
    s->focal = 7.75f;
    pins400_particle_live &p = s->particles[0];
    p.view_z = 1000;
    p.screen_x = 100;
    p.screen_y = 100;
    p.state = 1;
    p.burst_time = 1000;
    draw_recorder rec(false);
    f.now_ms = 1250; // size 1000 - 2 * 250 = 500: radius 3.875
    pins400_draw_particle(f, 0);
    ASSERT_EQ(rec.of(draw_call::disc).size(), 1u);
    EXPECT_EQ(rec.of(draw_call::disc)[0].r, 3);
    EXPECT_EQ(p.state, 1);

    rec.clear();
    f.now_ms = 1500; // over: gone, drawn no more
    pins400_draw_particle(f, 0);
    EXPECT_EQ(p.state, 2);
    f.now_ms = 1200;
    pins400_draw_particle(f, 0);
    EXPECT_TRUE(rec.calls().empty());

    // Behind the camera, or a radius of 500 or more: skipped.
    p.state = 0;
    p.view_z = -10;
    pins400_draw_particle(f, 0);
    p.view_z = 15.5f; // 1000 * 7.75 / 15.5 = 500
    pins400_draw_particle(f, 0);
    EXPECT_TRUE(rec.calls().empty());

    // Beyond a depth of 51000 the level is held at 0.
    s->focal = 512;
    p.view_z = 60000; // level 255 - 300
    pins400_draw_particle(f, 0);
    const auto calls = rec.calls();
    ASSERT_EQ(calls.size(), 9u);
    EXPECT_EQ(calls[0].alpha, 0);
    EXPECT_EQ(calls[1].rgb[0], 0);
}

TEST_F(Pins400Draw, SceneFourChainNeverStepsStraightBack)
{
    // Pin i's slot k is pin i + 1 + k. Pin 6 walks slot 0; pin 7's slot 0 leads back to 6,
    // so it takes slot 1 (pin 9), and the walk goes on along slot 0.
    for (int i = 0; i < 40; ++i)
        for (int k = 0; k < 6; ++k)
            t->pins[i].near_index[k][4] = (i + 1 + k) % 40;
    t->pins[7].near_index[0][4] = 6;
    int chain[16];
    pins400_chain(*t, 6, chain);
    EXPECT_EQ(chain[0], 6);
    EXPECT_EQ(chain[1], 7);
    EXPECT_EQ(chain[2], 9);
    EXPECT_EQ(chain[3], 10);
    EXPECT_EQ(chain[15], 22);
    // Slot p mod 6: pin 15 walks slot 3 (15 -> 19 -> 23 ...).
    pins400_chain(*t, 15, chain);
    EXPECT_EQ(chain[1], 19);
    EXPECT_EQ(chain[2], 23);

    // A table whose neighbours all lead back: the search ends.
    std::fill(&t->pins[0].near_index[0][0], &t->pins[0].near_index[0][0] + 30, 0);
    pins400_chain(*t, 0, chain);
    EXPECT_EQ(chain[15], 0);
}

TEST_F(Pins400Draw, SceneFourCurveStepsByItsMeanDepth)
{
    // Pins 1..15 at depth d and pin 0 at depth m0: the 29 control points add up to
    // m0 + 28 d, their mean (over 30) sets the step: 0.05 below 1000, 0.1 below 5000, else 0.2.
    s->scene = 4;
    s->depth_max = 20000;
    const int chain[16] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    const struct {
        float d, m0;
        int lines;
    } cases[] = {{1000, 1999, 259}, {1000, 2000, 129}, {5000, 9999, 129}, {5000, 10000, 64}};
    for (const auto &c : cases) {
        for (int i = 0; i < 16; ++i)
            put(i, static_cast<float>(10 * i), 0, c.d);
        put(0, 0, 0, c.m0);
        draw_recorder rec(false);
        pins400_draw_polyline(f, chain, 16);
        const auto lines = rec.of(draw_call::line_aa);
        EXPECT_NEAR(static_cast<int>(lines.size()), c.lines, 1) << c.d << " " << c.m0;
        for (const draw_call &l : lines) {
            EXPECT_EQ(l.alpha, 64);
            EXPECT_EQ(l.skip_first, 1);
        }
        // The last pieces lie at depth d: grey 255 - 120 * 2d / 20000.
        EXPECT_EQ(lines.back().rgb[0], static_cast<int>(255 - 240 * c.d / 20000));
    }
    // Scene 4 draws a pin as the curve of its chain, without fans or straight lines.
    for (int i = 0; i < 16; ++i)
        put(i, static_cast<float>(10 * i), 0, 3000);
    draw_recorder rec(false);
    pins400_draw_pin(f, 0);
    EXPECT_FALSE(rec.of(draw_call::line_aa).empty());
    EXPECT_TRUE(rec.of(draw_call::tri_fill).empty());
    for (const draw_call &l : rec.of(draw_call::line_aa))
        EXPECT_EQ(l.alpha, 64);
}

TEST_F(Pins400Draw, CurvesAndLinesWhollyBeyondOneEdgeOfTheFrameAreLeftOut)
{
    // 640 x 480, focal 512, depth 1000: x = -700 projects to 320 - 358.4 = -38.4 (left of
    // the frame), y = 700 to 240 - 358.4 = -118.4 (above it).
    s->scene = 4;
    s->depth_max = 20000;
    const int chain[16] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    auto pieces_drawn = [&] {
        draw_recorder rec(false);
        pins400_draw_polyline(f, chain, 16);
        return rec.of(draw_call::line_aa);
    };
    for (int i = 0; i < 16; ++i)
        put(i, -700.0f - 10.0f * i, 0, 1000);
    EXPECT_TRUE(pieces_drawn().empty()); // every control point left of the frame

    put(7, 0, 0, 1000); // one pin in the middle of the frame: the pieces around it are drawn
    auto lines = pieces_drawn();
    EXPECT_FALSE(lines.empty());
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const draw_call &l) { return l.x1 >= 0 && l.x0 >= 0; }));

    // Control points left of and above the frame in turn (x -640 projects to -7.68, y 480 to
    // -5.76): the midpoints between them lie in it (x -320, y 240 projects to 156.16, 117.12),
    // and so does the curve, which comes no nearer the edges than x -480, y 360 (74.24,
    // 55.68): none of its pieces is left out, all 259 steps of 0.05 (the mean depth
    // 29000 / 30 is below 1000) are drawn.
    for (int i = 0; i < 16; ++i)
        put(i, i % 2 ? 0.0f : -640.0f, i % 2 ? 480.0f : 0.0f, 1000);
    lines = pieces_drawn();
    EXPECT_NEAR(static_cast<int>(lines.size()), 259, 1);
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const draw_call &l) {
        return l.x0 >= 0 && l.x0 < W && l.y0 >= 0 && l.y0 < H && l.x1 >= 0 && l.x1 < W && l.y1 >= 0 && l.y1 < H;
    }));

    // Scene 0's lines: pin 0 lies left of the frame; the line to pin 1 (left too) and the one
    // to pin 2 (left and above) are left out, the one to pin 3 in the frame is drawn in its
    // nine pieces but the first, which runs from x -38 to -2 (-38.4 and -2.56), left of it.
    s->scene = 0;
    put(0, -700, 0, 1000);
    put(1, -800, 0, 1000);
    put(2, -700, 700, 1000);
    put(3, 0, 0, 1000);
    neighbours(0, 0, 1, 2, 3);
    draw_recorder rec(false);
    pins400_draw_pin(f, 0);
    lines = rec.of(draw_call::line_aa);
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_EQ(lines.front().x0, -2);
    for (const draw_call &l : lines)
        EXPECT_EQ(l.y1, 240);
    EXPECT_EQ(lines.back().x1, 320 - 36); // nine tenths of the way: x -70 at depth 1000
}

TEST_F(Pins400Draw, CurvePiecesWhollyBeyondOneSideAreNotHandedOver)
{
    // Straight curves through the frame at depth 1000 (focal 512: a view unit is 0.512
    // pixels), along row 240 from left of the frame to right of it, and down column 320 from
    // above it to below it. The pieces handed over are those the clipper keeps: they follow
    // one another, the first enters the frame from outside, the last leaves it, and none has
    // both ends beyond one side.
    s->scene = 4;
    s->depth_max = 20000;
    const int chain[16] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    for (const bool across : {true, false}) {
        for (int i = 0; i < 16; ++i) {
            const auto along = static_cast<float>(-1400 + 200 * i);
            put(i, across ? along : 0.0f, across ? 0.0f : -along, 1000);
        }
        draw_recorder rec(false);
        pins400_draw_polyline(f, chain, 16);
        const auto lines = rec.of(draw_call::line_aa);
        ASSERT_GE(lines.size(), 2u) << across;
        const int last = across ? W - 1 : H - 1;
        auto major = [&](const draw_call &l, int end) { return across ? (end ? l.x1 : l.x0) : (end ? l.y1 : l.y0); };
        EXPECT_LT(major(lines.front(), 0), 0) << across;
        EXPECT_GE(major(lines.front(), 1), 0) << across;
        EXPECT_LE(major(lines.back(), 0), last) << across;
        EXPECT_GT(major(lines.back(), 1), last) << across;
        for (size_t k = 0; k < lines.size(); ++k) {
            const draw_call &l = lines[k];
            EXPECT_FALSE(major(l, 0) < 0 && major(l, 1) < 0) << across << " " << k;
            EXPECT_FALSE(major(l, 0) > last && major(l, 1) > last) << across << " " << k;
            if (k > 0) {
                EXPECT_EQ(l.x0, lines[k - 1].x1) << across << " " << k;
                EXPECT_EQ(l.y0, lines[k - 1].y1) << across << " " << k;
            }
        }
    }
}

} // namespace
