// The timeline editor's pictures that gen_timeline_pictures writes: their sizes, the marker
// heads on a transparent black ground, and the four looks of the transport buttons.
#include "gfx/picture.h"
#include "gfx/tga.h"
#include "tests/support/tool_picture.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

// The picture the tool wrote for the kind.
struct written : tool_picture {
    explicit written(const char *kind) : tool_picture("gen_timeline_pictures", kind) {}
};

TEST(gen_timeline_pictures, marker_heads_on_black)
{
    temp_folder folder;
    written m("markers");
    ASSERT_EQ(m.pic.width, 21);
    ASSERT_EQ(m.pic.height, 8);
    EXPECT_EQ(m.rgb(0, 0), 0xFFA000u);  // the cursor head's top row, 9 wide
    EXPECT_EQ(m.rgb(8, 0), 0xFFA000u);
    EXPECT_EQ(m.rgb(4, 7), 0xFFA000u);  // down to the line at column 4
    EXPECT_EQ(m.rgb(0, 7), 0u);         // transparent beside it
    EXPECT_EQ(m.rgb(14, 7), 0xA0FFCDu); // the loop start's pole at its right edge
    EXPECT_EQ(m.rgb(9, 0), 0xA0FFCDu);
    EXPECT_EQ(m.rgb(9, 7), 0u);
    EXPECT_EQ(m.rgb(15, 7), 0xA0E0FFu); // the loop end's pole at its left edge
    EXPECT_EQ(m.rgb(20, 0), 0xA0E0FFu);
    EXPECT_EQ(m.rgb(20, 7), 0u);
}

TEST(gen_timeline_pictures, four_buttons_in_four_looks)
{
    temp_folder folder;
    written b("buttons");
    ASSERT_EQ(b.pic.width, 44);
    ASSERT_EQ(b.pic.height, 44);
    // Each look (rows 11 apart) has its own ground; the buttons of one look share it.
    std::set<uint32_t> grounds;
    for (int32_t look = 0; look < 4; ++look) {
        grounds.insert(b.rgb(1, 11 * look + 1));
        for (int32_t button = 1; button < 4; ++button)
            EXPECT_EQ(b.rgb(11 * button + 1, 11 * look + 1), b.rgb(1, 11 * look + 1)) << button << " " << look;
    }
    EXPECT_EQ(grounds.size(), 4u);
    // The symbols differ: play is a triangle (its tip column short), stop a square.
    EXPECT_NE(b.rgb(6, 3), b.rgb(11 + 6, 3));
    EXPECT_NE(b.rgb(3, 5), b.rgb(1, 1));
}

TEST(gen_timeline_pictures, title_band_and_usage)
{
    temp_folder folder;
    written t("background");
    EXPECT_EQ(t.pic.width, 1568);
    EXPECT_EQ(t.pic.height, 8);
    EXPECT_EQ(t.rgb(0, 0), 0xF9D157u); // the tab in the window's outline colour
    EXPECT_EQ(t.rgb(1000, 4), 0x181408u);
    EXPECT_EQ(run_tool("gen_timeline_pictures", "out.tga other"), 2);
}

} // namespace
