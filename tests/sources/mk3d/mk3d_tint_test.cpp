// The tinted flat pass drawn band by band against tri_fill_tint face by face.
#include "gfx/tables.h"
#include "gfx/vector_lanes.h"
#include "r3d/triangle.h"
#include "sources/mk3d/mk3d.h"
#include "tests/r3d/screen_triangle.h"
#include "tests/support/frame_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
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
        mk3d_pass_settings[c].lanes = mk3d_widest_lanes(); // as the render sets it
        mk3d_tint_clear(c, f.data());
        for (const tinted_face &t : faces)
            mk3d_tint_add(c, t.t.face, t.rgb);
        mk3d_tint_draw(c);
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
    mk3d_pass_settings[1].lanes = mk3d_widest_lanes(); // as the render sets it
    mk3d_tint_clear(1, f.data());
    mk3d_tint_add(1, faces[0].t.face, faces[0].rgb);
    mk3d_tint_clear(3, f.data());
    mk3d_tint_add(3, faces[1].t.face, faces[1].rgb);
    mk3d_tint_clear(1, f.data());
    mk3d_tint_draw(1);
    EXPECT_TRUE(f.changed(0x00808080u).empty());
    mk3d_tint_draw(3);
    EXPECT_FALSE(f.changed(0x00808080u).empty());
}

// The spans tri_fill_spans hands over for the face (the ones the pass keeps of a face whose
// corners lie within two frame sizes).
size_t spans_of(int c, const obj3d_face &face)
{
    size_t n = 0;
    tri_fill_spans(c, &face, [](void *user, int32_t, int32_t, int32_t) { ++*static_cast<size_t *>(user); }, &n);
    return n;
}

// Passes that hold more than the store: faces that span the frame's height (a few hundred
// spans each) and faces of one span, in an order that fills the store in the middle of a
// face, twice, just as a face ends, or fills the face records first.
struct store_case {
    const char *what;
    int32_t w, h;
    int tall_first;         // faces over the frame's height, first
    bool fill_at_face_end;  // then one-span faces until the store is exactly full
    int small;              // then faces of one span
    int tall_last;          // then faces over the frame's height again
};

const store_case store_cases[] = {
    {"a face split where the store fills", 48, 700, 100, false, 0, 0},
    {"the store filled twice", 48, 700, 200, false, 0, 0},
    {"the store full as a face ends", 48, 700, 93, true, 3, 4},
    {"the face records full before the spans", 48, 64, 2, false, static_cast<int>(mk3d_tint_face_room) + 300, 3},
};

std::vector<tinted_face> store_faces(const store_case &k, int c, std::mt19937 &rng)
{
    auto in = [&](int32_t lo, int32_t hi) { return std::uniform_int_distribution<int32_t>(lo, hi)(rng); };
    std::vector<tinted_face> faces;
    size_t spans = 0;
    auto add = [&](const screen_triangle &t) {
        tinted_face f{t, {}};
        for (uint8_t &v : f.rgb)
            v = static_cast<uint8_t>(in(0, 255));
        spans += spans_of(c, f.t.face);
        faces.push_back(f);
    };
    auto tall = [&] { add(screen_triangle(in(-k.w / 2, k.w), -3, in(0, k.w + k.w / 2), k.h + 2, in(0, k.w - 1), in(0, k.h - 1))); };
    auto one_span = [&] {
        const int32_t x = in(0, k.w - 4), y = in(0, k.h - 1);
        add(screen_triangle(x, y, x + 3, y, x + 1, y));
    };
    for (int i = 0; i < k.tall_first; ++i)
        tall();
    if (k.fill_at_face_end) {
        EXPECT_LT(spans, mk3d_tint_span_room);
        while (spans < mk3d_tint_span_room)
            one_span();
        EXPECT_EQ(spans, mk3d_tint_span_room) << "a face of one span has more";
    }
    for (int i = 0; i < k.small; ++i)
        one_span();
    for (int i = 0; i < k.tall_last; ++i)
        tall();
    return faces;
}

TEST(Mk3dTint, APassLargerThanItsStoreTintsAsFaceByFaceAndHoldsNoMore)
{
    coltab_fill_default();
    const int c = 1;
    for (const store_case &k : store_cases) {
        SCOPED_TRACE(k.what);
        test_frame probe(k.w, k.h);
        std::mt19937 rng(11);
        const std::vector<tinted_face> faces = store_faces(k, c, rng);
        size_t spans = 0;
        for (const tinted_face &t : faces)
            spans += spans_of(c, t.t.face);
        ASSERT_TRUE(spans > mk3d_tint_span_room || faces.size() > mk3d_tint_face_room);

        test_frame gathered(k.w, k.h), plain(k.w, k.h);
        for (size_t i = 0; i < gathered.px.size(); ++i)
            gathered.px[i] = plain.px[i] = static_cast<uint32_t>(rng());
        mk3d_pass_settings[c].lanes = mk3d_widest_lanes(); // as the render sets it
        mk3d_tint_clear(c, gathered.data());
        size_t most_spans = 0, most_faces = 0;
        for (const tinted_face &t : faces) {
            mk3d_tint_add(c, t.t.face, t.rgb);
            most_spans = std::max(most_spans, mk3d_tint_held(c).spans);
            most_faces = std::max(most_faces, mk3d_tint_held(c).faces);
        }
        mk3d_tint_draw(c);
        for (const tinted_face &t : faces)
            tri_fill_tint(plain.data(), c, &t.t.face, t.rgb);
        EXPECT_LE(most_spans, mk3d_tint_span_room);
        EXPECT_LE(most_faces, mk3d_tint_face_room);
        EXPECT_EQ(mk3d_tint_held(c).spans, 0u);
        EXPECT_TRUE(gathered.px == plain.px);
    }
}

} // namespace
