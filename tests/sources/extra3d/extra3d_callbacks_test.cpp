// The extra3d face callbacks on hand-made faces, their draw calls recorded: the facing
// value, the flat tint, the reveal and band gradients, the subdivision, the streaks and the
// plain ring outlines.
#include "sources/extra3d/extra3d.h"
#include "r3d/triangle.h"
#include "sources/kit/kit.h"
#include "tests/r3d/object_fixture.h"
#include "tests/support/draw_recorder.h"
#include "tests/support/source_harness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <vector>

namespace {

constexpr int32_t W = 1280, H = 720;

// One triangle whose corners and normal the test sets in camera and screen space.
struct face_fixture : object_fixture {
    face_fixture() : object_fixture({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}}) {}
    obj3d_face *face() { return &faces[0]; }
    obj3d_vertex &corner(int c) { return records[static_cast<size_t>(c)]; }
    obj3d_vertex &normal() { return records[3]; }
    void screen(std::array<int32_t, 2> a, std::array<int32_t, 2> b, std::array<int32_t, 2> c)
    {
        const std::array<int32_t, 2> p[3] = {a, b, c};
        for (int i = 0; i < 3; ++i) {
            corner(i).screen_x = p[i][0];
            corner(i).screen_y = p[i][1];
        }
    }
    void depth(float z)
    {
        for (int i = 0; i < 3; ++i)
            corner(i).cam_z = z;
    }
};

std::array<uint8_t, 3> colour(const draw_call &c)
{
    return {c.rgb[0], c.rgb[1], c.rgb[2]};
}

class Extra3dCallbacks : public ::testing::Test {
protected:
    source_env env{W, H};
    std::vector<uint32_t> frame = std::vector<uint32_t>(static_cast<size_t>(W) * H);
    face_fixture f;
    draw_recorder rec{false};
    void *out() { return frame.data(); }
};

TEST_F(Extra3dCallbacks, FacingValueAndTheFlatTintWithItsWrappingChannels)
{
    EXPECT_EQ(extra3d_facing(0.0f), 254);
    EXPECT_EQ(extra3d_facing(1.0f), 0);
    EXPECT_EQ(extra3d_facing(-1.0f), 0);
    EXPECT_EQ(extra3d_facing(0.5f), (255 * (255 ^ 127)) >> 8);
    struct row {
        float nx;
        bool drawn;
        std::array<uint8_t, 3> rgb;
    };
    // f = 254 gives 253, then 506 and 1012 kept to 8 bits.
    for (const row &r : {row{0.0f, true, {253, 250, 244}}, row{-1.0f, true, {0, 0, 0}}, row{0.001f, false, {}}}) {
        rec.clear();
        f.normal().cam_x = r.nx;
        extra3d_face_tint_cb(out(), 2, f.face());
        const std::vector<draw_call> fills = rec.of(draw_call::tri_fill);
        ASSERT_EQ(fills.size(), r.drawn ? 1u : 0u) << r.nx;
        if (r.drawn) {
            EXPECT_EQ(colour(fills[0]), r.rgb) << r.nx;
            EXPECT_EQ(fills[0].channel, 2);
        }
    }
    // f = 128 (trunc(255 n) = -126 gives e = 129): 127, then 255 and 510 kept to 8 bits.
    f.normal().cam_x = -126.5f / 255.0f;
    ASSERT_EQ(extra3d_facing(f.normal().cam_x), 128);
    rec.clear();
    extra3d_face_tint_cb(out(), 0, f.face());
    ASSERT_EQ(rec.of(draw_call::tri_fill).size(), 1u);
    EXPECT_EQ(colour(rec.of(draw_call::tri_fill)[0]), (std::array<uint8_t, 3>{127, 255, 254}));
    rec.clear();
    extra3d_face_black_cb(out(), 1, f.face());
    ASSERT_EQ(rec.of(draw_call::tri_fill).size(), 1u);
    EXPECT_EQ(colour(rec.of(draw_call::tri_fill)[0]), (std::array<uint8_t, 3>{0, 0, 0}));
}

TEST_F(Extra3dCallbacks, SubdivisionHalvesInTurnAndLightsEachLeafByItsFirstCorner)
{
    const uint8_t white[3] = {255, 255, 255};
    // max_depth 3 from depth 1: one split of P1-P2, two leaves.
    extra3d_tri_subdivide(frame.data(), 3, {0, 0, 100}, {100, 0, 200}, {100, 100, 50}, white, 1, 3);
    std::vector<draw_call> leaves = rec.of(draw_call::tri_fill);
    ASSERT_EQ(leaves.size(), 2u);
    EXPECT_EQ(leaves[0].corners[2][0], 100);
    EXPECT_EQ(leaves[0].corners[2][1], 50);   // M of P1-P2
    EXPECT_EQ(colour(leaves[0]), (std::array<uint8_t, 3>{99, 99, 99}));   // 255 * 100 >> 8
    EXPECT_EQ(leaves[1].corners[1][1], 50);
    EXPECT_EQ(colour(leaves[1]), (std::array<uint8_t, 3>{99, 99, 99}));   // P0 again first
    EXPECT_EQ(leaves[0].channel, 3);
    // Corner values 0, 255, 255 at max_depth 2: one leaf, black.
    rec.clear();
    extra3d_tri_subdivide(frame.data(), 0, {0, 0, 0}, {10, 0, 255}, {0, 10, 255}, white, 1, 2);
    leaves = rec.of(draw_call::tri_fill);
    ASSERT_EQ(leaves.size(), 1u);
    EXPECT_EQ(colour(leaves[0]), (std::array<uint8_t, 3>{0, 0, 0}));
    // Depth 8 is the limit: 64 leaves whatever the max_depth above it.
    rec.clear();
    extra3d_tri_subdivide(frame.data(), 0, {0, 0, 9}, {640, 0, 9}, {0, 640, 9}, white, 1, 100);
    EXPECT_EQ(rec.of(draw_call::tri_fill).size(), 64u);
}

TEST_F(Extra3dCallbacks, SubdivisionThroughTheEnginesFillerSetsWhatItsLeavesFilledInTurnSet)
{
    // Small triangles (a few pixels, corners between pixels and on the frame's last column
    // and row) whose leaves overlap with different values, and one large triangle: with the
    // engine's own filler the frame equals that of the recorded leaves filled one after
    // another.
    struct tri {
        extra3d_corner p0, p1, p2;
    };
    const tri cases[] = {
        {{10.2f, 10.9f, 255}, {13.7f, 11.1f, 40}, {11.5f, 13.9f, 128}},
        {{20.0f, 20.0f, 7}, {23.9f, 20.0f, 200}, {20.0f, 23.9f, 99}},
        {{31.5f, 30.5f, 250}, {30.1f, 32.8f, 3}, {33.9f, 33.2f, 170}},
        {{1276.3f, 716.1f, 60}, {1279.9f, 719.9f, 240}, {1277.0f, 719.5f, 15}},
        {{40.0f, 40.0f, 255}, {46.5f, 41.0f, 0}, {41.0f, 47.5f, 128}},
        {{100.0f, 100.0f, 180}, {300.0f, 120.0f, 30}, {150.0f, 260.0f, 90}},
    };
    const uint8_t rgb[3] = {200, 150, 90};
    std::vector<uint32_t> filled(frame.size(), 0x01020304u);
    for (const tri &t : cases) {
        rec.clear();
        extra3d_tri_subdivide(frame.data(), 2, t.p0, t.p1, t.p2, rgb, 1, 8);
        for (const draw_call &leaf : rec.of(draw_call::tri_fill)) {
            obj3d_vertex v[3] = {};
            obj3d_face face{};
            for (int i = 0; i < 3; ++i) {
                v[i].screen_x = leaf.corners[i][0];
                v[i].screen_y = leaf.corners[i][1];
                face.corner[i] = &v[i];
            }
            tri_fill(filled.data(), 2, &face, leaf.rgb);
        }
    }
    std::vector<uint32_t> drawn(frame.size(), 0x01020304u);
    const auto saved = source_draw.tri_fill;
    source_draw.tri_fill = tri_fill;
    for (const tri &t : cases)
        extra3d_tri_subdivide(drawn.data(), 2, t.p0, t.p1, t.p2, rgb, 1, 8);
    source_draw.tri_fill = saved;
    EXPECT_TRUE(drawn == filled);
}

TEST_F(Extra3dCallbacks, RevealFillSharpensWithTheRevealDepth)
{
    f.screen({100, 100}, {300, 100}, {100, 301});
    f.normal().cam_x = 0.0f; // grey g = (255 * 254) >> 8 = 253
    struct row {
        float reveal_past; // r - m
        size_t leaves;
    };
    for (const row &r : {row{-0.01f, 0}, row{0.0f, 1}, row{0.2f, 1}, row{0.3f, 2}, row{1.0f, 128}, row{5.0f, 128}}) {
        rec.clear();
        f.depth(40.0f); // m = 40 - 31 = 9
        extra3d_cb[1].reveal = 9.0f + r.reveal_past;
        extra3d_face_reveal_fill_cb(out(), 1, f.face());
        const std::vector<draw_call> fills = rec.of(draw_call::tri_fill);
        ASSERT_EQ(fills.size(), r.leaves) << r.reveal_past;
        if (r.leaves == 1) {
            EXPECT_EQ(colour(fills[0]), (std::array<uint8_t, 3>{31, 31, 31})) << r.reveal_past; // 253 >> 3
        }
        if (r.leaves == 2) {
            // A-B-M lit at 32 / 256 and M-B-C at 143 / 256 of the grey; M = (100, 200.5).
            EXPECT_EQ(colour(fills[0]), (std::array<uint8_t, 3>{31, 31, 31}));
            EXPECT_EQ(colour(fills[1]), (std::array<uint8_t, 3>{141, 141, 141}));
            EXPECT_EQ(fills[0].corners[2][1], 200);
            EXPECT_EQ(fills[1].corners[0][1], 200);
            EXPECT_EQ(fills[1].corners[2][1], 301);
        }
    }
}

TEST_F(Extra3dCallbacks, RevealFillsNearToFarSetWhatTheCallbackFarToNearSets)
{
    // Faces that overlap one another at every stage of the reveal (not yet revealed, flat,
    // partly and fully subdivided), from a few pixels to a few hundred across, some reaching
    // past the frame's top-left corner, over a background they partly cover: filled near to
    // far, the frame equals that of the callback on each face far to near.
    std::mt19937 rng(1040);
    auto between = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
    constexpr int faces = 120;
    std::vector<std::array<float, 3>> points(3 * faces);
    std::vector<std::array<int, 3>> corners;
    for (int k = 0; k < faces; ++k)
        corners.push_back({3 * k, 3 * k + 1, 3 * k + 2});
    object_fixture o(points, corners);
    const float r = 10.0f;
    for (int k = 0; k < faces; ++k) {
        const float size = k % 3 == 0 ? between(60, 300) : between(2, 25);
        const float x = between(-40, 260), y = between(-40, 200), past = between(-0.3f, 1.5f);
        for (int i = 0; i < 3; ++i) {
            obj3d_vertex &v = o.records[static_cast<size_t>(3 * k + i)];
            v.screen_x = static_cast<int32_t>(x + between(0, size));
            v.screen_y = static_cast<int32_t>(y + between(0, size));
            v.cam_z = r + 31.0f - past; // revealed past the depth by past
        }
        o.records[static_cast<size_t>(3 * faces + k)].cam_x = between(-1, 0);
    }
    std::vector<obj3d_face *> order;
    for (obj3d_face &face : o.faces)
        order.push_back(&face);
    std::vector<uint32_t> background(frame.size());
    for (uint32_t &p : background)
        p = static_cast<uint32_t>(rng());
    const auto saved = source_draw.tri_fill;
    source_draw.tri_fill = tri_fill;
    extra3d_cb[1].reveal = r;
    std::vector<uint32_t> expected = background, drawn = background;
    for (obj3d_face *face : order)
        extra3d_face_reveal_fill_cb(expected.data(), 1, face);
    extra3d_reveal_fills(drawn.data(), 1, order);
    source_draw.tri_fill = saved;
    EXPECT_TRUE(drawn == expected);
    EXPECT_FALSE(drawn == background);
}

TEST_F(Extra3dCallbacks, BandFillIsBrightestAtTheCentreAndSkipsFacesTurnedAway)
{
    env.set_clock(0); // the light's angles are all 0: rz is the model normal's z
    f.screen({0, 0}, {400, 0}, {0, 400});
    f.normal().x = 0;
    f.normal().y = 0;
    f.normal().z = 0; // facing 254: grey 253
    f.normal().cam_z = -0.01f;
    extra3d_face_band_fill_cb(out(), 0, f.face());
    EXPECT_TRUE(rec.calls().empty());
    f.normal().cam_z = 0.5f;
    f.corner(0).cam_x = 10.0f;
    f.corner(1).cam_x = 10.0f;
    f.corner(2).cam_y = 10.0f;
    extra3d_cb[0].xcentre = 10.0f; // vA = 255, vB = 0, vC = 255
    extra3d_face_band_fill_cb(out(), 0, f.face());
    std::vector<draw_call> fills = rec.of(draw_call::tri_fill);
    ASSERT_EQ(fills.size(), 128u);
    EXPECT_EQ(colour(fills[0]), (std::array<uint8_t, 3>{252, 252, 252})); // 253 * 255 >> 8
    rec.clear();
    extra3d_cb[0].xcentre = 1000.0f; // vA = vC = 0, vB = 255
    extra3d_face_band_fill_cb(out(), 0, f.face());
    fills = rec.of(draw_call::tri_fill);
    ASSERT_EQ(fills.size(), 128u);
    // The first leaf starts at A (0). No leaf starts at B itself; the brightest start halfway
    // between B and the middle of one of its edges: (255 + 127) / 2 = 191, 253 * 191 >> 8.
    EXPECT_EQ(colour(fills[0]), (std::array<uint8_t, 3>{0, 0, 0}));
    uint8_t brightest = 0;
    for (const draw_call &c : fills)
        brightest = std::max(brightest, c.rgb[0]);
    EXPECT_EQ(brightest, 188);
}

TEST_F(Extra3dCallbacks, StreaksLeaveFromEveryFourthRevealedFaceTowardsItsSide)
{
    struct row {
        int32_t index;
        float reveal;
        std::array<int32_t, 2> centre;
        bool drawn;
        int32_t end_x;
    };
    const int32_t mid = H / 2;
    const row rows[] = {
        {8, 0.0f, {100, mid}, true, -200},        // left half: 300 to the left
        {6, 0.0f, {100, mid}, false, 0},          // not a multiple of 4
        {0, 10.0f, {700, mid + 100}, true, 1200}, // L = 300 + 300 - 100
        {4, 0.0f, {640, mid}, true, 340},         // the centre column streaks left
        {12, 0.0f, {900, mid + 400}, true, 800},  // L = -100: towards the centre
    };
    for (const row &r : rows) {
        rec.clear();
        f.faces[0].index = r.index;
        f.depth(31.0f); // m = 0
        f.screen({r.centre[0] - 3, r.centre[1] - 3}, {r.centre[0] + 3, r.centre[1]}, {r.centre[0], r.centre[1] + 3});
        extra3d_cb[2].reveal = r.reveal;
        extra3d_face_streak_cb(out(), 2, f.face());
        const std::vector<draw_call> lines = rec.of(draw_call::line_aa);
        ASSERT_EQ(lines.size(), r.drawn ? 2u : 0u) << r.index;
        if (!r.drawn)
            continue;
        const int32_t x = r.centre[0], y = r.centre[1];
        EXPECT_EQ((std::array<int32_t, 4>{lines[0].x0, lines[0].y0, lines[0].x1, lines[0].y1}),
                  (std::array<int32_t, 4>{x, y, r.end_x, y + 1}))
            << r.index;
        EXPECT_EQ((std::array<int32_t, 4>{lines[1].x0, lines[1].y0, lines[1].x1, lines[1].y1}),
                  (std::array<int32_t, 4>{x, y + 2, r.end_x, y + 1}))
            << r.index;
        EXPECT_EQ(lines[0].alpha, 255);
        EXPECT_EQ(lines[0].skip_first, 0);
    }
    // Not yet revealed: nothing.
    rec.clear();
    f.faces[0].index = 0;
    f.depth(100.0f);
    extra3d_cb[2].reveal = 68.9f;
    extra3d_face_streak_cb(out(), 2, f.face());
    EXPECT_TRUE(rec.calls().empty());
}

TEST_F(Extra3dCallbacks, PlainRingIsThirtyLinesWhoseAlphaKeepsItsLowByte)
{
    // Corners in camera space at depth 100 around the centre.
    const float corners[3][2] = {{-10, -10}, {10, -10}, {0, 10}};
    for (int i = 0; i < 3; ++i) {
        f.corner(i).cam_x = corners[i][0];
        f.corner(i).cam_y = corners[i][1];
        f.corner(i).cam_z = 100.0f;
    }
    struct row {
        float nz;
        int32_t alpha;
    };
    for (const row &r : {row{0.0f, 255}, row{1.0f, 0}, row{-0.5f, 126}, row{0.5f, 127}}) {
        rec.clear();
        f.normal().cam_z = r.nz;
        extra3d_face_ring_plain_cb(out(), 0, f.face());
        const std::vector<draw_call> lines = rec.of(draw_call::line_aa);
        ASSERT_EQ(lines.size(), 30u) << r.nz;
        EXPECT_EQ(lines[0].alpha, r.alpha) << r.nz;
        EXPECT_EQ(lines[0].skip_first, 1);
        // The outline starts at the midpoint of B and C, (5, 0) at depth 100, and closes on
        // it: 640 + 5 * 4096 / 100 = 844, 360.
        EXPECT_EQ(lines[0].x0, 844);
        EXPECT_EQ(lines[0].y0, 360);
        EXPECT_NEAR(lines.back().x1, 844, 1);
        EXPECT_NEAR(lines.back().y1, 360, 1);
        for (size_t i = 1; i < lines.size(); ++i)
            EXPECT_EQ(lines[i].x0, lines[i - 1].x1);
    }
}

} // namespace
