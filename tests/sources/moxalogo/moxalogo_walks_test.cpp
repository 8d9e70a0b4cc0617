// The walks over a mesh, their point lists, the ribbon and line drawings, and the logo
// tiles.
#include "tests/sources/moxalogo/moxalogo_fixture.h"
#include "tests/support/draw_recorder.h"
#include "tests/support/log_capture.h"

#include "gfx/alpha.h"
#include "platform/platform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <set>
#include <vector>

namespace {

using namespace moxalogo_test;

// An obj3d over vectors: the points as file vertices (camera space = model space, in view)
// and one normal record per face.
struct test_mesh {
    test_mesh(const std::vector<std::array<float, 3>> &points, const std::vector<std::array<int, 3>> &tris)
        : records(points.size() + tris.size()), faces(tris.size())
    {
        for (size_t i = 0; i < points.size(); ++i) {
            obj3d_vertex &v = records[i];
            v.x = v.cam_x = points[i][0];
            v.y = v.cam_y = points[i][1];
            v.z = v.cam_z = points[i][2];
            v.index = static_cast<int32_t>(i);
        }
        for (size_t f = 0; f < tris.size(); ++f) {
            for (int c = 0; c < 3; ++c)
                faces[f].corner[c] = &records[static_cast<size_t>(tris[f][c])];
            faces[f].normal = &records[points.size() + f];
            faces[f].index = static_cast<int32_t>(f);
        }
        obj.record_count = static_cast<int32_t>(records.size());
        obj.face_count = static_cast<int32_t>(faces.size());
        obj.vertices = records.data();
        obj.faces = faces.data();
    }
    std::vector<obj3d_vertex> records;
    std::vector<obj3d_face> faces;
    obj3d obj{};
};

// A strip of n triangles over n + 2 points along x at depth z.
test_mesh strip(int n, float z = 500.0f)
{
    std::vector<std::array<float, 3>> points;
    for (int i = 0; i < n + 2; ++i)
        points.push_back({static_cast<float>(i * 6 - 3 * n), static_cast<float>((i % 2) * 8 - 4), z});
    std::vector<std::array<int, 3>> tris;
    for (int i = 0; i < n; ++i)
        tris.push_back({i, i + 1, i + 2});
    return test_mesh(points, tris);
}

// A walk of 0, 1, 2, ... (length entries).
std::vector<int32_t> straight_walk(int32_t length)
{
    std::vector<int32_t> w(static_cast<size_t>(length));
    for (int32_t i = 0; i < length; ++i)
        w[static_cast<size_t>(i)] = i;
    return w;
}

TEST(MoxalogoWalks, TableRoomCoversTheRoundedUpWalkCount)
{
    const std::pair<int32_t, int32_t> cases[] = {{0, 0}, {1, 1}, {3, 1}, {4, 3}, {5, 3}, {10, 6}, {400, 300}};
    for (const auto &[faces, room] : cases) {
        EXPECT_EQ(moxalogo_walk_room(faces), room) << faces;
        EXPECT_GE(moxalogo_walk_room(faces), (faces + 3) / 4) << faces;
    }
}

TEST(MoxalogoWalks, EveryFourthFaceStartsOneWalk)
{
    test_mesh m = strip(10);
    std::vector<int32_t> table(64 * 6, -7);
    sys_srand(201527);
    moxalogo_mesh_walk(table.data(), &m.obj, 4, 3, 64);
    // Three walks, from corner 0 of faces 0, 4 and 8, 192 entries in all.
    EXPECT_EQ(table[0], 0);
    EXPECT_EQ(table[64], 4);
    EXPECT_EQ(table[128], 8);
    for (size_t i = 0; i < 192; ++i) {
        ASSERT_GE(table[i], 0) << i;
        ASSERT_LT(table[i], 12) << i;
        if (i % 64 != 0) { // each step moves to a neighbour on the strip
            EXPECT_LE(std::abs(table[i] - table[i - 1]), 2) << i;
        }
    }
    EXPECT_EQ(table[192], -7);

    // Three faces still make one walk.
    test_mesh small = strip(3);
    std::vector<int32_t> one(64 * static_cast<size_t>(moxalogo_walk_room(3)), -7);
    moxalogo_mesh_walk(one.data(), &small.obj, 4, 3, 64);
    EXPECT_EQ(one[0], 0);
    EXPECT_NE(one[63], -7);
}

TEST(MoxalogoWalks, AVertexContinuesThroughItsFirstEightFaces)
{
    // A fan of 10 faces around vertex 0: (0, k + 1, k + 2).
    std::vector<std::array<float, 3>> points(12, {0, 0, 500});
    std::vector<std::array<int, 3>> tris;
    for (int k = 0; k < 10; ++k)
        tris.push_back({0, k + 1, k + 2});
    test_mesh m(points, tris);
    std::set<int32_t> seen;
    for (uint32_t seed = 1; seed < 300; ++seed) {
        std::vector<int32_t> table(64 * 6);
        sys_srand(seed);
        moxalogo_mesh_walk(table.data(), &m.obj, 4, 3, 2);
        for (int w = 0; w < 3; ++w) {
            EXPECT_EQ(table[static_cast<size_t>(2 * w)], 0);
            seen.insert(table[static_cast<size_t>(2 * w + 1)]);
        }
    }
    // Face 0 counts as just crossed, so vertex 1 (on face 0 only) needs eight picks of
    // face 0 in a row; faces 8 and 9 (vertices 10, 11) are never candidates.
    EXPECT_EQ(*seen.begin(), 2);
    EXPECT_EQ(*seen.rbegin(), 9);
}

TEST(MoxalogoWalks, ThePreviousFaceIsRedrawnAtMostSevenTimes)
{
    // One face: the walk starts as if it had crossed face 0, its only face; the pick stands
    // after one draw and seven re-draws, then corners are drawn until one is not vertex 0.
    test_mesh m = strip(1);
    for (uint32_t seed : {1u, 77u, 4919u}) {
        std::vector<int32_t> table(64);
        sys_srand(seed);
        moxalogo_mesh_walk(table.data(), &m.obj, 4, 3, 2);
        uint32_t state = seed;
        for (int i = 0; i < 8; ++i)
            sys_rand_next(&state);
        int corner = 0;
        while (corner == 0)
            corner = sys_rand_next(&state) % 3;
        EXPECT_EQ(table[1], corner) << seed;
        EXPECT_EQ(sys_rand_state(), state) << seed;
    }
}

TEST(MoxalogoWalks, AFaceOfOneVertexEndsTheWalkInPlace)
{
    // Face 0 has all three corners at vertex 0: no corner leads elsewhere.
    test_mesh m({{0, 0, 500}, {1, 0, 500}}, {{0, 0, 0}});
    std::vector<int32_t> table(64, -7);
    moxalogo_mesh_walk(table.data(), &m.obj, 4, 3, 64);
    for (int32_t v : table)
        EXPECT_EQ(v, 0);
}

TEST(MoxalogoWalks, PointListsStopAtClippedVertices)
{
    test_mesh m = strip(70);
    const auto walk = straight_walk(64);
    moxalogo_point pts[moxalogo_point_room];
    EXPECT_EQ(moxalogo_walk_points(&m.obj, walk.data(), 64, pts), 125);
    EXPECT_FLOAT_EQ(pts[2].x, (m.records[1].cam_x + m.records[2].cam_x) / 2);
    EXPECT_EQ(moxalogo_walk_points(&m.obj, walk.data(), 2, pts), 1);
    m.records[5].clipped = 1;
    EXPECT_EQ(moxalogo_walk_points(&m.obj, walk.data(), 64, pts), 9);
    m.records[1].clipped = 1;
    EXPECT_EQ(moxalogo_walk_points(&m.obj, walk.data(), 64, pts), 1);
    // Long walks stop at 129 points; indices beyond the vertices end the list.
    const auto long_walk = straight_walk(70);
    m.records[1].clipped = m.records[5].clipped = 0;
    EXPECT_EQ(moxalogo_walk_points(&m.obj, long_walk.data(), 70, pts), 129);
    const std::vector<int32_t> bad = {0, 1, 999, 2};
    EXPECT_EQ(moxalogo_walk_points(&m.obj, bad.data(), 4, pts), 1);

    const std::pair<float, float> steps[] = {{999, 0.05f}, {1000, 0.1f}, {4999, 0.1f}, {5000, 0.2f}};
    for (const auto &[depth, step] : steps)
        EXPECT_EQ(moxalogo_walk_step(depth), step) << depth;
}

class MoxalogoDrawings : public ::testing::Test {
protected:
    MoxalogoDrawings()
    {
        engine_tables();
        img_alloc_rgba(&moxalogo_colors, 9, 11);
        for (int i = 0; i < 99; ++i)
            for (int k = 0; k < 4; ++k)
                moxalogo_colors.pixels[4 * i + k] = static_cast<uint8_t>(i + 10 * k);
        img_alloc_rgba(&moxalogo_logo, W, H);
        for (int i = 0; i < W * H; ++i)
            reinterpret_cast<uint32_t *>(moxalogo_logo.pixels)[i] = 0xFF00FF00u;
    }
    ~MoxalogoDrawings() override
    {
        for (picture *p : {&moxalogo_colors, &moxalogo_logo}) {
            picture_free(p);
            *p = picture{};
        }
    }
    static constexpr int32_t W = 320, H = 240;
    source_env env{W, H};
    std::vector<uint32_t> frame = std::vector<uint32_t>(W * (H + 1), 0);
    test_mesh mesh = strip(20);
    std::vector<int32_t> walk = straight_walk(20);
};

TEST_F(MoxalogoDrawings, RibbonColoursRunAcrossTheSwatch)
{
    moxalogo_rows_data[2].scene_ms = 1200;
    draw_recorder rec;
    moxalogo_draw_walk(frame.data(), 13, 2, &mesh.obj, walk.data(), 20, 0.0f, 0.0f, 8.0f);
    const auto tris = rec.of(draw_call::tri_fill_alpha);
    ASSERT_GE(tris.size(), 3u);
    // Walk 13 takes swatch 2: pixels 18 and 26, their bytes as R, G, B.
    EXPECT_EQ(tris[0].rgb[0], 18);
    EXPECT_EQ(tris[0].rgb[1], 28);
    EXPECT_EQ(tris[0].rgb[2], 38);
    const size_t m = (tris.size() + 3) / 2; // 2 (m - 1) - 1 triangles
    EXPECT_EQ(tris.size(), 2 * (m - 1) - 1);
    // The last segment, m - 2: start + ((8 * 255 * (m - 2)) / (m - 1)) / 256.
    const int last = 18 + static_cast<int>((8 * 255 * (m - 2)) / (m - 1)) / 256;
    EXPECT_EQ(tris.back().rgb[0], last);
    for (const auto &t : tris) {
        EXPECT_EQ(t.alpha, tris[0].alpha);
        EXPECT_EQ(t.channel, 2);
    }
    EXPECT_GT(tris[0].alpha, 200); // about the depth 500 / 2, held to 255
}

TEST_F(MoxalogoDrawings, RibbonTurnsIntoTheLogoOverTime)
{
    const auto alpha_fills = [&](float scene) {
        moxalogo_rows_data[1].scene_ms = scene;
        std::fill(frame.begin(), frame.end(), 0u);
        draw_recorder rec;
        moxalogo_draw_walk(frame.data(), 0, 1, &mesh.obj, walk.data(), 20, 0.0f, 0.0f, 8.0f);
        return rec.of(draw_call::tri_fill_alpha).size();
    };
    const size_t all = alpha_fills(0);
    ASSERT_GT(all, 10u);
    EXPECT_EQ(alpha_fills(1200), all);
    const size_t half = alpha_fills(1950);
    EXPECT_GT(half, all / 4);
    EXPECT_LT(half, 3 * all / 4);
    EXPECT_EQ(alpha_fills(2700), 0u);
    // The logo's green came through.
    EXPECT_TRUE(std::any_of(frame.begin(), frame.end(), [](uint32_t p) { return (p & 0xFF00u) > 0x8000u; }));
}

TEST_F(MoxalogoDrawings, RibbonOfOneSampleDrawsNothing)
{
    draw_recorder rec;
    // A window of length 0.01 holds at most one sample of step 0.05.
    moxalogo_draw_walk(frame.data(), 0, 0, &mesh.obj, walk.data(), 20, 0.0f, 0.5f, 0.01f);
    // Vertex 1 clipped: the point list is P0 alone.
    mesh.records[1].clipped = 1;
    moxalogo_draw_walk(frame.data(), 0, 0, &mesh.obj, walk.data(), 20, 0.0f, 0.0f, 8.0f);
    moxalogo_draw_walk_lines(frame.data(), 0, &mesh.obj, walk.data(), 20, 255);
    EXPECT_TRUE(rec.calls().empty());
    EXPECT_TRUE(std::all_of(frame.begin(), frame.end(), [](uint32_t p) { return p == 0; }));
}

TEST_F(MoxalogoDrawings, LinesJoinDeepSamples)
{
    env.set_clock(12345);
    {
        draw_recorder rec;
        moxalogo_draw_walk_lines(frame.data(), 3, &mesh.obj, walk.data(), 20, 201);
        const auto lines = rec.of(draw_call::line_aa);
        // 20 entries: 37 points, 17 segments sampled every 0.05.
        EXPECT_GE(lines.size(), 330u);
        EXPECT_LE(lines.size(), 340u);
        for (const auto &l : lines) {
            EXPECT_EQ(l.rgb[0], 0);
            EXPECT_EQ(l.rgb[1], 64);
            EXPECT_EQ(l.rgb[2], 192);
            EXPECT_EQ(l.alpha, 100);
            EXPECT_EQ(l.skip_first, 1);
        }
        // Consecutive lines join.
        for (size_t i = 1; i < lines.size(); ++i) {
            EXPECT_EQ(lines[i].x0, lines[i - 1].x1);
            EXPECT_EQ(lines[i].y0, lines[i - 1].y1);
        }
    }
    // Samples within 40 of the camera plane draw nothing.
    test_mesh near = strip(20, 30.0f);
    draw_recorder rec;
    moxalogo_draw_walk_lines(frame.data(), 3, &near.obj, walk.data(), 20, 201);
    EXPECT_TRUE(rec.of(draw_call::line_aa).empty());
}

TEST_F(MoxalogoDrawings, TilesFlyHomeAsTheLevelRises)
{
    // A logo of distinct opaque pixels.
    for (int i = 0; i < W * H; ++i)
        reinterpret_cast<uint32_t *>(moxalogo_logo.pixels)[i] = 0xFF000000u | static_cast<uint32_t>(i * 2654435761u >> 8);
    const auto tiles = [&](int32_t level) {
        std::vector<uint32_t> f(static_cast<size_t>(W) * (H + 1), 0);
        moxalogo_logo_tiles(f.data(), level);
        return f;
    };
    const std::vector<uint32_t> empty(static_cast<size_t>(W) * (H + 1), 0);
    EXPECT_EQ(tiles(1), empty);
    EXPECT_EQ(tiles(-100000), empty);
    EXPECT_NE(tiles(40), empty);
    // Every tile at home with alpha 255: the picture drawn whole in one piece.
    std::vector<uint32_t> home(static_cast<size_t>(W) * (H + 1), 0);
    img_draw_alpha(home.data(), 0, 0, W, H, &moxalogo_logo, 0, 0, 1, 0, 255);
    EXPECT_EQ(tiles(510), home);
    EXPECT_EQ(tiles(768), home);
    EXPECT_EQ(tiles(100000), home);
    EXPECT_NE(tiles(300), home);
    // Seeded with 4919 the first draw is 16102: tile 0 has alpha L - 219.
    sys_srand(4919);
    EXPECT_EQ(sys_rand(), 16102);
}

} // namespace
