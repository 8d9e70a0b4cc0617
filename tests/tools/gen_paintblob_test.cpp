// The painter's brush that gen_paintblob writes: an 8-bit 512 x 512 cone centred on pixel
// (256, 256), read straight from the file's bytes.
#include "tests/support/run_tool.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(gen_paintblob, a_grey_cone_of_radius_255)
{
    temp_folder folder;
    ASSERT_EQ(run_tool("gen_paintblob", "blob.tga"), 0);
    const std::vector<uint8_t> f = temp_folder::read("blob.tga");
    ASSERT_EQ(f.size(), 18u + 512 * 512);
    EXPECT_EQ(f[2], 3);  // uncompressed grey
    EXPECT_EQ(f[12] | f[13] << 8, 512);
    EXPECT_EQ(f[14] | f[15] << 8, 512);
    EXPECT_EQ(f[16], 8);
    EXPECT_EQ(f[17] & 0x20, 0); // rows stored bottom-up
    const auto level = [&](int x, int y) { return f[18 + (511 - y) * 512 + x]; };
    // 255 less the rounded distance from (256, 256), never below 0.
    struct {
        int x, y;
        uint8_t level;
    } cases[] = {
        {256, 256, 255}, {257, 256, 254}, {257, 257, 254}, {259, 260, 250}, {286, 296, 205},
        {356, 256, 155}, {256, 156, 155}, {156, 256, 155}, {256, 2, 1},     {256, 1, 0},
        {0, 0, 0},       {511, 511, 0},   {0, 256, 0},     {511, 256, 0},   {436, 436, 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(level(c.x, c.y), c.level) << c.x << "," << c.y;
    EXPECT_EQ(run_tool("gen_paintblob", ""), 2);
}

} // namespace
