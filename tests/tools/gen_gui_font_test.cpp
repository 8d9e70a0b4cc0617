// The GUI font that gen_gui_font writes: the built-in 8 x 8 font with the digits at codes
// 0..10 and the GUI's own glyphs.
#include "gfx/font.h"
#include "tests/support/run_tool.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace {

std::array<uint8_t, 8> builtin_glyph(int code)
{
    const bitmap_font &f = *bitmap_font_get(2);
    std::array<uint8_t, 8> g{};
    for (int r = 0; r < 8; ++r)
        for (int x = 0; x < 8; ++x)
            if (bitmap_font_pixel(f, code - f.first, x, r))
                g[r] |= static_cast<uint8_t>(0x80 >> x);
    return g;
}

std::array<uint8_t, 8> glyph_of(const std::vector<uint8_t> &font, int code)
{
    std::array<uint8_t, 8> g{};
    for (int r = 0; r < 8; ++r)
        g[r] = font[code * 8 + r];
    return g;
}

TEST(gen_gui_font, digits_letters_and_the_screens_glyphs)
{
    temp_folder folder;
    ASSERT_EQ(run_tool("gen_gui_font", "guidev6.fnt guidev6"), 0);
    const std::vector<uint8_t> font = temp_folder::read("guidev6.fnt");
    ASSERT_EQ(font.size(), 2048u);

    for (int d = 0; d <= 9; ++d)
        EXPECT_EQ(glyph_of(font, d), builtin_glyph('0' + d)) << d;
    EXPECT_EQ(glyph_of(font, 10), builtin_glyph('0'));
    for (int c : {int('A'), int('z'), int('%'), int('#'), 16, 17, 24, 25, 26, 29, 174, 175, 196, 251})
        EXPECT_EQ(glyph_of(font, c), builtin_glyph(c)) << c;

    const std::array<uint8_t, 8> blank{};
    for (int c : {129, 130, 132, 133, 134, 135, 136, 137, 138, 139, 140, 141, 142, 143, 144, 145, 146, 147, 148, 150,
                  151, 152, 154, 155, 156, 157, 158, 159, 160, 161, 162, 163, 164, 165, 166, 167, 169, 170, 181, 182,
                  183, 184, 190, 198, 199, 200, 201, 203, 207, 208, 209, 210, 211, 212, 213, 214, 215, 221, 231, 241})
        EXPECT_NE(glyph_of(font, c), blank) << c;
    // The switch: off and on differ in both cells; the knob moves from left to right.
    EXPECT_NE(glyph_of(font, 160), glyph_of(font, 162));
    EXPECT_NE(glyph_of(font, 161), glyph_of(font, 163));
    EXPECT_EQ(font[160 * 8 + 3] & 0x40, 0x40); // off: knob in the left cell
    EXPECT_EQ(font[162 * 8 + 3] & 0x40, 0x00);
    EXPECT_EQ(font[163 * 8 + 3] & 0x02, 0x02); // on: knob in the right cell

    EXPECT_EQ(run_tool("gen_gui_font", "x.fnt other"), 2);
}

} // namespace
