#include "gfx/picture.h"
#include "r3d/rotozoom.h"
#include "tests/support/frame_fixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(Rotozoom, CornersFollowHalfSizesScaleAndAngle)
{
    struct row {
        int32_t w, h;
        float scale, angle;
        rotozoom_corners want;
    };
    const row rows[] = {
        {100, 50, 1.0f, 0.0f, {{270, 370, 270, 370}, {215, 215, 265, 265}}},
        {101, 51, 1.0f, 0.0f, {{270, 371, 270, 371}, {215, 215, 266, 266}}},
        {100, 50, 0.5f, 0.0f, {{295, 345, 295, 345}, {228, 228, 252, 252}}}, // +-25, +-12
        // A quarter turn in single precision: cos is -4.4e-8, so (X, Y) goes to (-Y, X) a
        // hair off the integers, and truncation towards zero takes one step where it is short.
        {100, 50, 1.0f, static_cast<float>(M_PI / 2), {{345, 344, 296, 295}, {191, 290, 190, 289}}},
    };
    for (const row &r : rows) {
        const rotozoom_corners c = rotozoom_place(r.w, r.h, 320, 240, r.scale, r.angle);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(c.x[i], r.want.x[i]) << r.w << "x" << r.h << " scale " << r.scale << " corner " << i;
            EXPECT_EQ(c.y[i], r.want.y[i]) << r.w << "x" << r.h << " scale " << r.scale << " corner " << i;
        }
    }
}

TEST(Rotozoom, DrawsThePictureBetweenItsCorners)
{
    test_frame fr(64, 48, 0x12345678);
    picture pic{};
    ASSERT_EQ(img_alloc_rgba(&pic, 20, 10), 1);
    auto *tex = reinterpret_cast<uint32_t *>(pic.pixels);
    for (int i = 0; i < 200; ++i)
        tex[i] = 0xFF000000u | static_cast<uint32_t>(i);
    draw_image_rotozoom(fr.data(), 0, 30, 20, 1.0f, 0.0f, &pic);
    // Corners (20, 15), (40, 15), (20, 25), (40, 25).
    const auto changed = fr.changed(0x12345678);
    ASSERT_GT(changed.size(), 150u);
    for (auto [x, y] : changed) {
        EXPECT_TRUE(x >= 20 && x <= 40 && y >= 14 && y <= 25) << x << "," << y;
        EXPECT_EQ(fr.at(x, y) >> 24, 0xFFu) << "texels are copied whole";
    }
    // The centre shows a texel next to the picture's centre (the filler's own rounding and
    // row offset decide which of the neighbours).
    const uint32_t centre = fr.at(30, 20) & 0xFFFFFF;
    ASSERT_LT(centre, 200u);
    EXPECT_NEAR(static_cast<int>(centre % 20), 10, 1);
    EXPECT_NEAR(static_cast<int>(centre / 20), 5, 1);

    test_frame other(64, 48, 0x12345678);
    draw_image_rotozoom(other.data(), 99, 30, 20, 1.0f, 0.0f, &pic);
    EXPECT_TRUE(other.changed(0x12345678).empty()) << "an invalid channel draws nothing";
    picture_free(&pic);
}

} // namespace
