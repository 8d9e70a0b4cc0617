// Scene 5's band fill, drawn into the frame and onto the grey plane, against the subdivision
// with its leaves filled one by one.
#include "sources/extra3d/extra3d.h"
#include "gfx/vector_lanes.h"
#include "r3d/triangle.h"
#include "sources/kit/kit.h"
#include "tests/r3d/object_fixture.h"
#include "tests/support/source_harness.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

constexpr int32_t band_w = 1280, band_h = 720;

// Each leaf through the engine's filler, but not as the engine's own tri_fill, so that the
// subdivision fills its leaves one after another.
void band_fill_one_by_one(uint32_t *frame, int c, const obj3d_face *face, const uint8_t rgb[3])
{
    tri_fill(frame, c, face, rgb);
}

struct band_case {
    const char *what;
    int32_t x[3], y[3];
    float cam[3]; // A.tx, B.tx, C.ty: with the centre at 0, the values 255 - 5|A.tx|,
                  // 5|B.tx| and 255 - 5|C.ty|
};

TEST(Extra3dBandFill, FrameAndGreyPlaneHoldWhatTheLeavesFilledOneByOneSet)
{
    source_env env{band_w, band_h};
    env.set_clock(123457);
    struct restore {
        decltype(source_draw.tri_fill) fill = source_draw.tri_fill;
        ~restore()
        {
            source_draw.tri_fill = fill;
            vector_lanes::set_widest_lanes(vector_lanes::lanes::avx512);
        }
    } restore;
    const int c = 1;
    extra3d_cb[c].xcentre = 0.0f;
    const band_case cases[] = {
        {"a small face", {100, 130, 105}, {100, 110, 140}, {10.3f, 30.9f, 20.1f}},
        {"a sliver 64 columns wide", {100, 163, 101}, {50, 53, 58}, {0.0f, 51.0f, 3.3f}},
        {"a sliver 65 columns wide", {100, 164, 101}, {60, 63, 68}, {7.7f, 1.1f, 2.9f}},
        {"64 rows tall", {300, 310, 305}, {100, 163, 130}, {12.5f, 13.1f, 0.5f}},
        {"65 rows tall", {320, 330, 325}, {100, 164, 130}, {40.0f, 49.9f, 51.0f}},
        {"leaves too large for the small box", {200, 263, 200}, {200, 200, 263}, {3.1f, 17.3f, 9.9f}},
        {"the frame's last column and row",
         {band_w - 1, band_w - 40, band_w - 5},
         {band_h - 1, band_h - 30, band_h - 60},
         {1.1f, 2.3f, 4.7f}},
        {"a thin face on the last columns", {band_w - 3, band_w - 1, band_w - 2}, {100, 130, 160}, {0.3f, 0.9f, 6.1f}},
        {"the frame's first column and row", {0, 20, 4}, {0, 3, 25}, {22.2f, 0.1f, 8.8f}},
        {"a corner left of the frame", {-1, 20, 4}, {40, 43, 75}, {5.5f, 6.6f, 7.7f}},
        {"a corner below the frame", {40, 60, 44}, {band_h - 20, band_h - 17, band_h}, {2.2f, 3.3f, 4.4f}},
        {"a corner beyond the filler's bound", {-2600, 500, 520}, {300, 310, 340}, {60.0f, 0.0f, 30.0f}},
        {"a face larger than the box", {400, 900, 600}, {150, 200, 600}, {1.9f, 28.4f, 13.7f}},
        {"a face of one point", {77, 77, 77}, {9, 9, 9}, {0.0f, 0.0f, 0.0f}},
        // Drawn over the first: the later face's leaves cover it.
        {"a face over the small face", {95, 140, 110}, {95, 120, 150}, {33.3f, 3.3f, 11.1f}},
        // Boxes of up to 16 columns and rows, which fit the registers, and of 17.
        {"16 columns and rows", {600, 615, 604}, {300, 306, 315}, {9.7f, 14.2f, 25.3f}},
        {"a small face over it", {603, 612, 598}, {298, 310, 309}, {2.4f, 40.8f, 17.6f}},
        {"17 columns, the last one filled", {640, 656, 656}, {300, 300, 312}, {31.1f, 8.2f, 0.7f}},
        {"17 rows, the last one filled", {680, 692, 680}, {300, 316, 316}, {18.8f, 22.6f, 44.4f}},
        {"a face of three pixels", {700, 702, 701}, {400, 401, 403}, {1.0f, 50.0f, 26.0f}},
        {"a small face on the last column and row",
         {band_w - 1, band_w - 12, band_w - 6},
         {band_h - 1, band_h - 9, band_h - 14},
         {12.0f, 35.5f, 6.25f}},
        {"a small face on the first column and row", {0, 9, 3}, {0, 4, 11}, {27.0f, 4.4f, 19.9f}},
    };
    object_fixture f({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}});
    obj3d_face *face = &f.faces[0];
    obj3d_vertex &normal = f.records[3];
    normal.x = 0.3f;
    normal.y = -0.5f;
    normal.z = 0.81f;
    normal.cam_z = 0.5f;
    auto place = [&](const band_case &k) {
        for (int i = 0; i < 3; ++i) {
            f.records[static_cast<size_t>(i)].screen_x = k.x[i];
            f.records[static_cast<size_t>(i)].screen_y = k.y[i];
        }
        f.records[0].cam_x = k.cam[0];
        f.records[1].cam_x = k.cam[1];
        f.records[2].cam_y = k.cam[2];
    };
    // A grey background, which the plane holds one byte a pixel.
    std::mt19937 rng(5151);
    const size_t n = static_cast<size_t>(band_w) * band_h;
    std::vector<uint8_t> background(n);
    for (uint8_t &b : background)
        b = static_cast<uint8_t>(rng());
    std::vector<uint32_t> expected(n);
    for (size_t i = 0; i < n; ++i)
        expected[i] = background[i] * 0x010101u;
    const std::vector<uint32_t> frame_before = expected;
    source_draw.tri_fill = band_fill_one_by_one;
    for (const band_case &k : cases) {
        place(k);
        extra3d_face_band_fill_cb(expected.data(), c, face);
    }
    ASSERT_NE(expected, frame_before);
    std::vector<uint8_t> expected_plane(n);
    for (size_t i = 0; i < n; ++i) {
        ASSERT_EQ(expected[i], (expected[i] & 0xFFu) * 0x010101u) << "a fill that is not grey";
        expected_plane[i] = static_cast<uint8_t>(expected[i]);
    }
    source_draw.tri_fill = tri_fill;
    // The small boxes' rows set with vector stores, and pixel by pixel without them.
    // (the plane's boxes through registers at avx512, its rows with 32-bit stores below).
    for (const auto lanes : {vector_lanes::lanes::avx512, vector_lanes::lanes::avx2, vector_lanes::lanes::sse2}) {
        vector_lanes::set_widest_lanes(lanes);
        extra3d_cb[c].lanes = extra3d_widest_lanes();
        const char *body = lanes == vector_lanes::lanes::sse2   ? " (pixel by pixel)"
                           : lanes == vector_lanes::lanes::avx2 ? " (rows)"
                                                                : " (vector stores)";
        std::vector<uint32_t> frame = frame_before;
        std::vector<uint8_t> plane = background;
        for (const band_case &k : cases) {
            place(k);
            extra3d_face_band_fill_cb(frame.data(), c, face);
            extra3d_face_band_fill_grey(plane.data(), c, face);
        }
        for (size_t i = 0; i < n; ++i) {
            ASSERT_EQ(frame[i], expected[i]) << "frame" << body << " at " << i % band_w << ", " << i / band_w;
            ASSERT_EQ(plane[i], expected_plane[i]) << "plane" << body << " at " << i % band_w << ", " << i / band_w;
        }
    }
}

} // namespace
