// The extra3d walk curves and the callbacks that draw them or react to the hits: segment
// counts, alphas and fan-out of the curves; the windows, slots and time-driven alphas of
// the walk callbacks; hit ages, flying and shrinking rings, the normal's sign fix, spikes.
#include "gfx/line.h"
#include "r3d/face_walk.h"
#include "r3d/geometry.h"
#include "sources/extra3d/extra3d.h"
#include "tests/r3d/object_fixture.h"
#include "tests/support/draw_recorder.h"
#include "tests/support/source_harness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

constexpr int32_t walk_w = 1280, walk_h = 720;

// A strip of n triangles over n + 2 vertices (vertex i at x = i), every vertex placed in
// camera space at depth 100 on the x axis, and three walks per face.
struct strip : object_fixture {
    std::vector<int32_t> walks;

    explicit strip(int n) : object_fixture(points(n), corners(n))
    {
        for (obj3d_vertex &v : records) {
            v.cam_x = v.x;
            v.cam_y = 0.0f;
            v.cam_z = 100.0f;
        }
        walks.resize(static_cast<size_t>(n) * extra3d_walk_face_entries);
        obj3d_face_walks_free_start(walks.data(), &obj, extra3d_walk_length);
    }
    static std::vector<std::array<float, 3>> points(int n)
    {
        std::vector<std::array<float, 3>> p;
        for (int i = 0; i < n + 2; ++i)
            p.push_back({static_cast<float>(i), i % 2 ? 1.0f : 0.0f, 0.0f});
        return p;
    }
    static std::vector<std::array<int, 3>> corners(int n)
    {
        std::vector<std::array<int, 3>> f;
        for (int i = 0; i < n; ++i)
            f.push_back({i, i + 1, i + 2});
        return f;
    }
};

class Extra3dWalks : public ::testing::Test {
protected:
    source_env env{walk_w, walk_h};
    std::vector<uint32_t> frame = std::vector<uint32_t>(static_cast<size_t>(walk_w) * walk_h);
    draw_recorder rec{false};
    std::vector<int32_t> hits = std::vector<int32_t>(600, 0);
    int32_t saved_max = extra3d_data.max_faces;

    void SetUp() override { extra3d_data.max_faces = 600; }
    void TearDown() override { extra3d_data.max_faces = saved_max; }

    // The channel's context over the strip.
    void use(strip &s, int c = 0)
    {
        extra3d_cb[c] = {};
        extra3d_cb[c].obj = &s.obj;
        extra3d_cb[c].walks = s.walks.data();
        extra3d_cb[c].hits = hits.data();
    }
    size_t lines() const { return rec.of(draw_call::line_aa).size(); }
};

// A walk along the x axis at depth 100: vertex i at x = i.
struct line_walk : object_fixture {
    std::vector<int32_t> walk;
    line_walk() : object_fixture(strip::points(33), {})
    {
        for (obj3d_vertex &v : records) {
            v.cam_x = v.x;
            v.cam_y = 0.0f;
            v.cam_z = 100.0f;
        }
        for (int32_t i = 0; i < 32; ++i)
            walk.push_back(i);
    }
};

// The sample index of the curve's walk whose parameter lies nearest to target: t counts up
// from 0 in single-precision steps of 0.05, as the curve is sampled at a depth below 1000.
int sample_at(float target)
{
    float t = 0.0f;
    int best = 0;
    float gap = 1e9f;
    for (int i = 0; t < 40.0f; ++i, t += 0.05f)
        if (std::fabs(t - target) < gap) {
            gap = std::fabs(t - target);
            best = i;
        }
    return best;
}

TEST_F(Extra3dWalks, CurvesHaveTheWalksSegmentsAndNothingWhenTooShortOrClipped)
{
    line_walk w;
    struct row {
        int32_t count;
        int clipped; // walk entry clipped, -1 none
        float last_x; // camera x where the curve ends (the last midpoint drawn)
    };
    // 32 entries: 30 walk vertices after the start, 29 segments ending at the midpoint of
    // vertices 29 and 30; 16 entries: 13 segments ending at 13.5.
    for (const row &r : {row{32, -1, 29.5f}, row{16, -1, 13.5f}, row{2, -1, 0}, row{32, 1, 0}, row{32, 2, 0}}) {
        rec.clear();
        for (obj3d_vertex &v : w.records)
            v.clipped = 0;
        if (r.clipped > 0)
            w.records[static_cast<size_t>(r.clipped)].clipped = 1;
        extra3d_draw_walk(frame.data(), &w.obj, w.walk.data(), r.count, 255, 0.0f);
        const std::vector<draw_call> l = rec.of(draw_call::line_aa);
        if (r.last_x == 0) {
            EXPECT_TRUE(l.empty()) << r.count << " " << r.clipped;
            continue;
        }
        ASSERT_FALSE(l.empty()) << r.count;
        // The samples stop short of the last segment's end by less than one step.
        const float end = 640.0f + r.last_x * 40.96f;
        EXPECT_LT(l.back().x1, end + 1) << r.count;
        EXPECT_GT(l.back().x1, end - 0.05f * 40.96f - 1) << r.count;
        EXPECT_EQ(l.front().x0, 640); // the curve starts at the walk's start
        EXPECT_EQ(l.front().skip_first, 1);
    }
}

TEST_F(Extra3dWalks, CurveAlphaIsHalvedAndKeepsItsLowByte)
{
    line_walk w;
    for (const auto &[given, drawn] : {std::pair{255, 127}, {96, 48}, {600, 44}, {-100, 206}}) {
        rec.clear();
        extra3d_draw_walk(frame.data(), &w.obj, w.walk.data(), 32, given, 0.0f);
        ASSERT_FALSE(rec.of(draw_call::line_aa).empty());
        EXPECT_EQ(rec.of(draw_call::line_aa)[0].alpha, drawn) << given;
    }
}

TEST_F(Extra3dWalks, CurvesFanOutFromTheirStartWithTheSpread)
{
    line_walk w;
    // Point 16 of the list is the midpoint of walk vertices 8 and 9 (x = 8.5), point 32 that
    // of 16 and 17 (x = 16.5): 1.01 and 1.16 times as far from the start with spread 1.25.
    struct row {
        float spread;
        float f16, f32;
    };
    for (const row &r : {row{0.0f, 1.0f, 1.0f}, row{1.25f, 1.01f, 1.16f}}) {
        rec.clear();
        extra3d_draw_walk(frame.data(), &w.obj, w.walk.data(), 32, 255, r.spread);
        const std::vector<draw_call> l = rec.of(draw_call::line_aa);
        // Line k ends at sample k + 1; sample at t = 8 is point 16, at t = 16 point 32.
        const draw_call &at8 = l[static_cast<size_t>(sample_at(8.0f) - 1)];
        const draw_call &at16 = l[static_cast<size_t>(sample_at(16.0f) - 1)];
        EXPECT_NEAR(at8.x1, 640.0f + 8.5f * r.f16 * 40.96f, 1.0f) << r.spread;
        EXPECT_NEAR(at16.x1, 640.0f + 16.5f * r.f32 * 40.96f, 1.0f) << r.spread;
    }
}

TEST_F(Extra3dWalks, HitWindowDrawsAndStampsItsFacesOnce)
{
    strip s(40);
    use(s);
    extra3d_cb[0].first = 10;
    extra3d_cb[0].span = 5;
    env.set_clock(5000);
    hits[12] = 777;
    std::vector<int> drawn;
    for (int32_t i = 0; i < 40; ++i) {
        rec.clear();
        extra3d_face_walks_hit_cb(frame.data(), 0, &s.faces[static_cast<size_t>(i)]);
        if (lines() > 0)
            drawn.push_back(i);
    }
    EXPECT_EQ(drawn, (std::vector<int>{10, 11, 12, 13, 14, 15}));
    for (int32_t i = 0; i < 40; ++i)
        EXPECT_EQ(hits[static_cast<size_t>(i)], i == 12 ? 777 : (i >= 10 && i <= 15 ? 5000 : 0)) << i;
}

TEST_F(Extra3dWalks, BandWindowTakesTheLowByteAndFadesFromTheCentre)
{
    strip s(520);
    use(s);
    extra3d_cb[0].first = 252;
    extra3d_cb[0].span = 5;
    std::vector<int> drawn;
    for (int32_t i = 0; i < 520; ++i) {
        rec.clear();
        extra3d_cb[0].xcentre = s.faces[static_cast<size_t>(i)].corner[0]->cam_x;
        extra3d_face_walks_band_cb(frame.data(), 0, &s.faces[static_cast<size_t>(i)]);
        if (lines() > 0)
            drawn.push_back(i);
    }
    EXPECT_EQ(drawn, (std::vector<int>{252, 253, 254, 255, 508, 509, 510, 511}));
    EXPECT_TRUE(std::all_of(hits.begin(), hits.end(), [](int32_t h) { return h == 0; }));
    // At the centre the alpha argument is 255 (drawn at 127); 10 units away 185 (92).
    obj3d_face &f = s.faces[253];
    for (const auto &[offset, alpha] : {std::pair{0.0f, 127}, {10.0f, 92}, {-10.0f, 92}, {100.0f, 0}}) {
        rec.clear();
        extra3d_cb[0].xcentre = f.corner[0]->cam_x + offset;
        extra3d_face_walks_band_cb(frame.data(), 0, &f);
        ASSERT_FALSE(rec.of(draw_call::line_aa).empty());
        EXPECT_EQ(rec.of(draw_call::line_aa)[0].alpha, alpha) << offset;
    }
}

TEST_F(Extra3dWalks, BlinkDrawsOneWalkOfTheFacesOfTheTimeSlot)
{
    strip s(40);
    use(s);
    for (const auto &[now, bits] : {std::pair{0, 0}, {63, 0}, {64, 1}, {900, 14}, {960, 0}}) {
        env.set_clock(now);
        std::vector<int> drawn;
        for (int32_t i = 0; i < 40; ++i) {
            rec.clear();
            extra3d_face_walk_blink_cb(frame.data(), 0, &s.faces[static_cast<size_t>(i)]);
            if (lines() > 0) {
                drawn.push_back(i);
                EXPECT_EQ(rec.of(draw_call::line_aa)[0].alpha, 48);
            }
        }
        std::vector<int> want;
        for (int i = bits; i < 40; i += 16)
            want.push_back(i);
        EXPECT_EQ(drawn, want) << now;
    }
}

TEST_F(Extra3dWalks, SpinAlphasFollowTheFirstCornerAndTheSpreadTheIndex)
{
    strip s(120);
    use(s);
    env.set_clock(0);
    obj3d_face &f = s.faces[100];
    f.corner[0]->x = 0.5f;
    f.corner[0]->y = -0.25f;
    f.corner[0]->z = 0.25f;
    f.normal->cam_z = 0.0f;
    extra3d_face_walks_spin_cb(frame.data(), 0, &f);
    const std::vector<draw_call> l = rec.of(draw_call::line_aa);
    ASSERT_FALSE(l.empty());
    // Alpha arguments 144, 96, 48 for the three walks, drawn at half; 16 entries each.
    std::vector<int32_t> alphas;
    for (const draw_call &c : l)
        if (alphas.empty() || alphas.back() != c.alpha)
            alphas.push_back(c.alpha);
    EXPECT_EQ(alphas, (std::vector<int32_t>{72, 48, 24}));
    // The turn follows the clock from face to face, back to an earlier time as well.
    for (const int32_t now : {2500, 2500, 91234, 0, -700}) {
        env.set_clock(now);
        const float t = static_cast<float>(now);
        float rx = 0, ry = 0, rz = 0;
        rotate_3d(&rx, &ry, &rz, 0.5f, -0.25f, 0.25f, t / 400.0f, t / 555.0f, t / 333.0f);
        const int32_t want[3] = {static_cast<int32_t>(192.0f - 192.0f * rz), std::abs(static_cast<int32_t>(192.0f * rx)),
                                 std::abs(static_cast<int32_t>(192.0f * ry))};
        rec.clear();
        extra3d_face_walks_spin_cb(frame.data(), 0, &f);
        std::vector<int32_t> drawn;
        for (const draw_call &c : rec.of(draw_call::line_aa))
            if (drawn.empty() || drawn.back() != c.alpha)
                drawn.push_back(c.alpha);
        std::vector<int32_t> halved;
        for (const int32_t w : want)
            if (halved.empty() || halved.back() != (((w * 128) >> 8) & 255))
                halved.push_back(((w * 128) >> 8) & 255);
        EXPECT_EQ(drawn, halved) << now;
    }
    rec.clear();
    f.normal->cam_z = -0.01f;
    extra3d_face_walks_spin_cb(frame.data(), 0, &f);
    EXPECT_EQ(lines(), 0u);
}

TEST(Extra3dSpinGrey, EachFacesSpinWalksGiveTheGreyPlaneTheBytesTheyGiveTheGreyFrame)
{
    // Faces at the model's first, middle and last index, one turned away and two whose index
    // lies outside the model's faces, at two spreads: on a grey frame and on its plane of one
    // byte a pixel, each face's three walks must give every channel the same bytes, and draw
    // exactly when the face looks toward the camera and is one of the model's.
    source_env env{walk_w, walk_h};
    const auto saved_strip = source_draw.line_aa_strip;
    source_draw.line_aa_strip = line_aa_strip;
    strip s(120);
    for (size_t i = 0; i < s.records.size(); ++i) {
        obj3d_vertex &v = s.records[i];
        v.cam_x = (static_cast<float>(i) - 60.0f) * 0.12f;
        v.cam_y = static_cast<float>(static_cast<int>(i % 7) - 3) * 0.7f;
        v.cam_z = 90.0f + static_cast<float>(i % 5);
    }
    extra3d_cb[0] = {};
    extra3d_cb[0].obj = &s.obj;
    extra3d_cb[0].walks = s.walks.data();
    env.set_clock(1234);
    struct face_case {
        int32_t index;
        float normal_z;
        bool draws;
    };
    const face_case cases[] = {{0, 1.0f, true},    {60, 0.0f, true},    {119, 0.5f, true},
                               {60, -0.5f, false}, {120, 1.0f, false}, {-1, 1.0f, false}};
    for (const float spread : {0.0f, 2.5f})
        for (const face_case &c : cases) {
            extra3d_cb[0].spread = spread;
            obj3d_face face = s.faces[static_cast<size_t>(std::clamp(c.index, 0, 119))];
            obj3d_vertex normal = *face.normal;
            normal.cam_z = c.normal_z;
            face.normal = &normal;
            face.index = c.index;
            std::vector<uint32_t> frame(static_cast<size_t>(walk_w) * walk_h);
            std::vector<uint8_t> plane(frame.size());
            for (size_t i = 0; i < frame.size(); ++i) {
                plane[i] = static_cast<uint8_t>(i * 37 % 211);
                frame[i] = plane[i] * 0x010101u;
            }
            const std::vector<uint8_t> before = plane;
            extra3d_face_walks_spin_cb(frame.data(), 0, &face);
            extra3d_face_walks_spin_grey(plane.data(), 0, &face);
            size_t same = 0;
            for (size_t i = 0; i < frame.size(); ++i)
                same += frame[i] == plane[i] * 0x010101u;
            EXPECT_EQ(same, frame.size()) << "face " << c.index << " spread " << spread;
            EXPECT_EQ(plane != before, c.draws) << "face " << c.index << " spread " << spread;
        }
    source_draw.line_aa_strip = saved_strip;
}

TEST(Extra3dHitAge, DividesByTheLifeLessThreeTimesTheStampsRemainderBySeven)
{
    float s = 0;
    ASSERT_TRUE(extra3d_hit_age(8000, 7000, 200, s));
    EXPECT_FLOAT_EQ(s, 5.0f);
    ASSERT_TRUE(extra3d_hit_age(8000, 7006, 200, s));
    EXPECT_FLOAT_EQ(s, 994.0f / 182.0f);
    ASSERT_TRUE(extra3d_hit_age(6000, 7000, 200, s));
    EXPECT_FLOAT_EQ(s, -5.0f);
    EXPECT_FALSE(extra3d_hit_age(8000, 7000, 0, s));
}

// One face in camera space for the ring and spike callbacks.
struct ring_face : object_fixture {
    ring_face() : object_fixture({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}})
    {
        const float at[3][3] = {{-10, -10, 100}, {10, -10, 100}, {0, 10, 100}};
        for (int i = 0; i < 3; ++i) {
            records[static_cast<size_t>(i)].cam_x = at[i][0];
            records[static_cast<size_t>(i)].cam_y = at[i][1];
            records[static_cast<size_t>(i)].cam_z = at[i][2];
        }
        normal().cam_x = 0.0f;
        normal().cam_y = 0.0f;
        normal().cam_z = 0.0f;
    }
    obj3d_vertex &normal() { return records[3]; }
    obj3d_face *face() { return &faces[0]; }
};

// The screen position of a camera-space point (focal 4096 on 1280 x 720).
std::array<int32_t, 2> screen(float x, float y, float z)
{
    return {static_cast<int32_t>(640.0f + x * 4096.0f / z), static_cast<int32_t>(360.0f - y * 4096.0f / z)};
}

TEST_F(Extra3dWalks, RingsStayUntilHitThenFlyAlongTheNormalAndVanish)
{
    ring_face rf;
    extra3d_cb[0] = {};
    extra3d_cb[0].hits = hits.data();
    extra3d_cb[0].life = 200;
    env.set_clock(8000);
    struct row {
        int32_t hit;
        int32_t shrink;
        bool drawn;
    };
    // Stamps that are multiples of 7 divide by the whole life: ages 5, 25.02, 50.5 (gone)
    // and, stamped after the clock, -5.01.
    const row rows[] = {{0, 0, true},     {7000, 0, true},  {7000, 1, true},
                        {2996, 1, true},  {-2100, 0, false}, {9002, 0, true}};
    for (const row &r : rows) {
        rec.clear();
        hits[0] = r.hit;
        extra3d_cb[0].shrink = r.shrink;
        rf.normal().cam_z = 0.5f;
        extra3d_face_ring_cb(frame.data(), 0, rf.face());
        const std::vector<draw_call> l = rec.of(draw_call::line_aa);
        ASSERT_EQ(l.size(), r.drawn ? 30u : 0u) << r.hit;
        if (!r.drawn)
            continue;
        // The outline starts at the midpoint of B and C, (5, 0, 100), moved by s N with
        // N = (0, 0, 0.5); with shrink, w of the way to the moved centre (0, -10/3).
        const float age = r.hit ? static_cast<float>(8000 - r.hit) / 200.0f : 0.0f;
        const float w = r.shrink ? static_cast<float>(std::sin(age * 1.5707963265 / 50)) : 0.0f;
        const std::array<int32_t, 2> start = screen(5 - 5 * w, (-10.0f / 3) * w, 100 + 0.5f * age);
        EXPECT_NEAR(l[0].x0, start[0], 1) << r.hit << " " << r.shrink;
        EXPECT_NEAR(l[0].y0, start[1], 1) << r.hit << " " << r.shrink;
        EXPECT_EQ(l[0].alpha, 127);
    }
}

TEST_F(Extra3dWalks, TheRingTurnsTheNormalOutwardAndTheFrontRingSkipsFacesTurnedAway)
{
    ring_face rf;
    extra3d_cb[0] = {};
    extra3d_cb[0].hits = hits.data();
    extra3d_cb[0].life = 200;
    // Corner A lies at x = -10, y = -10: the normal's x and y are made negative.
    rf.normal().cam_x = 0.6f;
    rf.normal().cam_y = -0.3f;
    rf.normal().cam_z = -0.5f;
    extra3d_face_ring_front_cb(frame.data(), 0, rf.face());
    EXPECT_EQ(lines(), 0u);
    EXPECT_EQ(rf.normal().cam_x, 0.6f) << "the front ring returns before the sign fix";
    extra3d_face_ring_cb(frame.data(), 0, rf.face());
    EXPECT_EQ(rf.normal().cam_x, -0.6f);
    EXPECT_EQ(rf.normal().cam_y, -0.3f);
    ASSERT_EQ(lines(), 30u);
    EXPECT_EQ(rec.of(draw_call::line_aa)[0].alpha, 126); // 382 keeps its low byte
    // The spike, drawn later in the same frame, sees the fixed normal: with s = 5 and k = 2
    // its apex G - N * 2.5 moves toward +x.
    hits[0] = 7000;
    env.set_clock(8000);
    rf.normal().cam_z = 0.5f;
    rec.clear();
    extra3d_face_spike_cb(frame.data(), 0, rf.face());
    ASSERT_EQ(lines(), 2u);
    const float gx = (-10.0f + 10 + 0) / 3, gy = (-10.0f - 10 + 10) / 3;
    const std::array<int32_t, 2> apex = screen(gx + 0.6f * 2.5f, gy + 0.3f * 2.5f, 100 - 0.5f * 2.5f);
    EXPECT_NEAR(rec.of(draw_call::line_aa)[0].x1, apex[0], 1);
    EXPECT_NEAR(rec.of(draw_call::line_aa)[0].y1, apex[1], 1);
    // A corner on the positive side makes the component positive; a zero corner keeps it.
    hits[0] = 0;
    rf.records[0].cam_x = 4.0f;
    rf.records[0].cam_y = 0.0f;
    extra3d_face_ring_cb(frame.data(), 0, rf.face());
    EXPECT_EQ(rf.normal().cam_x, 0.6f);
    EXPECT_EQ(rf.normal().cam_y, -0.3f);
}

TEST_F(Extra3dWalks, SpikesOfHitEvenFacesMoveAtTheirIndexesSpeed)
{
    ring_face rf;
    extra3d_cb[0] = {};
    extra3d_cb[0].hits = hits.data();
    extra3d_cb[0].life = 200;
    env.set_clock(8000);
    rf.normal().cam_x = 1.0f; // along x: the apex moves by s / k units to the left of G
    rf.normal().cam_z = 0.0f;
    rf.records[0].cam_x = 0.0f; // no sign fix in the spike anyway
    const float gx = (0.0f + 10 + 0) / 3, gy = (-10.0f - 10 + 10) / 3;
    struct row {
        int32_t index;
        int32_t hit;
        float move; // s / k, 0 for no spike
    };
    // Age 5 (hit at 7000): k = 2, 3, 6, 7 for the indices 0, 64, 256, 320.
    const row rows[] = {{0, 7000, 2.5f}, {64, 7000, 5.0f / 3}, {256, 7000, 5.0f / 6}, {320, 7000, 5.0f / 7},
                        {1, 7000, 0},    {2, 0, 0},             {4, -14000, 0}}; // odd, not hit, age 110
    for (const row &r : rows) {
        rec.clear();
        rf.faces[0].index = r.index;
        std::fill(hits.begin(), hits.end(), 0);
        hits[static_cast<size_t>(r.index)] = r.hit;
        extra3d_face_spike_cb(frame.data(), 0, rf.face());
        if (r.move == 0) {
            EXPECT_EQ(lines(), 0u) << r.index;
            continue;
        }
        ASSERT_EQ(lines(), 2u) << r.index;
        const std::array<int32_t, 2> apex = screen(gx - r.move, gy, 100);
        EXPECT_NEAR(rec.of(draw_call::line_aa)[0].x1, apex[0], 1) << r.index;
        EXPECT_NEAR(rec.of(draw_call::line_aa)[1].x1, apex[0], 1) << r.index;
        EXPECT_EQ(rec.of(draw_call::line_aa)[0].alpha, 200); // trunc(2 * 100)
        EXPECT_EQ(rec.of(draw_call::line_aa)[0].skip_first, 0);
    }
    // G at depth 150: 300, drawn at 44.
    for (obj3d_vertex &v : rf.records)
        v.cam_z = 150.0f;
    rf.normal().cam_z = 0.0f;
    rf.faces[0].index = 0;
    hits[0] = 7000;
    rec.clear();
    extra3d_face_spike_cb(frame.data(), 0, rf.face());
    ASSERT_EQ(lines(), 2u);
    EXPECT_EQ(rec.of(draw_call::line_aa)[0].alpha, 44);
}

} // namespace
