// The round mask that gen_picblock_round writes for the picblock source.
#include "gfx/picture.h"
#include "tests/support/run_tool.h"
#include "tests/support/temp_folder.h"
#include "tests/support/tool_picture.h"

#include <gtest/gtest.h>

#include <utility>

namespace {

TEST(gen_picblock_round, a_soft_grey_disc_of_320_by_320)
{
    temp_folder folder;
    const tool_picture written("gen_picblock_round", "");
    const picture &mask = written.pic;
    ASSERT_EQ(mask.type, 1);
    ASSERT_EQ(mask.width, 320);
    ASSERT_EQ(mask.height, 320);
    auto at = [&](int x, int y) { return mask.pixels[y * 320 + x]; };
    EXPECT_EQ(at(160, 160), 255);
    EXPECT_EQ(at(100, 200), 255); // within 80 % of the radius
    for (auto [x, y] : {std::pair{0, 0}, std::pair{319, 0}, std::pair{0, 319}, std::pair{319, 319}, std::pair{160, 0}})
        EXPECT_EQ(at(x, y), 0) << x << "," << y;
    // Halfway through the soft rim (0.9 radii from the middle, 143.5 pixels) about half grey.
    EXPECT_NEAR(at(16, 160), 128, 6);
    // Rising towards the middle, the same in all four directions.
    for (int i = 1; i < 160; ++i) {
        EXPECT_GE(at(i, 160), at(i - 1, 160)) << i;
        EXPECT_EQ(at(i, 160), at(319 - i, 160)) << i;
        EXPECT_EQ(at(160, i), at(i, 160)) << i;
    }
    EXPECT_EQ(run_tool("gen_picblock_round", ""), 2);
}

} // namespace
