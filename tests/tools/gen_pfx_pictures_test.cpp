// The posteffects windows' pictures that gen_pfx_pictures writes: the sizes the windows draw
// them at, the tab strip's band per channel and its two looks, the marked-combo overlay
// keyed on (128, 128, 128) and the three bracket variants.
#include "tests/support/run_tool.h"
#include "tests/support/temp_folder.h"
#include "tests/support/tool_picture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct written : tool_picture {
    explicit written(const std::string &name) : tool_picture("gen_pfx_pictures", name) {}
};

TEST(gen_pfx_pictures, sizes)
{
    temp_folder folder;
    struct size_case {
        const char *name;
        int32_t width, height;
    };
    const size_case cases[] = {{"wpesel_sub", 240, 64},     {"wpe_pipe_in", 40, 20},   {"wpe_pipe_out", 40, 20},
                               {"wpe_pipe_order", 34, 14},  {"wpe_combo_sel", 64, 24}, {"wpe_combo_seln", 9, 7}};
    for (const size_case &c : cases) {
        written w(c.name);
        EXPECT_EQ(w.pic.width, c.width) << c.name;
        EXPECT_EQ(w.pic.height, c.height) << c.name;
    }
    EXPECT_NE(run_tool("gen_pfx_pictures", "out.tga wpe_nothing"), 0);
}

TEST(gen_pfx_pictures, tab_strip_has_a_band_per_channel)
{
    temp_folder folder;
    written t("wpesel_sub");
    const uint32_t colours[4] = {0xC00000, 0x008000, 0x0000C0, 0xC0C0C0};
    for (int32_t band = 0; band < 4; ++band) {
        SCOPED_TRACE(band);
        // Selected looks in the band's first 8 rows, in the channel's colour at each tab's
        // left edge; the unselected looks below are dark.
        for (int32_t x : {0, 44, 88, 132, 196}) {
            EXPECT_EQ(t.rgb(x, 16 * band), colours[band]) << x;
            EXPECT_NE(t.rgb(x, 16 * band + 8), colours[band]) << x;
        }
        EXPECT_EQ(t.rgb(41, 16 * band), 0u); // the gap between SET 1 and SET 2
    }
}

TEST(gen_pfx_pictures, combo_overlay_and_brackets)
{
    temp_folder folder;
    written mark("wpe_combo_sel");
    EXPECT_EQ(mark.rgb(20, 12), 0x808080u); // the key colour, left out when drawn
    EXPECT_NE(mark.rgb(0, 0), 0x808080u);
    EXPECT_NE(mark.rgb(63, 23), 0x808080u);
    written brackets("wpe_combo_seln");
    EXPECT_NE(brackets.rgb(0, 3), 0u);    // "[" of a chosen combo
    EXPECT_NE(brackets.rgb(5, 3), 0u);    // "]"
    EXPECT_EQ(brackets.rgb(3, 3), 0u);    // the inside of "]"'s three columns
    EXPECT_NE(brackets.rgb(7, 3), 0u);    // the dim mark of a combo not chosen
}

} // namespace
