// The program's icon as gen_icon writes it: a 64 x 64 picture of 32 bits whose alpha makes a
// disc, with a bright ring and a stroke at its lower right (a "Q").
#include "gfx/picture_load.h"
#include "tests/support/run_tool.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

TEST(GenIcon, WritesADiscWithAQ)
{
    temp_folder folder;
    EXPECT_EQ(run_tool("gen_icon", ""), 2);
    ASSERT_EQ(run_tool("gen_icon", "icon.tga"), 0);
    const std::string path = (folder.path() / "icon.tga").string();
    picture icon{};
    ASSERT_EQ(picture_load(path.c_str(), &icon, -1, -1), 0);
    ASSERT_EQ(icon.type, 2);
    ASSERT_EQ(icon.width, 64);
    ASSERT_EQ(icon.height, 64);
    auto at = [&](int x, int y) { return icon.pixels + 4 * (y * 64 + x); };

    // Transparent outside the disc of radius 31, opaque inside.
    for (const auto &p : {std::pair{0, 0}, {63, 0}, {0, 63}, {63, 63}, {63, 32}, {32, 0}})
        EXPECT_EQ(at(p.first, p.second)[3], 0) << p.first << "," << p.second;
    for (const auto &p : {std::pair{32, 32}, {10, 10}, {2, 32}, {32, 61}})
        EXPECT_EQ(at(p.first, p.second)[3], 255) << p.first << "," << p.second;

    // The ring 17 pixels out and the stroke at the lower right are bright; the middle and the
    // upper left, where a "Q" has no stroke, are not.
    for (const auto &p : {std::pair{49, 32}, {32, 14}, {53, 53}})
        EXPECT_GE(at(p.first, p.second)[0], 240) << p.first << "," << p.second;
    for (const auto &p : {std::pair{32, 32}, {10, 10}})
        EXPECT_LT(at(p.first, p.second)[0], 200) << p.first << "," << p.second;
    picture_free(&icon);
}

} // namespace
