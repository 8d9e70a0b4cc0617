/*
 * Checks the bitmap font records and the functions that measure and draw text with them, into
 * frames and into pictures. Expected pixels come from bitmap_font_pixel and
 * bitmap_font_glyph_width, so the drawing tests rest on the font records that the first tests
 * check against fixed numbers. A drawing test starts from a blank frame or picture, draws, and
 * compares the pixels that changed with the glyph's own. Frame text takes its colour from the
 * per-thread text_colour, which colour_scope sets and puts back; the picture and doubled-glyph
 * calls take theirs as an argument.
 */
#include "gfx/font.h"
#include "gfx/picture.h"
#include "gfx/text.h"
#include "tests/support/frame_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

namespace {

struct colour_scope {
    // This initializer runs before the constructor body, so it catches the old colour before the
    // new one is stored.
    uint32_t saved = text_colour;
    explicit colour_scope(uint32_t c) { text_colour = c; }
    ~colour_scope() { text_colour = saved; }
};

// The frame pixels that a glyph of a font drawn at (x, y) should set, as (x, y) pairs.
std::vector<std::pair<int32_t, int32_t>> glyph_pixels(const bitmap_font &f, int g, int32_t x, int32_t y)
{
    // Pixels are listed row by row, the same order in which test_frame reports its changes, so the
    // two lists of a single glyph compare directly. A text of several glyphs has to be sorted
    // first.
    std::vector<std::pair<int32_t, int32_t>> out;
    for (int r = 0; r < f.height; ++r)
        for (int c = 0; c < bitmap_font_glyph_width(f, g); ++c)
            if (bitmap_font_pixel(f, g, c, r))
                out.emplace_back(x + c, y + r);
    return out;
}

TEST(BitmapFonts, RecordsHoldTheirSizesAndRanges)
{
    struct row {
        int width, height, row_bytes, proportional, first, last;
    };
    // The columns follow the fields of row. Fonts 1 and 3 start at code 32, so their glyph 0 is
    // the space; in the other fonts code and glyph index are the same number.
    const row expected[bitmap_font_count] = {
        {6, 6, 1, 1, 0, 127}, {6, 6, 1, 0, 32, 127}, {8, 8, 1, 0, 0, 255},
        {16, 16, 2, 0, 32, 127}, {8, 16, 1, 0, 0, 255}, {8, 14, 1, 0, 0, 255},
    };
    for (int n = 0; n < bitmap_font_count; ++n) {
        const bitmap_font &f = bitmap_fonts[n];
        SCOPED_TRACE(n);
        EXPECT_EQ(f.width, expected[n].width);
        EXPECT_EQ(f.height, expected[n].height);
        EXPECT_EQ(f.row_bytes, expected[n].row_bytes);
        EXPECT_EQ(f.proportional != 0, expected[n].proportional != 0);
        EXPECT_EQ(f.first, expected[n].first);
        EXPECT_EQ(f.last, expected[n].last);
        // Bytes past the glyphs (and the width table) are zero.
        size_t used = static_cast<size_t>(f.last - f.first + 1) * f.height * f.row_bytes;
        // The proportional font keeps 256 width bytes behind its glyphs: 128 glyphs * 6 rows * 1
        // byte = 768, which is widths_offset, plus 256 makes 1024 used bytes. For the 16 x 16 font
        // the product alone counts: 96 * 16 * 2 = 3072.
        if (f.proportional)
            used = f.widths_offset + 256u;
        for (size_t i = used; i < sizeof f.glyph_rows; ++i)
            ASSERT_EQ(f.glyph_rows[i], 0) << "byte " << i;
    }
    EXPECT_EQ(bitmap_fonts[0].widths_offset, 768);
    // The distance between neighbouring array elements is the size of one record, so a change to
    // the layout or padding of bitmap_font shows here.
    EXPECT_EQ(reinterpret_cast<const uint8_t *>(&bitmap_fonts[1]) - reinterpret_cast<const uint8_t *>(&bitmap_fonts[0]),
              8456);
}

TEST(BitmapFonts, ProportionalWidthsMatchTheirExamples)
{
    const bitmap_font &f = bitmap_fonts[0];
    const std::pair<char, int> widths[] = {{' ', 4}, {'A', 5}, {'H', 5}, {'W', 6},
                                           {'i', 2}, {'l', 2}, {'e', 5}, {'o', 5}};
    for (auto [c, w] : widths)
        EXPECT_EQ(bitmap_font_glyph_width(f, c), w) << c;
    // The start values lie outside the expected result, so both limits must come from glyphs.
    int lo = 255, hi = 0;
    for (int g = 0; g < 128; ++g) {
        lo = std::min(lo, bitmap_font_glyph_width(f, g));
        hi = std::max(hi, bitmap_font_glyph_width(f, g));
    }
    EXPECT_EQ(lo, 1);
    // The widest glyph is 7, one more than the font's nominal width of 6. Code that steps through
    // a proportional glyph must ask bitmap_font_glyph_width and not rely on the width field.
    EXPECT_EQ(hi, 7);
}

TEST(BitmapFonts, PcFontsFollowCodePage437)
{
    // Counts the set pixels of a glyph over the full cell, which is enough to tell blank, solid
    // and drawn glyphs apart without storing their shapes.
    auto count = [](const bitmap_font &f, int g) {
        int n = 0;
        for (int r = 0; r < f.height; ++r)
            for (int c = 0; c < f.width; ++c)
                n += bitmap_font_pixel(f, g, c, r);
        return n;
    };
    // These three fonts have all 256 characters, so a character code can be used as the glyph
    // index.
    for (int n : {2, 4, 5}) {
        const bitmap_font &f = bitmap_fonts[n];
        SCOPED_TRACE(n);
        EXPECT_EQ(count(f, 219), 8 * f.height) << "full block";
        EXPECT_EQ(count(f, 32), 0) << "space";
        // A horizontal line: one or two full rows, nothing else.
        EXPECT_GT(count(f, 196), 0);
        // With cells 8 wide, whole rows give a multiple of 8. The check before it rules out the
        // zero that an empty glyph would give.
        EXPECT_EQ(count(f, 196) % 8, 0);
        for (int code : {176, 224, 251, int('A'), int('z')})
            EXPECT_GT(count(f, code), 0) << code;
    }
    for (int n : {4, 5})
        for (int code : {1, 3})
            EXPECT_GT(count(bitmap_fonts[n], code), 0) << "font " << n << " code " << code;
    for (int code = 1; code <= 4; ++code)
        EXPECT_GT(count(bitmap_fonts[2], code), 0) << "font 2 small digit " << code;
    // Font 3 is font 2 doubled.
    for (int c = 32; c < 128; ++c)
        for (int r = 0; r < 16; ++r)
            for (int col = 0; col < 16; ++col)
                ASSERT_EQ(bitmap_font_pixel(bitmap_fonts[3], c - 32, col, r),
                          bitmap_font_pixel(bitmap_fonts[2], c, col / 2, r / 2))
                    << c;
}

TEST(TextMeasure, SizesFollowLinesAndAdvances)
{
    struct row {
        int font;
        std::string text;
        int32_t w, h;
    };
    // Width is the widest line and height is the number of lines times the font height. "ab\ncde"
    // in font 2 gives 3 * 8 = 24 by 2 * 8 = 16. A trailing line feed opens another line, and an
    // empty text still has one line. In font 0 "Hello" adds up 5 + 5 + 2 + 2 + 5 = 19.
    const row rows[] = {
        {2, "ab\ncde", 24, 16},
        {4, "a\n", 8, 32},
        {5, "", 0, 14},
        {0, "Hello", 19, 6},
        {1, "ab", 12, 6},
        {3, "ab", 32, 16},
        {1, "\r", 6, 6},           // a glyph the font lacks still advances by its width
        {2, "\r", 8, 8},           // 13 is an ordinary glyph
        {0, "Wi\nHello\nA", 19, 18},
        {6, "ab", 0, 0},           // no such font
    };
    for (const row &r : rows) {
        // Starting at -1 shows that both results are written even when they are 0, as for the
        // unknown font.
        int32_t w = -1, h = -1;
        text_measure(&w, &h, static_cast<uint8_t>(r.font), "%s", r.text.c_str());
        EXPECT_EQ(w, r.w) << r.font << " '" << r.text << "'";
        EXPECT_EQ(h, r.h) << r.font << " '" << r.text << "'";
    }
    int32_t w = 0, h = 0;
    text_measure(&w, &h, 1, "%s", std::string(300, 'x').c_str());
    // 300 characters are asked for and 255 are counted, which gives 1530 pixels.
    EXPECT_EQ(w, 255 * 6) << "output is cut to 255 characters";
    text_measure(&w, &h, 1, "%d-%s", 42, "ab");
    EXPECT_EQ(w, 5 * 6) << "arguments are formatted";
}

TEST(TextPrintf, DrawsGlyphsInTheTextColourWithinTheirAdvances)
{
    test_frame fr(64, 48);
    colour_scope colour(0x00123456);
    text_printf(fr.data(), 10, 20, 0, "Hello");
    // The argument is the background value, so the text colour must differ from 0 or its pixels
    // would not be reported.
    const auto changed = fr.changed(0);
    ASSERT_FALSE(changed.empty());
    for (auto [x, y] : changed) {
        // The text is 19 wide and 6 high, so it may touch columns 10 to 28 and rows 20 to 25.
        EXPECT_TRUE(x >= 10 && x <= 28 && y >= 20 && y <= 25) << x << "," << y;
        EXPECT_EQ(fr.at(x, y), 0x00123456u);
    }
    // Exactly the glyphs' pixels, each at its pen position.
    const bitmap_font &f = bitmap_fonts[0];
    std::vector<std::pair<int32_t, int32_t>> want;
    int32_t pen = 10;
    for (char c : std::string("Hello")) {
        for (auto p : glyph_pixels(f, c, pen, 20))
            want.push_back(p);
        // The pen moves by each glyph's own width, here to 15, 20, 22 and 24 after the first four
        // letters.
        pen += bitmap_font_glyph_width(f, c);
    }
    // The glyphs were collected one after another, while the frame reports by row and then by
    // column, so the expected pixels are put in that order before comparing.
    std::sort(want.begin(), want.end(),
              [](auto a, auto b) { return a.second != b.second ? a.second < b.second : a.first < b.first; });
    EXPECT_EQ(changed, want);
}

TEST(TextPrintf, LineFeedReturnsToTheStartAndOtherCodesAreGlyphs)
{
    test_frame a(40, 30), b(40, 30);
    text_printf(a.data(), 5, 3, 1, "a\nb");
    text_printf(b.data(), 5, 3, 1, "a");
    // Font 1 is 6 rows high, so the line after y = 3 starts at y = 9.
    text_printf(b.data(), 5, 9, 1, "b");
    EXPECT_EQ(a.px, b.px) << "the second letter sits at the starting x, 6 rows down";

    test_frame cr(40, 30);
    text_printf(cr.data(), 0, 0, 2, "\r");
    EXPECT_EQ(cr.changed(0), glyph_pixels(bitmap_fonts[2], 13, 0, 0)) << "13 is drawn as a glyph";
}

TEST(TextPrintf, ClipsPixelByPixelAndWrapsNegativePositions)
{
    // At x = -3 the first glyph's pen wraps to 65533 and nothing of it shows; the second
    // follows at 65533 + 5 = 2 (mod 65536).
    test_frame wrapped(30, 10), second(30, 10);
    // Positions are kept modulo 65536, so a negative x does not show the right part of the first
    // glyph. It hides that glyph whole, and the text appears again once the pen has passed 65535.
    text_printf(wrapped.data(), -3, 1, 0, "Hi");
    text_printf(second.data(), 2, 1, 0, "i");
    EXPECT_EQ(wrapped.px, second.px);

    // A glyph straddling the right edge keeps its pixels inside the frame.
    test_frame edge(10, 10);
    // Font 2 does have a glyph 219, but the text functions take characters as signed bytes, where
    // 219 becomes -37. Glyphs above 127 are reached by index through font_glyph_draw_2x instead.
    text_printf(edge.data(), 6, 0, 2, "%c", 219);
    EXPECT_EQ(edge.changed(0).size(), 0u) << "219 is past 127 glyphs above the first: no glyph";
    // The glyph would cover columns 6 to 13 of a frame 10 wide, so at most its first four columns
    // can show. The frame is reused because the call before left it blank.
    text_printf(edge.data(), 6, 0, 2, "H");
    for (auto [x, y] : edge.changed(0))
        EXPECT_TRUE(x >= 6 && x < 10 && y < 8) << x << "," << y;
    EXPECT_FALSE(edge.changed(0).empty());
}

TEST(TextPrintf, CharactersWithoutGlyphsDrawNothing)
{
    struct row {
        int font;
        std::string text;
    };
    const row rows[] = {
        {1, "\x01"},      // below the first character
        {3, "\x1f"},      // below the first character
        {3, "\xc8"},      // 200: a negative byte
        {2, "\xff"},      // 255: a negative byte
        {0, "\x80"},
    };
    for (const row &r : rows) {
        test_frame fr(64, 32);
        text_printf(fr.data(), 0, 0, static_cast<uint8_t>(r.font), "%s", r.text.c_str());
        EXPECT_TRUE(fr.changed(0).empty()) << r.font << " " << int(static_cast<uint8_t>(r.text[0]));
    }
    test_frame fr(64, 32);
    // The number is past the six fonts, so the call must return without reading a record.
    text_printf(fr.data(), 0, 0, 9, "abc");
    EXPECT_TRUE(fr.changed(0).empty()) << "unknown font";
}

TEST(TextPrintf, FormatsAreOnlyReadFromTheFormat)
{
    test_frame a(80, 10), b(80, 10);
    // The percent sign arrives in an argument and must be drawn as it is. A second round of
    // formatting would try to read an integer that was not passed.
    text_printf(a.data(), 0, 0, 1, "%s", "x%dy");
    text_printf(b.data(), 0, 0, 1, "x%%dy");
    EXPECT_EQ(a.px, b.px);
}

TEST(TextPrintfImage, DrawsOnlyGlyphsThatFitWhole)
{
    picture pic{};
    ASSERT_EQ(img_alloc_rgba(&pic, 20, 20), 1);
    // Font 3 cells are 16 wide. The first letter takes columns 0 to 15, and the second would need
    // columns 16 to 31 of a picture 20 wide, so it is left out whole, where frame text would be
    // cut pixel by pixel.
    text_printf_image(&pic, 0xAABBCCDD, 0, 0, 3, "AB");
    const bitmap_font &f = bitmap_fonts[3];
    auto *px = reinterpret_cast<uint32_t *>(pic.pixels);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) {
            // The glyph index is the character minus the font's first code, 32. Pixels without ink
            // must still be 0, so the text has no background of its own.
            const bool ink = x < 16 && y < 16 && bitmap_font_pixel(f, 'A' - 32, x, y);
            ASSERT_EQ(px[y * 20 + x], ink ? 0xAABBCCDDu : 0u) << x << "," << y;
        }
    // The ink of the first call is wiped, since the next two checks expect a fully blank picture.
    std::fill(px, px + 400, 0u);
    text_printf_image(&pic, 0xAABBCCDD, 0, 5, 3, "AB");
    for (int i = 0; i < 400; ++i)
        ASSERT_EQ(px[i], 0u) << "5 + 16 rows do not fit 20";
    text_printf_image(&pic, 1, 10, 0, 3, "A");
    for (int i = 0; i < 400; ++i)
        ASSERT_EQ(px[i], 0u) << "10 + 16 columns do not fit 20";
    picture_free(&pic);
}

TEST(TextPrintfImage, GreyPicturesGetTheColoursLowByte)
{
    picture pic{};
    ASSERT_EQ(img_alloc_grey(&pic, 16, 12), 1);
    // A background other than 0 shows that pixels without ink keep their old value.
    std::fill(pic.pixels, pic.pixels + 16 * 12, 0x11);
    text_printf_image(&pic, 0x00123456, 2, 1, 4, "%c", 'M');
    int ink = 0; // 1 + 16 rows do not fit 12: nothing drawn
    for (int i = 0; i < 16 * 12; ++i)
        ink += pic.pixels[i] != 0x11;
    EXPECT_EQ(ink, 0);
    text_printf_image(&pic, 0x00123456, 2, 1, 2, "%c", 'M');
    const bitmap_font &f2 = bitmap_fonts[2];
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 16; ++x) {
            // The glyph fits now: columns 2 to 9 of 16 and rows 1 to 8 of 12. From 0x00123456 the
            // single grey byte takes 0x56.
            const bool set = x >= 2 && x < 10 && y >= 1 && y < 9 && bitmap_font_pixel(f2, 'M', x - 2, y - 1);
            ASSERT_EQ(pic.pixels[y * 16 + x], set ? 0x56 : 0x11) << x << "," << y;
        }
    picture_free(&pic);
}

TEST(FontGlyphDraw2x, DoublesEveryPixelOfTheIndexedGlyph)
{
    test_frame fr(40, 40);
    font_glyph_draw_2x(fr.data(), 3, 4, 5, 219, 0x00ABCDEF);
    const auto full = fr.changed(0);
    // An 8 x 14 glyph doubles to 16 x 28. The solid block 219 sets each of these pixels, so from
    // (3, 4) it ends at (3 + 15, 4 + 27) = (18, 31).
    ASSERT_EQ(full.size(), 16u * 28u);
    EXPECT_EQ(full.front(), std::make_pair(3, 4));
    EXPECT_EQ(full.back(), std::make_pair(18, 31));

    test_frame g(40, 40);
    font_glyph_draw_2x(g.data(), 0, 0, 5, 200, 1);
    const bitmap_font &f = bitmap_fonts[5];
    // Halving the coordinates maps each 2 x 2 block back to one glyph pixel: x = 6 and x = 7 both
    // ask for column 3.
    for (int y = 0; y < 28; ++y)
        for (int x = 0; x < 16; ++x)
            ASSERT_EQ(g.at(x, y), bitmap_font_pixel(f, 200, x / 2, y / 2) ? 1u : 0u) << x << "," << y;

    test_frame none(40, 40);
    // The argument is a glyph index, not a character code. Fonts 1 and 3 have 96 glyphs, 0 to 95,
    // so index 100 is out of range even though character 100 exists in both.
    font_glyph_draw_2x(none.data(), 0, 0, 3, 200, 1);
    font_glyph_draw_2x(none.data(), 0, 0, 1, 100, 1);
    EXPECT_TRUE(none.changed(0).empty()) << "glyphs past a font's last one draw nothing";
}

// A glyph that reaches past the frame's right or bottom edge keeps to the frame: its
// pixels inside are drawn, none wraps into the next row or lands past the last one; a
// glyph that ends exactly at the edges is drawn whole.
TEST(FontGlyphDraw2x, GlyphAtTheEdgesIsCutToTheFrame)
{
    test_frame right(40, 40);
    font_glyph_draw_2x(right.data(), 30, 4, 5, 219, 1); // x 30..45
    const auto cut = right.changed(0);
    // Of the columns 30 to 45 the frame has 30 to 39, so 10 remain in each of the 28 rows.
    ASSERT_EQ(cut.size(), 10u * 28u);
    EXPECT_EQ(cut.front(), std::make_pair(30, 4));
    EXPECT_EQ(cut.back(), std::make_pair(39, 31));

    test_frame bottom(40, 40);
    font_glyph_draw_2x(bottom.data(), 4, 20, 5, 219, 1); // y 20..47
    const auto low = bottom.changed(0);
    // Of the rows 20 to 47 the frame has 20 to 39, so 20 remain.
    ASSERT_EQ(low.size(), 16u * 20u);
    EXPECT_EQ(low.back(), std::make_pair(19, 39));

    test_frame corner(40, 40);
    // 24 + 16 and 12 + 28 are both exactly 40, the largest position at which nothing is cut.
    font_glyph_draw_2x(corner.data(), 24, 12, 5, 219, 1); // x 24..39, y 12..39
    const auto whole = corner.changed(0);
    ASSERT_EQ(whole.size(), 16u * 28u);
    EXPECT_EQ(whole.front(), std::make_pair(24, 12));
    EXPECT_EQ(whole.back(), std::make_pair(39, 39));
}

TEST(TextColour, IsKeptPerThread)
{
    // This thread gets a colour other than white first, so that a variable shared between threads
    // would show up in seen_start.
    colour_scope mine(0x000000FF);
    uint32_t seen_start = 0, seen_after = 0;
    std::thread other([&] {
        seen_start = text_colour;
        text_colour = 0x00FF0000;
        seen_after = text_colour;
    });
    // The join must come before the checks: it ends the other thread's writes to the two captured
    // variables.
    other.join();
    EXPECT_EQ(seen_start, 0x00FFFFFFu) << "every thread starts with white";
    EXPECT_EQ(seen_after, 0x00FF0000u);
    EXPECT_EQ(text_colour, 0x000000FFu) << "another thread's colour does not leak";
}

} // namespace
