#include "gfx/fontstrip.h"
#include "gfx/picture.h"
#include "tests/support/frame_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A strip built from glyph patterns: each glyph is `height` strings of equal length
// ('#' ink 255, '.' the transparent value 7), followed by its marker column. Row `height`
// starts with the height marker; rows below it are left 0.
struct strip {
    picture pic{};
    std::vector<uint8_t> bytes;

    strip(const std::vector<std::vector<std::string>> &glyphs, int height, int extra_rows = 1)
    {
        int width = 0;
        for (const auto &g : glyphs)
            width += static_cast<int>(g.empty() ? 0 : g[0].size()) + 1;
        pic.type = 1;
        pic.width = width;
        pic.height = height + extra_rows;
        bytes.assign(static_cast<size_t>(pic.width) * pic.height, 0);
        int col = 0;
        for (const auto &g : glyphs) {
            const int gw = g.empty() ? 0 : static_cast<int>(g[0].size());
            for (int r = 0; r < height; ++r)
                for (int k = 0; k < gw; ++k)
                    bytes[r * pic.width + col + k] = g[r][k] == '#' ? 255 : 7;
            col += gw;
            bytes[col] = 127; // the glyph's marker in row 0
            ++col;
        }
        if (extra_rows > 0)
            bytes[height * pic.width] = 127;
        pic.pixels = bytes.data();
    }
};

const uint8_t red[3] = {0xFF, 0x10, 0x01};
constexpr uint32_t packed_red = 0x00FF1001;

// Space (3 wide, blank), '!' (5 wide, a frame), '"' (6 wide, top row only), '#' (0 wide).
strip sample(int height)
{
    std::vector<std::string> space(height, "..."), bang(height, "#...#"), quote(height, "......");
    bang[0] = bang[height - 1] = "#####";
    quote[0] = "######";
    return strip({space, bang, quote, {}}, height);
}

TEST(FontStrip, GlyphsAdvanceByWidthPlusOne)
{
    strip s = sample(9);
    test_frame fr(40, 30);
    text_fontstrip_draw(fr.data(), &s.pic, 2, 3, "!\"", red);
    // '!' at x = 2 (columns 2..6), '"' at 2 + 6 = 8 (columns 8..13).
    for (auto [x, y] : fr.changed(0)) {
        EXPECT_EQ(fr.at(x, y), packed_red);
        const bool bang = x >= 2 && x <= 6 && y >= 3 && y < 12 && (y == 3 || y == 11 || x == 2 || x == 6);
        const bool quote = x >= 8 && x <= 13 && y == 3;
        EXPECT_TRUE(bang || quote) << x << "," << y;
    }
    EXPECT_EQ(fr.changed(0).size(), 5u * 2 + 7u * 2 + 6u);

    // The pen ends at x + 13: a following glyph starts there.
    test_frame a(40, 30), b(40, 30);
    text_fontstrip_draw(a.data(), &s.pic, 2, 3, "!\"!", red);
    text_fontstrip_draw(b.data(), &s.pic, 2, 3, "!\"", red);
    text_fontstrip_draw(b.data(), &s.pic, 15, 3, "!", red);
    EXPECT_EQ(a.px, b.px);
}

TEST(FontStrip, LineBreaksMoveByTheMarkedHeight)
{
    strip s = sample(9);
    struct row {
        std::string text;
        int32_t second_y;
    };
    for (const row &r : {row{"!\n!", 9}, row{"!\r!", 9}, row{"!\r\n!", 18}}) {
        test_frame a(40, 40), b(40, 40);
        text_fontstrip_draw(a.data(), &s.pic, 4, 1, r.text.c_str(), red);
        text_fontstrip_draw(b.data(), &s.pic, 4, 1, "!", red);
        text_fontstrip_draw(b.data(), &s.pic, 4, 1 + r.second_y, "!", red);
        EXPECT_EQ(a.px, b.px) << r.second_y;
    }
}

TEST(FontStrip, ZeroWidthAndMissingGlyphs)
{
    strip s = sample(4);
    test_frame a(40, 10), b(40, 10);
    text_fontstrip_draw(a.data(), &s.pic, 0, 0, "#!", red);
    text_fontstrip_draw(b.data(), &s.pic, 1, 0, "!", red);
    EXPECT_EQ(a.px, b.px) << "a width-0 glyph draws nothing and moves the pen 1";

    // Characters the strip has no glyph for draw nothing and do not move the pen; the scan
    // never leaves the strip's first row.
    test_frame c(40, 10), d(40, 10);
    text_fontstrip_draw(c.data(), &s.pic, 0, 0, "$z\x01\xC8!", red);
    text_fontstrip_draw(d.data(), &s.pic, 0, 0, "!", red);
    EXPECT_EQ(c.px, d.px);

    test_frame e(40, 10);
    text_fontstrip_draw(e.data(), &s.pic, 0, 0, "", red);
    EXPECT_TRUE(e.changed(0).empty());
}

TEST(FontStrip, HeightComesFromColumnZero)
{
    strip none = sample(3);
    none.bytes[0] = 127; // row 0 starts with the marker: height 0
    test_frame a(20, 10);
    text_fontstrip_draw(a.data(), &none.pic, 0, 0, "!", red);
    EXPECT_TRUE(a.changed(0).empty());

    // Without a marker row every row belongs to the glyphs.
    std::vector<std::string> bar(5, "#");
    strip tall({std::vector<std::string>(5, "."), bar}, 5, 0);
    test_frame b(20, 10);
    text_fontstrip_draw(b.data(), &tall.pic, 3, 2, "!", red);
    EXPECT_EQ(b.changed(0).size(), 5u);
}

TEST(FontStrip, ClipsEachPixel)
{
    strip s = sample(9);
    test_frame fr(10, 8);
    text_fontstrip_draw(fr.data(), &s.pic, 7, -2, "!", red);
    // Columns 7..9 of the glyph's 7..11, rows 0..6 of its -2..6.
    for (auto [x, y] : fr.changed(0)) {
        EXPECT_TRUE(x >= 7 && x < 10 && y < 8) << x << "," << y;
        EXPECT_NE(y, 8) << "the spare row is outside the frame";
    }
    EXPECT_EQ(fr.changed(0).size(), 7u + 2u) << "the left column and the bottom row";
}

} // namespace
