// The grey maps that gen_shifter_maps writes for the shifter source.
#include "gfx/picture.h"
#include "tests/support/run_tool.h"
#include "tests/support/temp_folder.h"
#include "tests/support/tool_picture.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

constexpr int W = 1280, H = 720;

// The displacement a byte of the map stands for in the shifter: b >> 5, less 4 across.
int across(uint8_t b) { return (b >> 5) - 4; }
int down(uint8_t b) { return b >> 5; }

TEST(gen_shifter_maps, a_swirl_about_the_middle_in_whole_steps)
{
    temp_folder folder;
    const tool_picture x_map("gen_shifter_maps", "twirl_x");
    const tool_picture y_map("gen_shifter_maps", "twirl_y");
    for (const picture *p : {&x_map.pic, &y_map.pic}) {
        ASSERT_EQ(p->type, 1);
        ASSERT_EQ(p->width, W);
        ASSERT_EQ(p->height, H);
        // Every byte in the middle of its step of 32.
        EXPECT_TRUE(std::all_of(p->pixels, p->pixels + W * H, [](uint8_t b) { return b % 32 == 16; }));
    }
    const auto ax = [&](int x, int y) { return across(x_map.pic.pixels[y * W + x]); };
    const auto dy = [&](int x, int y) { return down(y_map.pic.pixels[y * W + x]); };
    // Above the middle the pull runs right, below it left; left of the middle it runs up
    // from the resting 4 rows down, right of it further down.
    EXPECT_GT(ax(640, 340), 0);
    EXPECT_LT(ax(640, 380), 0);
    EXPECT_LT(dy(600, 360), 4);
    EXPECT_GT(dy(680, 360), 4);
    // Far from the middle the swirl has faded: no pull across, the rest down.
    for (auto [x, y] : {std::pair{0, 0}, std::pair{W - 1, H - 1}}) {
        EXPECT_EQ(ax(x, y), 0) << x << "," << y;
        EXPECT_EQ(dy(x, y), 4) << x << "," << y;
    }
}

TEST(gen_shifter_maps, slanted_bands_over_the_whole_byte_range)
{
    temp_folder folder;
    const tool_picture shift("gen_shifter_maps", "shift");
    const picture &p = shift.pic;
    ASSERT_EQ(p.type, 1);
    ASSERT_EQ(p.width, W);
    ASSERT_EQ(p.height, H);
    const auto [lo, hi] = std::minmax_element(p.pixels, p.pixels + W * H);
    EXPECT_EQ(*lo, 0);
    EXPECT_EQ(*hi, 255);
    // Nine bands down the picture: about 80 rows further the same value, and the bands slant.
    EXPECT_NEAR(p.pixels[100 * W + 300], p.pixels[180 * W + 300], 4);
    EXPECT_NE(p.pixels[100 * W + 300], p.pixels[100 * W + 400]);
    EXPECT_EQ(run_tool("gen_shifter_maps", "out.tga bands"), 2);
}

} // namespace
