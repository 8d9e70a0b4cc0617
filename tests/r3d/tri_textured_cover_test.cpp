// The pixels a textured face covers, and the settled walk passing over long settled stretches.
#include "gfx/picture.h"
#include "r3d/settled_pixels.h"
#include "r3d/triangle.h"
#include "tests/r3d/screen_triangle.h"
#include "tests/support/frame_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

constexpr uint32_t cover_background = 0x5A102030;

// A 32-bit picture of w x h texels, none equal to the background.
struct cover_texture {
    picture pic{};
    std::vector<uint32_t> px;
    cover_texture(int32_t w, int32_t h) : px(static_cast<size_t>(w) * h)
    {
        for (size_t i = 0; i < px.size(); ++i)
            px[i] = 0xAB000000u + static_cast<uint32_t>(i * 2654435761u % 0xFFFFFFu);
        pic.type = 2;
        pic.width = w;
        pic.height = h;
        pic.pixels = reinterpret_cast<uint8_t *>(px.data());
    }
};

// A perspective face: corners (x, y) with texture coordinates u, v and depth z.
screen_triangle cover_face(const float (&c)[3][5], picture *tex)
{
    screen_triangle t(static_cast<int32_t>(c[0][0]), static_cast<int32_t>(c[0][1]), static_cast<int32_t>(c[1][0]),
                      static_cast<int32_t>(c[1][1]), static_cast<int32_t>(c[2][0]), static_cast<int32_t>(c[2][1]));
    for (int i = 0; i < 3; ++i) {
        t.v[i].u = c[i][2];
        t.v[i].v = c[i][3];
        t.v[i].cam_z = c[i][4];
    }
    t.face.texture = tex;
    return t;
}

// Wide faces over one another across a wide frame, the first (nearest when drawn last to
// first) covering the middle, so that the faces behind it pass over long settled stretches
// of their rows; some reach past the frame's edges.
std::vector<screen_triangle> wide_faces(picture *tex)
{
    std::vector<screen_triangle> faces;
    const float corners[][3][5] = {
        {{150, -10, 0, 0, 1.5f}, {480, 5, 1, 0.2f, 2}, {300, 95, 0.4f, 1, 1}},
        {{-40, 2, 0, 0, 3}, {700, 20, 1, 0.1f, 0.5f}, {20, 80, 0.2f, 1, 2}},
        {{-5, 70, 0.9f, 0.9f, 0.7f}, {640, 60, 0.1f, 0.3f, 4}, {600, -20, 0.5f, 0, 1}},
        {{10, 10, 0.01f, 0.02f, 1}, {590, 12, 0.99f, 0.05f, 1.01f}, {300, 75, 0.5f, 0.97f, 3}},
        {{-100, -50, 0, 0, 0.3f}, {700, 0, 1, 0, 9}, {-100, 120, 0, 1, 0.3f}},
    };
    for (const auto &c : corners)
        faces.push_back(cover_face(c, tex));
    return faces;
}

TEST(TriTexturedUnsettled, LongSettledStretchesArePassedOverToTheSameTexels)
{
    cover_texture tex(97, 61);
    test_frame forward(600, 90, cover_background);
    const std::vector<screen_triangle> faces = wide_faces(&tex.pic);
    for (const screen_triangle &t : faces)
        tri_textured(forward.data(), 1, &t.face);
    std::vector<uint32_t> backward(forward.px.size(), cover_background);
    r3d_settled_pixels settled;
    settled.reset();
    for (auto t = faces.rbegin(); t != faces.rend(); ++t)
        tri_textured_unsettled(backward.data(), 1, &t->face, settled);
    EXPECT_EQ(backward, forward.px);
}

// Pixels settled before the face keep their value and the others take the face's, however
// the settled pixels lie about the end of a row's span: its last word wholly settled with
// open pixels further back, one open pixel alone at either edge of a word or at either end
// of the row, a settled run in the middle of the last word, no open pixel at all.
TEST(TriTexturedUnsettled, SettledPixelsKeepTheirValueWhereverASpanEnds)
{
    constexpr int32_t w = 300, h = 64; // the last word holds columns 256..299
    struct run {
        int32_t first, end;
    };
    const std::vector<std::vector<run>> settled_runs = {
        {},
        {{256, w}},
        {{200, w}},
        {{1, w}},
        {{0, 192}, {193, w}},
        {{0, 191}, {192, w}},
        {{0, w}},
        {{130, 255}, {256, w}},
        {{0, w - 1}},
        {{260, 270}},
    };
    cover_texture tex(97, 61);
    const float corners[3][5] = {{-20, -5, 0, 0, 1.5f}, {320, 10, 1, 0.2f, 2}, {150, 70, 0.4f, 1, 1}};
    const screen_triangle face = cover_face(corners, &tex.pic);
    test_frame plain(w, h, cover_background);
    tri_textured(plain.data(), 1, &face.face);

    test_frame frame(w, h, cover_background);
    r3d_settled_pixels settled;
    settled.reset();
    for (int32_t y = 0; y < h; ++y)
        for (const run &r : settled_runs[static_cast<size_t>(y) % settled_runs.size()])
            settled_mark(settled.row(y), r.first, r.end);
    const r3d_settled_pixels before = settled;
    tri_textured_unsettled(frame.data(), 1, &face.face, settled);
    auto bit = [](const r3d_settled_pixels &s, int32_t x, int32_t y) {
        return ((s.row(y)[x / 64] >> (x % 64)) & 1) != 0;
    };
    int32_t kept = 0, drawn = 0;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            const bool was = bit(before, x, y), face_pixel = plain.at(x, y) != cover_background;
            ASSERT_EQ(frame.at(x, y), was ? cover_background : plain.at(x, y)) << x << "," << y;
            ASSERT_EQ(bit(settled, x, y), was || face_pixel) << x << "," << y;
            kept += was && face_pixel;
            drawn += !was && face_pixel;
        }
    EXPECT_GT(kept, 0);
    EXPECT_GT(drawn, 0);
}

TEST(TriTexturedCover, SettlesExactlyThePixelsTheFaceDraws)
{
    cover_texture tex(97, 61);
    for (const screen_triangle &t : wide_faces(&tex.pic)) {
        test_frame drawn(600, 90, cover_background);
        tri_textured(drawn.data(), 2, &t.face);
        r3d_settled_pixels cover;
        cover.reset();
        tri_textured_cover(2, &t.face, cover);
        int32_t differ = 0;
        for (int32_t y = 0; y < 90; ++y)
            for (int32_t x = 0; x < 600; ++x)
                differ += (((cover.row(y)[x / 64] >> (x % 64)) & 1) != 0) != (drawn.at(x, y) != cover_background);
        EXPECT_EQ(differ, 0) << t.v[0].screen_x << "," << t.v[0].screen_y;
        EXPECT_FALSE(drawn.changed(cover_background).empty());
    }
    // A record not reset for the render size takes nothing.
    test_frame f(600, 90);
    r3d_settled_pixels stale;
    tri_textured_cover(2, &wide_faces(&tex.pic)[0].face, stale);
    EXPECT_EQ(stale.width(), 0);
}

} // namespace
