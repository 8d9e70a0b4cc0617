// FONT, MODULO, LUMA PIXEL, LUMA BLUR, EMBOSS BLUR, PIX. INTERPOL, HUE, SATURATION, LEVELS,
// COUNTOUR, HISTO DIST and GAMMA through the chain.
#include "posteffects/commands.h"
#include "posteffects/effects/tone_luma.h"
#include "tests/posteffects/effects/effect_fixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr int saturation = 37, levels = 38, gamma = 47;

TEST(Gamma, CurveByLevel)
{
    struct gamma_case {
        const char *what;
        int32_t level;
        int in, out;
    };
    const gamma_case cases[] = {
        // Level 255: exponent 64 / 191; 255 x (128 / 255)^(64 / 191) = 202.4.
        {"255 brightens the mid-tones", 255, 128, 202},
        {"255 keeps black", 255, 0, 0},
        // Level 64: x = 0.5, exponent 2; 255 x (128 / 255)^2 = 64.25.
        {"64 darkens them", 64, 128, 64},
        {"0: below 255 goes to 0", 0, 254, 0},
        {"0: 255 stays", 0, 255, 255},
        {"128 would keep them", 128, 77, 77},
    };
    for (const gamma_case &c : cases) {
        SCOPED_TRACE(c.what);
        uint8_t t[256];
        pfx_gamma_table(c.level, t);
        EXPECT_EQ(t[c.in], c.out);
    }
}

TEST(Gamma, RunsOnColourBytesOffItsNeutralLevel)
{
    effect_channel ch(3, 2);
    pfx_state &s = ch.state();
    s.gamma_on = 1;
    s.gamma_level = 128;
    EXPECT_EQ(pfx_effect_table[gamma].enabled(&s), 0) << "128 is neutral";
    s.gamma_level = 127; // where a combo fade would start reading it
    EXPECT_NE(pfx_effect_table[gamma].enabled(&s), 0);

    s.gamma_level = 255;
    ch.fill([](int, int) { return 0x37808000u; });
    ch.run();
    EXPECT_EQ(ch.at(2, 1), 0x37CACA00u) << "alpha kept";
}

TEST(Saturation, LevelZeroGivesGrey)
{
    struct saturation_case {
        const char *what;
        int32_t level;
        uint8_t selector;
        uint32_t want;
    };
    // R 200, G 100, B 50, A 255: luma 123. Generator 4 adds -64.
    const saturation_case cases[] = {
        {"level 0: every byte the luma", 0, 0, 0x7B7B7B7B},
        {"level 64 with generator 4: 0", 64, 4, 0x7B7B7B7B},
        // 123 + floor((v - 123) x 96 / 64), held to 0..255.
        {"level 96", 96, 0, 0xFFEE580D},
        {"level 64 with a pair selector: unchanged", 64, 34, 0xFFC86432},
    };
    effect_channel ch(2, 2);
    for (const saturation_case &c : cases) {
        SCOPED_TRACE(c.what);
        pfx_state &s = ch.state();
        s.saturation_on = 1;
        s.saturation_level = c.level;
        s.saturation_level_gen = c.selector;
        s.gens[3].out_a = -64;
        ch.fill([](int, int) { return 0xFFC86432u; });
        ch.run();
        EXPECT_EQ(ch.at(1, 1), c.want);
    }
    pfx_state &s = ch.state();
    s.saturation_level = 64;
    s.saturation_level_gen = 0;
    EXPECT_EQ(pfx_effect_table[saturation].enabled(&s), 0);
}

TEST(Levels, ChannelGainsFromTheCommands)
{
    struct levels_case {
        const char *what;
        const char *command;
        uint32_t want;
    };
    // 200 in each colour byte, alpha 255: a gain g gives floor(200 g / 256), alpha
    // floor(255 x 255 / 256) = 254.
    const levels_case cases[] = {
        {"red 50%: red halved, green and blue 255 / 256", "red_50%", 0xFE63C7C7},
        {"blue 25%", "blue_25%", 0xFEC7C731},
        {"green off", "green_off", 0xFEC700C7},
        {"all 75%", "rgb_level,191", 0xFE959595},
    };
    effect_channel ch(2, 2);
    for (const levels_case &c : cases) {
        SCOPED_TRACE(c.what);
        ch.state() = quiet_state(2, 2);
        pfx_command_line(c.command, &ch.state(), 0);
        ASSERT_NE(pfx_effect_table[levels].enabled(&ch.state()), 0);
        ch.fill([](int, int) { return 0xFFC8C8C8u; });
        ch.run();
        EXPECT_EQ(ch.at(1, 1), c.want);
    }

    ch.state() = quiet_state(2, 2);
    ch.state().red_level_gen = 5;
    ch.state().gens[4].out_a = -128;
    ch.fill([](int, int) { return 0xFFC8C8C8u; });
    ch.run();
    EXPECT_EQ(ch.at(1, 1), 0xFE63C7C7) << "generator 5 takes red to 127";
}

TEST(Hue, TurnsByTheResolvedAngle)
{
    struct hue_case {
        const char *what;
        int32_t level;
        uint8_t selector;
        uint32_t want;
    };
    // A whole sector (128) turns red into blue; generator 2 adds 128.
    const hue_case cases[] = {
        {"128: red to blue", 128, 0, 0x7F0000FF},
        {"256: red to green", 256, 0, 0x7F00FF00},
        {"0 with generator 2: 128", 0, 2, 0x7F0000FF},
        // 328: sector 2 at 72, red toward green: R floor(255 x 72 / 127), G floor(255 x 55 / 127).
        {"200 with generator 2: 328", 200, 2, 0x7F906E00},
        {"0 with a pair selector: nothing", 0, 56, 0x7FFF0000},
    };
    effect_channel ch(2, 2);
    for (const hue_case &c : cases) {
        SCOPED_TRACE(c.what);
        pfx_state &s = ch.state();
        s.hue_on = 1;
        s.hue_level = c.level;
        s.hue_level_gen = c.selector;
        s.gens[1].out_a = 128;
        ch.fill([](int, int) { return 0x7FFF0000u; });
        ch.run();
        EXPECT_EQ(ch.at(1, 1), c.want);
    }
}

TEST(Countour, KernelAndModeByType)
{
    // Left half grey 60 (sum 180), right half grey 70 (sum 210), 10 x 6; step 64. The luma
    // level 192 lies between the sums: column 4 (whose right neighbour is brighter) is a
    // contour pixel on rows 1..4. Per byte the level 64 lies between 60 and 70: columns 4
    // and 5 hold contour bytes, with alpha 0.
    struct countour_case {
        const char *what;
        uint8_t type;
        int32_t step;
        uint32_t at4, at5, at3; // row 2
        bool exchanged;
    };
    const countour_case cases[] = {
        {"cntr_luma: the contour alone", 0, 64, 0xFF3C3C3C, 0, 0, true},
        {"light_luma: added", 1, 64, 0xFF787878, 0xFF464646, 0xFF3C3C3C, false},
        {"dark_luma: taken away", 2, 64, 0x00000000, 0xFF464646, 0xFF3C3C3C, false},
        {"cntr_rgb: the contour alone", 3, 64, 0x003C3C3C, 0x00464646, 0, true},
        {"light_rgb: added", 4, 64, 0xFF787878, 0xFF8C8C8C, 0xFF3C3C3C, false},
        {"dark_rgb: taken away", 5, 64, 0xFF000000, 0xFF000000, 0xFF3C3C3C, false},
        {"step 255: no level below 765 is crossed, black", 0, 255, 0, 0, 0, true},
        {"type 6: nothing", 6, 64, 0xFF3C3C3C, 0xFF464646, 0xFF3C3C3C, false},
    };
    effect_channel ch(10, 6);
    for (const countour_case &c : cases) {
        SCOPED_TRACE(c.what);
        pfx_state &s = ch.state();
        s.countour_on = 1;
        s.countour_type = c.type;
        s.countour_step = c.step;
        ch.fill([](int x, int) { return grey(x < 5 ? 60 : 70); });
        uint32_t *received = ch.frame;
        ch.run();
        EXPECT_EQ(ch.at(4, 2), c.at4);
        EXPECT_EQ(ch.at(5, 2), c.at5);
        EXPECT_EQ(ch.at(3, 2), c.at3);
        EXPECT_EQ(ch.frame != received, c.exchanged);
    }
}

TEST(HistoDist, FlatFrameStaysAsItIs)
{
    effect_channel ch(9, 7);
    ch.state().histodistort_on = 1;
    ch.state().histodistort_level = 320;
    ch.fill([](int, int) { return 0xFF204060u; });
    ch.run();
    for (uint32_t p : ch.pixels())
        ASSERT_EQ(p & 0xFFFFFF, 0x204060u);
}

TEST(HistoDist, RowsSlideByTheHistogramWithTheSlideCarriedOn)
{
    // 8 x 3: the histogram counts row 2 from column 2 on. There B is 0 in columns 2..4 and
    // 255 in 5..7, G and R are 0: after scaling to level 8 the B bars at 0 and 255 and the G
    // and R bars at 0 are 8, the bars at 127 are 0. Rows stand for the values 0, 127 and 255;
    // d = (d + bar) / 2 row by row, carried from B into G and from G into R:
    //   B: 4, 2, 5   G: (5 + 8) / 2 = 6, 3, 1   R: 4, 2, 1.
    // Rows 0 and 1 hold a ramp in every channel so that the slides show.
    const int slide[3][3] = {{4, 2, 5}, {6, 3, 1}, {4, 2, 1}};
    auto source = [](int x, int y, int k) -> int {
        if (y < 2)
            return 10 * x + k + 1;
        return k == 0 && x >= 5 ? 255 : 0;
    };
    effect_channel ch(8, 3);
    ch.state().histodistort_on = 1;
    ch.state().histodistort_level = 8;
    ch.fill([&](int x, int y) {
        return 0xFF000000u | static_cast<uint32_t>(source(x, y, 2)) << 16 | static_cast<uint32_t>(source(x, y, 1)) << 8 |
               static_cast<uint32_t>(source(x, y, 0));
    });
    uint32_t *received = ch.frame;
    ch.run();
    EXPECT_NE(ch.frame, received);
    for (int k = 0; k < 3; ++k)
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 8; ++x)
                EXPECT_EQ((ch.at(x, y) >> (8 * k)) & 255, static_cast<uint32_t>(source((x + slide[k][y]) % 8, y, k)))
                    << "channel " << k << " at " << x << ", " << y;
}

// Font files of two glyphs each, blank and solid, so that every cell draws solid in its
// mean colour (the solid glyph is the only one with ink: every brightness names it).
void write_fonts()
{
    temp_folder::write("dat/wendarolith/posteffects/font/list.txt", "solid8.fnt 8x8\nsolid16.fnt 16x16\nsolid816.fnt 8x16\n");
    auto font = [](size_t glyph_bytes) {
        std::vector<uint8_t> bytes(2 * glyph_bytes, 0);
        std::fill(bytes.begin() + glyph_bytes, bytes.end(), 0xFF);
        return bytes;
    };
    temp_folder::write("dat/wendarolith/posteffects/font/solid8.fnt", font(8));
    temp_folder::write("dat/wendarolith/posteffects/font/solid16.fnt", font(32));
    temp_folder::write("dat/wendarolith/posteffects/font/solid816.fnt", font(16));
}

TEST(Font, CellSizeAndMixChooseTheKernel)
{
    // 16 x 16 in quadrants of grey 40, 80 (right), 120 (below) and 160: an 8 x 8 cell at
    // (0, 0) is 40, a 16 x 16 cell the mean 100, an 8 x 16 cell the mean of 40 and 120.
    // Plain cells draw with alpha 0, per-channel cells keep alpha.
    struct font_case {
        const char *what;
        uint8_t face, mix;
        uint32_t want;
    };
    const font_case cases[] = {
        {"8 x 8", 0, 0, 0x00282828},
        {"8 x 8 rgb", 0, 1, 0xFF282828},
        {"16 x 16", 1, 0, 0x00646464},
        {"16 x 16 rgb", 1, 1, 0xFF646464},
        {"8 x 16", 2, 0, 0x00505050},
        {"8 x 16 rgb", 2, 1, 0xFF505050},
        {"no font 3: nothing", 3, 0, grey(40)},
    };
    effect_channel ch(16, 16);
    write_fonts();
    ch.world.start();
    ASSERT_EQ(pfx_font_count, 3);
    for (const font_case &c : cases) {
        SCOPED_TRACE(c.what);
        ch.state() = quiet_state(16, 16);
        ch.state().font_on = 1;
        ch.state().font_face = c.face;
        ch.state().font_mix = c.mix;
        ch.fill([](int x, int y) { return grey(40 + (x >= 8 ? 40 : 0) + (y >= 8 ? 80 : 0)); });
        ch.run();
        EXPECT_EQ(ch.at(0, 0), c.want);
    }
}

TEST(Font, NothingWhileNoFontIsLoaded)
{
    effect_channel ch(16, 16);
    ASSERT_EQ(pfx_font_count, 0);
    ch.state().font_on = 1;
    ch.fill_positions();
    ch.run();
    EXPECT_EQ(ch.at(9, 9), position_code(9, 9));
}

TEST(Modulo, RampsByType)
{
    // 200 in every colour byte at (0, 0): the triangle ramps start at 0, the falling ones
    // at 255, so B = row ramp mod 200, G = column ramp mod 200, R = their sum mod 200.
    struct modulo_case {
        const char *what;
        uint8_t type;
        uint32_t want;
    };
    const modulo_case cases[] = {
        {"triangles", 0, 0x11000000},
        {"falling columns", 1, 0x11373700},
        {"both falling", 2, 0x116E3737},
        {"type 3: nothing", 3, 0x11C8C8C8},
    };
    effect_channel ch(6, 4);
    for (const modulo_case &c : cases) {
        SCOPED_TRACE(c.what);
        ch.state().modulo_on = 1;
        ch.state().modulo_type = c.type;
        ch.fill([](int, int) { return 0x11C8C8C8u; });
        ch.run();
        EXPECT_EQ(ch.at(0, 0), c.want);
    }
}

TEST(LumaPixel, TypeChoosesKernelAndMode)
{
    // 8 x 8 black but for (0, 0) blue and (7, 7) green, size 255. The luma kernel's cell
    // from B + G + R: black in mode 0 spans 256 (the whole frame: (0, 0)), in mode 1 one
    // pixel; green (sum 255) spans 171 or 85, both reaching (0, 0). The per-byte kernel
    // does each byte alike from its own value.
    struct pixel_case {
        const char *what;
        uint8_t type;
        int32_t size;
        uint8_t selector;
        uint32_t green_at, black_at; // B, G, R at (7, 7) and (6, 6)
    };
    // Generator 6 adds 255.
    const pixel_case cases[] = {
        {"light_luma", 0, 255, 0, 0x0000FF, 0x0000FF},
        {"dark_luma", 1, 255, 0, 0x0000FF, 0x000000},
        {"light_rgb", 2, 255, 0, 0x00FFFF, 0x0000FF},
        {"dark_rgb", 3, 255, 0, 0x000000, 0x000000},
        {"size 0, generator 6", 0, 0, 6, 0x0000FF, 0x0000FF},
        {"size 0, pair selector: nothing", 0, 0, 12, 0x00FF00, 0x000000},
        {"type 4: nothing", 4, 255, 0, 0x00FF00, 0x000000},
    };
    effect_channel ch(8, 8);
    for (const pixel_case &c : cases) {
        SCOPED_TRACE(c.what);
        pfx_state &s = ch.state();
        s.luma_pixel_on = 1;
        s.luma_pixel_type = c.type;
        s.luma_pixel_size = c.size;
        s.luma_pixel_size_gen = c.selector;
        s.gens[5].out_a = 255;
        ch.fill([](int x, int y) { return x == 0 && y == 0 ? 0xFF0000FFu : x == 7 && y == 7 ? 0xFF00FF00u : grey(0); });
        ch.run();
        EXPECT_EQ(ch.at(7, 7) & 0xFFFFFF, c.green_at);
        EXPECT_EQ(ch.at(6, 6) & 0xFFFFFF, c.black_at);
    }
}

TEST(LumaBlur, TypeChoosesKernelAndMode)
{
    // 8 x 8 black with a white column 4, size 1. Radius from the brightness: black gives 1
    // in the "light" modes and 0 in the "dark" ones, white the other way round (per byte
    // exactly; by luma sum white gives 0 either way). Radius 1 at (3, 3) sees three white
    // samples of eight: 3 x (255 >> 3) = 93; at (4, 3) two: 62; radius 0 gives
    // 8 x (v >> 3): 0 or 248.
    struct blur_case {
        const char *what;
        uint8_t type;
        uint32_t at3, at4;
    };
    const blur_case cases[] = {
        {"light_luma", 0, 93, 248},
        {"dark_luma", 1, 0, 248},
        {"light_rgb", 2, 93, 248},
        {"dark_rgb", 3, 0, 62},
        {"type 4: nothing", 4, 0, 255},
    };
    effect_channel ch(8, 8);
    for (const blur_case &c : cases) {
        SCOPED_TRACE(c.what);
        pfx_state &s = ch.state();
        s.luma_blur_on = 1;
        s.luma_blur_type = c.type;
        s.luma_blur_size = 1;
        ch.fill([](int x, int) { return grey(x == 4 ? 255 : 0); });
        ch.run();
        EXPECT_EQ(ch.at(3, 3) & 0xFFFFFF, c.at3 * 0x010101u);
        EXPECT_EQ(ch.at(4, 3) & 0xFFFFFF, c.at4 * 0x010101u);
    }
}

TEST(EmbossBlurAndPixelateInterpol, SizeFromTheLevelOrItsGenerator)
{
    struct size_case {
        const char *what;
        int32_t size;
        uint8_t selector;
        bool runs;
    };
    // Generator 1 adds 200.
    const size_case cases[] = {
        {"size 200", 200, 0, true},
        {"size 0, generator 1", 0, 1, true},
        {"size 0, pair selector", 0, 34, false},
    };
    // 16 x 16: PIX. INTERPOL's tiles are a quarter of the frame each way, 4 x 4 pixels.
    effect_channel ch(16, 16);
    for (const size_case &c : cases) {
        SCOPED_TRACE(c.what);
        // A flat frame has no slope: the radius is 0 and each byte becomes 8 x (100 >> 3).
        pfx_state &s = ch.state();
        s = quiet_state(16, 16);
        s.emboss_blur_on = 1;
        s.emboss_blur_size = c.size;
        s.emboss_blur_size_gen = c.selector;
        s.gens[0].out_a = 200;
        ch.fill([](int, int) { return grey(100); });
        ch.run();
        EXPECT_EQ(ch.at(3, 3) & 0xFFFFFF, c.runs ? 0x606060u : 0x646464u);

        // A tile in a checkerboard of 0 and 100 (range 100) is filled with its mean 50 when
        // the level reaches 100.
        s = quiet_state(16, 16);
        s.pixelate_interpol_on = 1;
        s.pixelate_interpol_size = c.size;
        s.pixelate_interpol_size_gen = c.selector;
        s.gens[0].out_a = 200;
        ch.fill([](int x, int y) { return grey((x + y) % 2 ? 100 : 0); });
        ch.run();
        EXPECT_EQ(ch.at(0, 0) & 0xFFFFFF, c.runs ? 0x323232u : 0u);
    }
    // At level 50 the tile splits into 2 x 2 blocks, which keep a range above 64.
    pfx_state &s = ch.state();
    s.pixelate_interpol_size = 50;
    s.pixelate_interpol_size_gen = 0;
    ch.fill([](int x, int y) { return grey((x + y) % 2 ? 100 : 0); });
    ch.run();
    EXPECT_EQ(ch.at(0, 0), grey(0));
    EXPECT_EQ(ch.at(1, 0), grey(100));
}

} // namespace
