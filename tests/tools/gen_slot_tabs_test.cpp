// The slot windows' deck tabs that gen_slot_tabs writes: the size and areas the tab strips
// rely on, both looks of each tab, and the black gaps.
#include "tests/support/run_tool.h"
#include "tests/support/temp_folder.h"
#include "tests/support/tool_picture.h"

#include <gtest/gtest.h>

namespace {

TEST(gen_slot_tabs, tabs_in_two_looks_over_their_areas)
{
    temp_folder folder;
    tool_picture t("gen_slot_tabs", "tabs");
    ASSERT_EQ(t.pic.width, 284);
    ASSERT_EQ(t.pic.height, 16);
    // Each tab's first column: the deck's colour in the selected rows, dark in the others.
    struct tab_case {
        int32_t x;
        uint32_t colour;
    };
    const tab_case cases[] = {{0, 0xC00000}, {65, 0x008000}, {130, 0x0000C0}, {195, 0x808080}, {255, 0xFFA800},
                              {283, 0xFFA800}};
    for (const tab_case &c : cases) {
        for (int32_t y : {0, 7})
            EXPECT_EQ(t.rgb(c.x, y), c.colour) << c.x << "," << y;
        for (int32_t y : {8, 15})
            EXPECT_EQ(t.rgb(c.x, y), 0x242428u) << c.x << "," << y;
    }
    for (int32_t x : {61, 64, 126, 191, 245, 254})
        EXPECT_EQ(t.rgb(x, 3), 0u) << x;
    EXPECT_NE(run_tool("gen_slot_tabs", "out.tga other"), 0);
}

} // namespace
