/*
 * Draws the same right triangle with the blended, solid and dotted outline calls, each into a
 * fresh 16 x 12 frame, and checks single pixels or, for the solid one, the whole frame against
 * three separate lines.
 */
#include "gfx/line.h"
#include "r3d/model3d.h"
#include "r3d/tri_outline.h"
#include "tests/support/bgra.h"
#include "tests/support/frame_fixture.h"

#include <gtest/gtest.h>

namespace {

const uint8_t white[3] = {255, 255, 255};


TEST(TriOutline, DrawsThreeEdgesBlendingEachCornerTwice)
{
    obj3d_vertex v[3]{};
    v[0].screen_x = 2, v[0].screen_y = 2;
    v[1].screen_x = 10, v[1].screen_y = 2;
    v[2].screen_x = 2, v[2].screen_y = 9;
    obj3d_face face{};
    face.corner[0] = &v[0];
    face.corner[1] = &v[1];
    face.corner[2] = &v[2];

    const uint32_t bg = bgra(100, 100, 100, 0x42);
    test_frame fr(16, 12, bg);
    tri_outline_alpha(fr.data(), &face, white, 128);
    // Once at alpha 128 over 100 (keep weight about half), then again for the second edge.
    const uint32_t once = fr.at(5, 2), corner = fr.at(2, 2);
    // Pixel (5, 2) lies on the top edge alone, while (2, 2) is shared by the top and left edges.
    EXPECT_NE(once, bg);
    EXPECT_GT(corner & 0xFF, once & 0xFF) << "the corner is blended by two edges";
    // Blending must leave the background's top byte as it was.
    EXPECT_EQ(corner >> 24, 0x42u);

    test_frame solid(16, 12, bg), plain(16, 12, bg);
    tri_outline(solid.data(), &face, white);
    line_aa(plain.data(), 2, 2, 10, 2, white, 255, 0);
    line_aa(plain.data(), 2, 2, 2, 9, white, 255, 0);
    line_aa(plain.data(), 2, 9, 10, 2, white, 255, 0);
    EXPECT_EQ(solid.px, plain.px);

    test_frame dotted(16, 12, bg);
    // With spacing 4 the top edge from x = 2 has dots at 2 and 6, so 4 stays background.
    tri_outline_dotted(dotted.data(), &face, 4, white, 255);
    EXPECT_NE(dotted.at(2, 2), bg);
    EXPECT_NE(dotted.at(6, 2), bg);
    EXPECT_EQ(dotted.at(4, 2), bg);
}

} // namespace
