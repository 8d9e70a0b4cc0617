// The aviplay panel's pictures that gen_aviplay_pictures writes: their sizes, the buttons'
// four looks at the panel's button places, and the transparent keys of the marks.
#include "tests/support/run_tool.h"
#include "tests/support/temp_folder.h"
#include "tests/support/tool_picture.h"

#include <gtest/gtest.h>

namespace {

TEST(gen_aviplay_pictures, sizes_and_button_looks)
{
    temp_folder folder;
    const struct {
        const char *kind;
        int32_t w, h;
    } sizes[] = {{"buttons", 128, 44}, {"banks", 110, 44}, {"icons", 29, 19}, {"info", 24, 9}, {"corrupt", 36, 27}};
    for (const auto &s : sizes) {
        tool_picture t("gen_aviplay_pictures", s.kind);
        EXPECT_EQ(t.pic.width, s.w) << s.kind;
        EXPECT_EQ(t.pic.height, s.h) << s.kind;
    }
    // Each transport button's face at its place: the four looks differ, the gaps are black.
    tool_picture buttons("gen_aviplay_pictures", "buttons");
    for (int32_t x : {0, 14, 28, 39, 50, 64, 78, 92, 106, 117}) {
        const uint32_t normal = buttons.rgb(x + 10, 10), lit = buttons.rgb(x + 10, 21);
        const uint32_t hovered = buttons.rgb(x + 10, 32), both = buttons.rgb(x + 10, 43);
        EXPECT_NE(normal, lit) << x;
        EXPECT_NE(normal, hovered) << x;
        EXPECT_NE(lit, both) << x;
        EXPECT_NE(normal, 0u) << x;
    }
    for (int32_t x : {11, 12, 13, 25, 61, 103})
        EXPECT_EQ(buttons.rgb(x, 5), 0u) << x;
    tool_picture banks("gen_aviplay_pictures", "banks");
    for (int32_t d = 0; d < 10; ++d)
        EXPECT_NE(banks.rgb(11 * d + 10, 21), banks.rgb(11 * d + 10, 10)) << d;
}

TEST(gen_aviplay_pictures, marks_on_their_keys)
{
    temp_folder folder;
    tool_picture icons("gen_aviplay_pictures", "icons");
    EXPECT_NE(icons.rgb(0, 10), 0u);  // the out point's line
    EXPECT_NE(icons.rgb(15, 10), 0u); // the in point's line
    EXPECT_NE(icons.rgb(24, 10), 0u); // the position's stem
    EXPECT_EQ(icons.rgb(3, 5), 0u);   // black between: transparent
    EXPECT_EQ(icons.rgb(24, 17), 0u);
    tool_picture info("gen_aviplay_pictures", "info");
    EXPECT_EQ(info.rgb(13, 0), 0xFFFFFFu); // the column the two arrows share stays transparent
    EXPECT_NE(info.rgb(5, 3), 0xFFFFFFu);
    EXPECT_NE(run_tool("gen_aviplay_pictures", "out.tga other"), 0);
}

} // namespace
