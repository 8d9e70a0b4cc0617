#include "gfx/picture.h"
#include "r3d/triangle.h"
#include "tests/r3d/runs.h"
#include "tests/r3d/screen_triangle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <thread>
#include <vector>

namespace {

constexpr uint32_t textured_background = 0x5A102030;

// A 32-bit picture whose texel (x, y) is 0xAB000000 + y * 256 + x.
struct test_texture {
    picture pic{};
    std::vector<uint32_t> px;
    test_texture(int32_t w, int32_t h) : px(static_cast<size_t>(w) * h)
    {
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x)
                px[static_cast<size_t>(y) * w + x] = 0xAB000000u + static_cast<uint32_t>(y * 256 + x);
        pic.type = 2;
        pic.width = w;
        pic.height = h;
        pic.pixels = reinterpret_cast<uint8_t *>(px.data());
    }
};

uint32_t texel(int32_t x, int32_t y)
{
    return 0xAB000000u + static_cast<uint32_t>(y * 256 + x);
}

// Corners with their texture coordinates and depth.
struct textured_corner {
    int32_t x, y;
    float u, v, z;
};

screen_triangle make(const textured_corner (&c)[3], picture *tex)
{
    screen_triangle t(c[0].x, c[0].y, c[1].x, c[1].y, c[2].x, c[2].y);
    for (int i = 0; i < 3; ++i) {
        t.v[i].u = c[i].u;
        t.v[i].v = c[i].v;
        t.v[i].cam_z = c[i].z;
    }
    t.face.texture = tex;
    return t;
}

std::unique_ptr<test_frame> draw(int32_t w, int32_t h, const screen_triangle &t, int channel = 0)
{
    auto f = std::make_unique<test_frame>(w, h, textured_background);
    tri_textured(f->data(), channel, &t.face);
    return f;
}

TEST(TriTextured, DrawsEachRowOneRowHigher)
{
    test_texture tex(16, 16);
    const textured_corner c[3] = {{0, 0, 0, 0, 1}, {10, 0, 0, 0, 1}, {0, 10, 0, 0, 1}};
    auto f = draw(32, 24, make(c, &tex.pic));
    row_runs expect;
    for (int y = 0; y <= 8; ++y)
        expect[y] = {{0, 9 - y}};
    EXPECT_EQ(changed_runs(*f, textured_background), expect);
    EXPECT_EQ(f->at(0, 0), texel(0, 0)); // the texel is copied whole, byte 3 included

    const textured_corner flat[3] = {{2, 5, 0, 0, 1}, {20, 5, 1, 1, 1}, {9, 5, 0.5f, 0.5f, 1}};
    EXPECT_TRUE(draw(32, 24, make(flat, &tex.pic))->changed(textured_background).empty());
}

TEST(TriTextured, SpanEndsAndTheLeftClip)
{
    test_texture tex(33, 4);
    // U equals screen x + 5 at every corner (u = (x + 5) / 32 on a 33-texel row).
    auto u_of = [](int32_t x) { return static_cast<float>(x + 5) / 32.0f; };
    struct span_case {
        const char *name;
        int32_t ax, bx, cx; // A = (ax, 0), B = (bx, 0), C = (cx, 2)
        int32_t first;
        std::vector<uint32_t> row0;
    };
    // Row 0 shows the edges at row 1; n = (1 - L.X) + R.X and U steps by (R.U - L.U) / n.
    const span_case cases[] = {
        {"L.X 3, R.X 5: n = 3", 3, 7, 3, 3, {texel(8, 0), texel(8, 0), texel(9, 0)}},
        {"L.X 3, R.X 5.5: n = 3.5", 3, 8, 3, 3, {texel(8, 0), texel(8, 0), texel(9, 0)}},
        {"L.X -2.5, R.X 2.5: n = 6, first pixel 2.5 right of L", 0, 10, -5, 0,
         {texel(4, 0), texel(5, 0), texel(6, 0), texel(7, 0)}},
    };
    for (const auto &k : cases) {
        const textured_corner c[3] = {{k.ax, 0, u_of(k.ax), 0, 1}, {k.bx, 0, u_of(k.bx), 0, 1}, {k.cx, 2, u_of(k.cx), 0, 1}};
        auto f = draw(32, 24, make(c, &tex.pic));
        std::vector<uint32_t> row0(f->px.begin() + k.first, f->px.begin() + k.first + static_cast<long>(k.row0.size()));
        EXPECT_EQ(row0, k.row0) << k.name;
        row_runs expect;
        expect[0] = {{k.first, k.first + static_cast<int32_t>(k.row0.size()) - 1}};
        EXPECT_EQ(changed_runs(*f, textured_background), expect) << k.name;
    }
}

TEST(TriTextured, TextureCoordinates)
{
    test_texture one_row(8, 1);
    const textured_corner spread[3] = {{0, 0, 0, 0, 1}, {20, 0, 1, 1, 1}, {0, 20, 0, 1, 1}};
    auto f = draw(32, 24, make(spread, &one_row.pic));
    for (uint32_t p : f->px)
        EXPECT_TRUE(p == textured_background || (p >> 8 & 0xFF) == 0) << std::hex << p; // row 0 only

    test_texture tex(16, 16);
    const textured_corner same[3] = {{0, 0, 0.5f, 0.25f, 1}, {20, 3, 0.5f, 0.25f, 2}, {4, 20, 0.5f, 0.25f, 9}};
    f = draw(32, 24, make(same, &tex.pic));
    for (uint32_t p : f->px)
        EXPECT_TRUE(p == textured_background || p == texel(7, 3)) << std::hex << p;
}

TEST(TriTextured, PerspectiveCompressesTowardTheFartherCorner)
{
    test_texture tex(101, 2);
    // Row 49 shows the edges of row 50: from x = 0 (depth 1, u 0) to x = 100, halfway
    // along the edge to the corner (200, 100). Column 25 of that row:
    struct depth_case {
        float far_depth;
        int32_t column;
    };
    // equal depths: U = 25 * 50 / 101 = 12.4; far corner at depth 3: U / Z = 4.5.
    for (auto c : {depth_case{1, 12}, depth_case{3, 4}}) {
        const textured_corner k[3] = {{0, 0, 0, 0, 1}, {0, 100, 0, 0, 1}, {200, 100, 1, 0, c.far_depth}};
        auto f = draw(256, 128, make(k, &tex.pic));
        EXPECT_EQ(f->at(25, 49), texel(c.column, 0)) << c.far_depth;
    }
}

TEST(TriTextured, StaysInsideFrameAndTexture)
{
    // Corners far off every side, coordinates outside 0..1 and a texture taller than the
    // row table: nothing is written outside the frame and nothing read outside the
    // picture (the sanitizer checks the reads).
    test_texture tall(3, 5000);
    const textured_corner c[3] = {{-500, -300, -7.5f, -3, 1}, {900, 40, 12, 2, 0.5f}, {20, 700, 1.5f, 900, 2}};
    auto f = draw(64, 48, make(c, &tall.pic));
    EXPECT_EQ(f->px.size(), 64u * 49);
    for (int32_t x = 0; x < 64; ++x)
        EXPECT_EQ(f->at(x, 48), textured_background); // spare row
    EXPECT_NE(f->at(32, 24), textured_background);

    const textured_corner behind[3] = {{0, 0, 0, 0, 0}, {40, 0, 1, 0, -1}, {0, 40, 1, 1, 1}};
    draw(64, 48, make(behind, &tall.pic)); // zero and negative depths only must not crash

    // No texture, or not a 32-bit one: nothing.
    test_texture grey(4, 4);
    grey.pic.type = 1;
    const textured_corner ok[3] = {{0, 0, 0, 0, 1}, {40, 0, 1, 0, 1}, {0, 40, 1, 1, 1}};
    EXPECT_TRUE(draw(64, 48, make(ok, &grey.pic))->changed(textured_background).empty());
    EXPECT_TRUE(draw(64, 48, make(ok, nullptr))->changed(textured_background).empty());
    EXPECT_TRUE(draw(64, 48, make(ok, &tall.pic), 10)->changed(textured_background).empty());
}

TEST(TriTextured, ChannelsKeepTheirOwnTextureRows)
{
    test_texture a(4, 4), b(8, 8);
    const textured_corner c[3] = {{0, 0, 0, 1, 1}, {30, 0, 0, 1, 1}, {0, 30, 0, 1, 1}};
    auto on_a = make(c, &a.pic);
    auto on_b = make(c, &b.pic);
    draw(32, 32, on_a, 0);
    auto fb = draw(32, 32, on_b, 1);
    auto fa = draw(32, 32, on_a, 0);
    EXPECT_EQ(fa->at(1, 1), texel(0, 3));
    EXPECT_EQ(fb->at(1, 1), texel(0, 7));
    EXPECT_EQ(r3d_texture_rows[0][4095], a.px.data() + 12);
    EXPECT_EQ(r3d_texture_rows[1][2], b.px.data() + 16);
}

TEST(TriTextured, ChannelsDrawAtTheSameTimeOnDifferentThreads)
{
    test_texture a(64, 64), b(32, 128);
    test_frame size(160, 120, textured_background);
    auto draw_many = [](uint32_t *dst, int channel, picture *tex) {
        for (int i = 0; i < 200; ++i) {
            const textured_corner c[3] = {{(i * 37) % 200 - 20, (i * 53) % 150 - 15, 0, 0, static_cast<float>(1 + i % 3)},
                                          {(i * 71) % 200 - 20, (i * 29) % 150 - 15, 1, 0.5f, 2},
                                          {(i * 13) % 200 - 20, (i * 91) % 150 - 15, 0.25f, 1, 1}};
            screen_triangle t = make(c, tex);
            tri_textured(dst, channel, &t.face);
        }
    };
    std::vector<uint32_t> expect_a(size.px.size(), textured_background), expect_b = expect_a;
    draw_many(expect_a.data(), 0, &a.pic);
    draw_many(expect_b.data(), 1, &b.pic);
    std::vector<uint32_t> got_a(size.px.size(), textured_background), got_b = got_a;
    std::thread ta(draw_many, got_a.data(), 2, &a.pic);
    std::thread tb(draw_many, got_b.data(), 3, &b.pic);
    ta.join();
    tb.join();
    EXPECT_EQ(got_a, expect_a);
    EXPECT_EQ(got_b, expect_b);
}

// Overlapping perspective faces, some reaching past the frame's edges, in drawing order.
std::vector<screen_triangle> overlapping_faces(picture *tex)
{
    std::vector<screen_triangle> faces;
    for (int i = 0; i < 60; ++i) {
        const textured_corner c[3] = {{(i * 37) % 230 - 40, (i * 53) % 170 - 30, 0, 0, static_cast<float>(1 + i % 3)},
                                      {(i * 71) % 230 - 40, (i * 29) % 170 - 30, 1, 0.5f, 2},
                                      {(i * 13) % 230 - 40, (i * 91) % 170 - 30, 0.25f, 1, 0.5f + i % 4}};
        faces.push_back(make(c, tex));
    }
    return faces;
}

TEST(TriTexturedUnsettled, NearToFarLeavesTheFrameThatFarToNearLeaves)
{
    test_texture tex(64, 48);
    // 150 columns: the last bit word of a row is only partly used.
    test_frame forward(150, 110, textured_background);
    const std::vector<screen_triangle> faces = overlapping_faces(&tex.pic);
    for (const screen_triangle &t : faces)
        tri_textured(forward.data(), 0, &t.face);

    std::vector<uint32_t> backward(forward.px.size(), textured_background);
    r3d_settled_pixels settled;
    settled.reset();
    for (auto t = faces.rbegin(); t != faces.rend(); ++t)
        tri_textured_unsettled(backward.data(), 0, &t->face, settled);
    EXPECT_EQ(backward, forward.px);

    // Exactly the pixels the faces set are settled (no texel equals the background).
    for (int32_t y = 0; y < 110; ++y)
        for (int32_t x = 0; x < 150; ++x) {
            const bool bit = (settled.row(y)[x / 64] >> (x % 64)) & 1;
            ASSERT_EQ(bit, forward.at(x, y) != textured_background) << x << "," << y;
        }

    // A record not reset for this render size draws nothing.
    r3d_settled_pixels stale;
    std::vector<uint32_t> untouched(forward.px.size(), textured_background);
    tri_textured_unsettled(untouched.data(), 0, &faces[0].face, stale);
    EXPECT_TRUE(std::all_of(untouched.begin(), untouched.end(), [](uint32_t p) { return p == textured_background; }));
}

TEST(TriTextured, FlatFacesGetTheTexelsOfTheDividingWalk)
{
    // Faces with every corner at depth 1 (as the rotozoom draws) take a walk without the
    // division by 1/z; the settled walk always divides. Each face on its own, drawn both
    // ways, with corners past the frame and coordinates past the texture's edges (clamped).
    test_texture tex(37, 29);
    const textured_corner flats[][3] = {
        {{-30, -20, 0, 0.01f, 1}, {170, 15, 0.99f, 0.01f, 1}, {10, 140, 0, 0.99f, 1}},
        {{140, -5, 0.99f, 0.01f, 1}, {-12, 60, 0, 0.99f, 1}, {120, 130, 0.99f, 0.99f, 1}},
        {{5, 3, -0.6f, -0.4f, 1}, {97, 41, 1.7f, 0.3f, 1}, {33, 88, 0.2f, 2.5f, 1}},
        {{60, 0, 0.3f, 0.2f, 1}, {61, 90, 0.31f, 0.9f, 1}, {149, 45, 0.95f, 0.5f, 1}},
    };
    for (const auto &c : flats) {
        const screen_triangle t = make(c, &tex.pic);
        test_frame plain(150, 110, textured_background);
        tri_textured(plain.data(), 0, &t.face);
        std::vector<uint32_t> divided(plain.px.size(), textured_background);
        r3d_settled_pixels settled;
        settled.reset();
        tri_textured_unsettled(divided.data(), 0, &t.face, settled);
        EXPECT_EQ(divided, plain.px) << c[0].x << "," << c[0].y;
        EXPECT_FALSE(plain.changed(textured_background).empty());
    }
}

TEST(SettledPixels, FindsAndMarksRunsAcrossWordEdges)
{
    std::vector<uint64_t> row(3, 0);
    settled_mark(row.data(), 62, 66); // columns 62..65
    settled_mark(row.data(), 128, 192);
    settled_mark(row.data(), 10, 10); // nothing
    EXPECT_EQ(row[0], uint64_t{3} << 62);
    EXPECT_EQ(row[1], uint64_t{3});
    EXPECT_EQ(row[2], ~uint64_t{0});
    struct find_case {
        int32_t first, end;
        bool settled;
        int32_t expect;
    };
    const find_case finds[] = {
        {0, 192, true, 62}, {63, 192, true, 63}, {66, 192, true, 128}, {66, 100, true, 100},
        {62, 192, false, 66}, {128, 192, false, 192}, {0, 0, true, 0}, {5, 5, false, 5},
    };
    for (const find_case &c : finds)
        EXPECT_EQ(settled_find(row.data(), c.first, c.end, c.settled), c.expect) << c.first << ".." << c.end;
    struct last_case {
        int32_t first, end, expect;
    };
    const last_case lasts[] = {
        {0, 192, 127}, {0, 128, 127}, {0, 66, 61}, {62, 66, 61}, {63, 66, 62},
        {128, 192, 127}, {130, 140, 129}, {62, 62, 61},
    };
    for (const last_case &c : lasts)
        EXPECT_EQ(settled_last_open(row.data(), c.first, c.end), c.expect) << c.first << ".." << c.end;
}

TEST(TriFaceShrink, MovesCornersTowardTheCentroid)
{
    screen_triangle t(0, 0, 30, 0, 0, 30);
    t.v[1].u = 0.75f;
    struct shrink_case {
        float factor;
        int32_t expect[6];
    };
    const shrink_case cases[] = {
        {0.5f, {5, 5, 20, 5, 5, 20}},
        {1.0f, {0, 0, 30, 0, 0, 30}},
        {0.0f, {10, 10, 10, 10, 10, 10}},
        {2.0f, {-10, -10, 50, -10, -10, 50}},
    };
    for (const auto &c : cases) {
        obj3d_face *s = tri_face_shrink(&t.face, c.factor);
        ASSERT_NE(s, &t.face);
        for (int i = 0; i < 3; ++i) {
            EXPECT_NE(s->corner[i], &t.v[i]);
            EXPECT_EQ(s->corner[i]->screen_x, c.expect[2 * i]) << c.factor;
            EXPECT_EQ(s->corner[i]->screen_y, c.expect[2 * i + 1]) << c.factor;
        }
        EXPECT_EQ(s->corner[1]->u, 0.75f);
    }
    EXPECT_EQ(t.v[1].screen_x, 30); // the original is untouched

    // Each thread has its own copy.
    obj3d_face *mine = tri_face_shrink(&t.face, 0.5f);
    obj3d_face *theirs = nullptr;
    std::thread other([&] { theirs = tri_face_shrink(&t.face, 0.0f); });
    other.join();
    EXPECT_NE(mine, theirs);
    EXPECT_EQ(mine->corner[1]->screen_x, 20);
}

} // namespace
