// Faces whose texture walk runs steeply across the texture's rows (a turned picture) are
// drawn in blocks of columns; the settled walk draws row after row and is the reference.
#include "gfx/picture.h"
#include "r3d/settled_pixels.h"
#include "r3d/triangle.h"
#include "tests/r3d/screen_triangle.h"
#include "tests/support/frame_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

constexpr uint32_t steep_background = 0x11223344;

picture steep_picture(uint32_t *pixels, int32_t w, int32_t h)
{
    picture pic{};
    pic.type = 2;
    pic.width = w;
    pic.height = h;
    pic.pixels = reinterpret_cast<uint8_t *>(pixels);
    return pic;
}

// Texels that differ from each other and from the background.
std::vector<uint32_t> steep_texels(int32_t w, int32_t h)
{
    std::vector<uint32_t> px(static_cast<size_t>(w) * h);
    for (size_t i = 0; i < px.size(); ++i)
        px[i] = 0xC0000000u + static_cast<uint32_t>(i * 7919);
    return px;
}

// One of the two triangles of a w x h picture turned by angle about (cx, cy) and scaled,
// corner depths z0 at the top and z1 at the bottom: half 0 the top-left, half 1 the
// bottom-right, as draw_image_rotozoom splits it.
struct steep_face {
    screen_triangle t;
    steep_face(int32_t w, int32_t h, int32_t cx, int32_t cy, double scale, double angle, float z0, float z1,
               picture *tex, int half)
        : t(0, 0, 0, 0, 0, 0)
    {
        const double c = std::cos(angle), s = std::sin(angle);
        const double px[4] = {-w / 2.0, w / 2.0, -w / 2.0, w / 2.0};
        const double py[4] = {-h / 2.0, -h / 2.0, h / 2.0, h / 2.0};
        const float u[4] = {0.0f, 0.99f, 0.0f, 0.99f}, v[4] = {0.01f, 0.01f, 0.99f, 0.99f};
        const float z[4] = {z0, z0, z1, z1};
        for (int i = 0; i < 3; ++i) {
            const int k = half == 0 ? i : i + 1;
            t.v[i].screen_x = cx + static_cast<int32_t>(scale * (px[k] * c - py[k] * s));
            t.v[i].screen_y = cy + static_cast<int32_t>(scale * (px[k] * s + py[k] * c));
            t.v[i].u = u[k];
            t.v[i].v = v[k];
            t.v[i].cam_z = z[k];
        }
        t.face.texture = tex;
    }
};

// The frame the settled walk leaves (row after row) for the face over background.
std::vector<uint32_t> drawn_row_by_row(const obj3d_face &face, size_t pixels)
{
    std::vector<uint32_t> out(pixels, steep_background);
    r3d_settled_pixels settled;
    settled.reset();
    tri_textured_unsettled(out.data(), 0, &face, settled);
    return out;
}

TEST(TriTexturedSteep, TurnedFacesGetTheTexelsOfTheRowByRowWalk)
{
    // A frame several column blocks wide; flat faces (as the rotozoom draws) and faces in
    // perspective, turned from shallow to steep and past it, reaching out of the frame.
    std::vector<uint32_t> texels = steep_texels(120, 90);
    picture tex = steep_picture(texels.data(), 120, 90);
    struct turn {
        double angle, scale;
        float z0, z1;
    };
    const turn turns[] = {
        {0.3, 2.0, 1, 1},  {1.1, 2.5, 1, 1},  {1.5708, 3.0, 1, 1}, {2.2, 2.0, 1, 1},
        {4.0, 3.5, 1, 1},  {1.3, 2.5, 1, 3},  {1.9, 2.0, 2, 0.5f}, {5.0, 2.8, 1.5f, 1},
    };
    for (const turn &r : turns)
        for (int half = 0; half < 2; ++half) {
            const steep_face f(120, 90, 160, 100, r.scale, r.angle, r.z0, r.z1, &tex, half);
            test_frame frame(330, 210, steep_background);
            tri_textured(frame.data(), 0, &f.t.face);
            EXPECT_EQ(frame.px, drawn_row_by_row(f.t.face, frame.px.size())) << r.angle << " half " << half;
            EXPECT_GT(frame.changed(steep_background).size(), 2000u) << r.angle;
        }
}

TEST(TriTexturedSteep, AFrameDrawnIntoItselfKeepsItsRowOrder)
{
    // The texture is the frame's own pixels: later rows read what earlier rows wrote, so the
    // drawing must go row after row, as the settled walk does.
    const int32_t w = 260, h = 150;
    const std::vector<uint32_t> start = steep_texels(w, h + 1);
    for (const double angle : {1.2, 1.5708, 2.0}) {
        test_frame frame(w, h);
        frame.px = start;
        picture own = steep_picture(frame.data(), w, h);
        const steep_face f(w, h, w / 2, h / 2, 1.2, angle, 1, 1, &own, 0);
        tri_textured(frame.data(), 0, &f.t.face);

        std::vector<uint32_t> reference = start;
        picture own_reference = steep_picture(reference.data(), w, h);
        const steep_face g(w, h, w / 2, h / 2, 1.2, angle, 1, 1, &own_reference, 0);
        r3d_settled_pixels settled;
        settled.reset();
        tri_textured_unsettled(reference.data(), 0, &g.t.face, settled);
        EXPECT_EQ(frame.px, reference) << angle;
    }
}

} // namespace
