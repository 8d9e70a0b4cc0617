// The launcher's title card that gen_launcher_card writes: its size, a black foot that meets
// the window below it, a dark ground and the bright block letters of the name.
#include "gfx/font.h"
#include "tests/support/run_tool.h"
#include "tests/support/temp_folder.h"
#include "tests/support/tool_picture.h"

#include <gtest/gtest.h>

namespace {

TEST(gen_launcher_card, card_of_the_launcher_window)
{
    temp_folder folder;
    tool_picture card("gen_launcher_card", "card");
    const picture &pic = card.pic;
    ASSERT_NE(pic.pixels, nullptr);
    // 640 wide like the window; from row 3 down to row 20, where the window's buttons stand.
    EXPECT_EQ(pic.width, 640);
    EXPECT_EQ(pic.height, 136);
    auto rgb = [&](int x, int y) { return card.rgb(x, y); };
    auto level = [&](int x, int y) {
        const uint32_t v = rgb(x, y);
        return static_cast<int>((v >> 16) + (v >> 8 & 0xFF) + (v & 0xFF));
    };
    for (int x = 0; x < 640; x += 7)
        EXPECT_EQ(rgb(x, 135), 0u) << x; // the foot is black
    EXPECT_LT(level(1, 1), 3 * 48);       // a dark ground in the corners
    EXPECT_LT(level(638, 1), 3 * 48);

    // Where the font sets the first pixel of 'Q' (glyph rows of font 2, six times enlarged,
    // the eleven letters centred from x 56 at y 14) the card is bright.
    const bitmap_font &font = *bitmap_font_get(2);
    int bright = 0, set = 0;
    for (int row = 0; row < 8; ++row)
        for (int column = 0; column < 8; ++column)
            if (bitmap_font_pixel(font, 'Q' - font.first, column, row)) {
                ++set;
                bright += level(56 + column * 6 + 2, 14 + row * 6 + 2) > 3 * 150;
            }
    EXPECT_GT(set, 10);
    EXPECT_EQ(bright, set);

    EXPECT_EQ(run_tool("gen_launcher_card", "quillevante.tga other"), 2);
}

} // namespace
