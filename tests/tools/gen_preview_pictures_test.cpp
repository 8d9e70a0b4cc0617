// The output preview's pictures that gen_preview_pictures writes: the mode bar's size, areas
// and two looks, the strip under the bar, and the marker sheet's cells on transparent black.
#include "tests/support/run_tool.h"
#include "tests/support/temp_folder.h"
#include "tests/support/tool_picture.h"

#include <gtest/gtest.h>

namespace {

TEST(gen_preview_pictures, mode_bar_buttons_in_two_looks_over_their_areas)
{
    temp_folder folder;
    tool_picture t("gen_preview_pictures", "modes");
    ASSERT_EQ(t.pic.width, 519);
    ASSERT_EQ(t.pic.height, 18);
    // Each button's first column: its mode's colour in the selected rows, dark below.
    struct button_case {
        int32_t x;
        uint32_t colour;
    };
    const button_case cases[] = {{0, 0xFFFFFF},   {113, 0xC08000}, {164, 0x808080}, {215, 0xC00000},
                                 {284, 0x008000}, {353, 0x0000C0}, {422, 0xFFFFFF}, {480, 0xFFA800},
                                 {518, 0xFFA800}};
    for (const button_case &c : cases) {
        for (int32_t y : {0, 8})
            EXPECT_EQ(t.rgb(c.x, y), c.colour) << c.x << "," << y;
        for (int32_t y : {9, 17})
            EXPECT_EQ(t.rgb(c.x, y), 0x242428u) << c.x << "," << y;
    }
    for (int32_t x : {52, 55, 109, 112, 476, 479})
        EXPECT_EQ(t.rgb(x, 4), 0u) << x;
}

TEST(gen_preview_pictures, strip_and_marker_sheet)
{
    temp_folder folder;
    {
        tool_picture strip("gen_preview_pictures", "strip");
        ASSERT_EQ(strip.pic.width, 640);
        ASSERT_EQ(strip.pic.height, 8);
        EXPECT_EQ(strip.rgb(10, 4), 0x242428u);
    }
    tool_picture sheet("gen_preview_pictures", "markers");
    ASSERT_EQ(sheet.pic.width, 88);
    ASSERT_EQ(sheet.pic.height, 11);
    for (int32_t i = 0; i < 8; ++i) {
        EXPECT_EQ(sheet.rgb(11 * i + 5, 5), 0xFFFFFFu) << i; // the centre
        EXPECT_NE(sheet.rgb(11 * i + 5, 1), 0u) << i;       // the ring
        EXPECT_EQ(sheet.rgb(11 * i + 5, 3), 0u) << i;       // black between: transparent
        EXPECT_EQ(sheet.rgb(11 * i, 0), 0u) << i;           // the corners
    }
    EXPECT_NE(run_tool("gen_preview_pictures", "out.tga other"), 0);
}

} // namespace
