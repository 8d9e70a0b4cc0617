// The tinted flat pass drawn band by band against tri_fill_tint face by face.
#include "gfx/tables.h"
#include "gfx/vector_lanes.h"
#include "r3d/triangle.h"
#include "sources/mk3d/mk3d.h"
#include "tests/r3d/screen_triangle.h"
#include "tests/support/frame_fixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

namespace {

struct tinted_face {
    screen_triangle t;
    uint8_t rgb[3];
};

// Faces of every kind a pass brings: large ones over one another (spans of every length,
// many bands), corners off the frame (within two frame sizes, between two and eight, where
// only the tint still draws, and beyond eight), tiny ones within a 4 x 4 box, and a corner
// on the frame's last row and column.
std::vector<tinted_face> mixed_faces(int32_t w, int32_t h, uint32_t seed)
{
    std::mt19937 rng(seed);
    auto in = [&](int32_t lo, int32_t hi) { return std::uniform_int_distribution<int32_t>(lo, hi)(rng); };
    std::vector<tinted_face> faces;
    auto add = [&](int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
        tinted_face f{screen_triangle(x0, y0, x1, y1, x2, y2), {}};
        for (uint8_t &c : f.rgb)
            c = static_cast<uint8_t>(in(0, 255));
        faces.push_back(f);
    };
    for (int k = 0; k < 24; ++k)
        add(in(-w / 2, w + w / 2), in(-h / 2, h + h / 2), in(-w / 2, w + w / 2), in(-h / 2, h + h / 2),
            in(-w / 2, w + w / 2), in(-h / 2, h + h / 2));
    for (int k = 0; k < 6; ++k)
        add(in(0, w - 1), in(0, h - 1), in(2 * w, 8 * w - 1), in(-8 * h, -2 * h - 1), in(0, w - 1), in(0, h - 1));
    add(w / 2, h / 2, 8 * w, h / 2, w / 2, h - 1);  // rejected: a corner at 8 w
    add(-8 * w, -8 * h, w - 1, h - 1, 0, h - 1);     // accepted: corners at -8 w, -8 h
    for (int k = 0; k < 12; ++k) {
        const int32_t x = in(0, w - 4), y = in(0, h - 4);
        add(x + in(0, 3), y + in(0, 3), x + in(0, 3), y + in(0, 3), x + in(0, 3), y + in(0, 3));
    }
    add(w - 1, h - 1, w - 1, 0, 0, h - 1);
    return faces;
}

// The frame after tinting faces on channel c: one by one (reference), or gathered and drawn
// by the pass.
std::vector<uint32_t> tinted(int32_t w, int32_t h, const std::vector<tinted_face> &faces, bool gathered, int c)
{
    test_frame f(w, h);
    std::mt19937 rng(7);
    for (uint32_t &p : f.px)
        p = static_cast<uint32_t>(rng());
    if (gathered) {
        mk3d_tint_clear(c);
        for (const tinted_face &t : faces)
            mk3d_tint_add(c, t.t.face, t.rgb);
        mk3d_tint_draw(f.data(), c);
    } else {
        for (const tinted_face &t : faces)
            tri_fill_tint(f.data(), c, &t.t.face, t.rgb);
    }
    return f.px;
}

TEST(Mk3dTint, ThePassGatheredAndDrawnInBandsTintsAsFaceByFace)
{
    using vector_lanes::lanes;
    // The built-in table worked out at each vector width, and a table with one changed entry,
    // looked up.
    for (bool built_in : {true, false}) {
        coltab_fill_default();
        if (!built_in)
            coltab[40][200] ^= 1;
        for (lanes widest : {lanes::sse2, lanes::avx2, lanes::avx512}) {
            vector_lanes::set_widest_lanes(widest);
            for (auto [w, h] : {std::pair{160, 120}, std::pair{37, 53}}) {
                for (uint32_t seed : {1u, 2u, 3u}) {
                    const std::vector<tinted_face> faces = mixed_faces(w, h, seed);
                    EXPECT_EQ(tinted(w, h, faces, true, 2), tinted(w, h, faces, false, 2))
                        << "built-in " << built_in << ", lanes " << static_cast<int>(widest) << ", " << w << " x "
                        << h << ", seed " << seed;
                }
            }
        }
    }
    vector_lanes::set_widest_lanes(lanes::avx512);
    coltab_fill_default();
}

TEST(Mk3dTint, AClearedPassDrawsNothingAndOtherChannelsKeepTheirFaces)
{
    coltab_fill_default();
    const std::vector<tinted_face> faces = mixed_faces(64, 48, 5);
    test_frame f(64, 48, 0x00808080u);
    mk3d_tint_clear(1);
    mk3d_tint_add(1, faces[0].t.face, faces[0].rgb);
    mk3d_tint_clear(3);
    mk3d_tint_add(3, faces[1].t.face, faces[1].rgb);
    mk3d_tint_clear(1);
    mk3d_tint_draw(f.data(), 1);
    EXPECT_TRUE(f.changed(0x00808080u).empty());
    mk3d_tint_draw(f.data(), 3);
    EXPECT_FALSE(f.changed(0x00808080u).empty());
}

} // namespace
