// ROTATE 90, STRETCH, BLOCK SWAP and ANAGLYPH through the chain.
#include "gfx/scale.h"
#include "kernels/contour.h"
#include "tests/posteffects/effects/effect_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// ---- ROTATE 90 ----------------------------------------------------------------------------

struct corner_case {
    int x, y;   // on the output
    int sx, sy; // the input pixel it shows
};

TEST(Rotate90, TurnsTheCentredSquareBetweenBlackBands)
{
    // 640 x 480: the square is columns 80..559.
    const corner_case clockwise[] = {
        {80, 0, 80, 479},    // the square's bottom-left corner ends at its top-left
        {559, 0, 80, 0},     // top-left to top-right
        {559, 479, 559, 0},  // top-right to bottom-right
        {80, 479, 559, 479}, // bottom-right to bottom-left
        {81, 2, 82, 478},    // W(x0 + j, k) = F(x0 + k, h - 1 - j)
    };
    const corner_case counter_clockwise[] = {
        {80, 479, 80, 0},    // the square's top-left corner ends at its bottom-left
        {80, 0, 559, 0},
        {559, 0, 559, 479},
        {559, 479, 80, 479},
        {81, 2, 557, 1},     // W(x0 + h - 1 - j, h - 1 - k) = F(x0 + k, h - 1 - j)
    };
    effect_channel ch(640, 480);
    for (uint8_t dir : {0, 1}) {
        SCOPED_TRACE(dir);
        ch.state().rotate_90_on = 1;
        ch.state().rotate_90_dir = dir;
        ch.fill_positions();
        uint32_t *received = ch.frame;
        ch.run();
        EXPECT_NE(ch.frame, received);
        for (const corner_case &c : dir == 0 ? clockwise : counter_clockwise)
            EXPECT_EQ(ch.at(c.x, c.y), position_code(c.sx, c.sy)) << c.x << "," << c.y;
        for (int y : {0, 200, 479})
            for (int x : {0, 79, 560, 639})
                EXPECT_EQ(ch.at(x, y), 0u) << x << "," << y;
    }
}

TEST(Rotate90, EveryPixelOfASmallSquare)
{
    // 7 x 5: x0 = 1, the square is columns 1..5.
    effect_channel ch(7, 5);
    ch.state().rotate_90_on = 1;
    ch.fill_positions();
    ch.run();
    for (int k = 0; k < 5; ++k)
        for (int j = 0; j < 5; ++j)
            EXPECT_EQ(ch.at(1 + j, k), position_code(1 + k, 4 - j)) << j << "," << k;
    EXPECT_EQ(ch.at(0, 3), 0u);
    EXPECT_EQ(ch.at(6, 3), 0u);
}

TEST(Rotate90, ScaledShowsTheRegionFrom20x20StretchedOverTheFrame)
{
    // 640 x 480: the 640 x 320 region from (20, 20) of the turned picture (with part of the
    // left band) scaled to the frame; the frame keeps its slot and its alpha.
    constexpr int w = 640, h = 480;
    effect_channel ch(w, h);
    ch.state().rotate_90_on = 1;
    ch.state().rotate_90_scale = 1;
    ch.fill_positions();
    // The turned picture, built here from the clockwise rule, with its spare row.
    std::vector<uint32_t> turned(static_cast<size_t>(w) * (h + 1), 0);
    for (int k = 0; k < h; ++k)
        for (int j = 0; j < h; ++j)
            turned[static_cast<size_t>(k) * w + 80 + j] = position_code(80 + k, h - 1 - j);
    std::vector<uint32_t> expected(static_cast<size_t>(w) * h, 0xFF000000u);
    img_scale_bilinear(expected.data(), w, h, turned.data() + 20 * w + 20, w, w / 2, w, w);
    uint32_t *received = ch.frame;
    ch.run();
    EXPECT_EQ(ch.frame, received);
    EXPECT_EQ(ch.pixels(), expected);
    EXPECT_EQ(ch.at(0, 0), 0xFF000000u); // (20, 20) lies in the black band
}

TEST(Rotate90, ChecksTheFramesShape)
{
    struct shape_case {
        const char *what;
        int w, h;
        uint8_t scale;
        bool turned; // else the frame is left alone
    };
    const shape_case cases[] = {
        {"portrait", 4, 6, 0, false},
        {"portrait, scaled", 4, 6, 1, false},
        {"square: no bands", 6, 6, 0, true},
        // The region would need rows 20..51 of a 40-row frame: shown unscaled instead.
        {"too wide for the scaled region", 64, 40, 1, true},
    };
    for (const shape_case &c : cases) {
        SCOPED_TRACE(c.what);
        effect_channel ch(c.w, c.h);
        ch.state().rotate_90_on = 1;
        ch.state().rotate_90_scale = c.scale;
        ch.fill_positions();
        const std::vector<uint32_t> before = ch.pixels();
        ch.run();
        if (!c.turned) {
            EXPECT_EQ(ch.pixels(), before);
            continue;
        }
        const int x0 = (c.w - c.h) / 2;
        EXPECT_EQ(ch.at(x0, 0), position_code(x0, c.h - 1));
        EXPECT_EQ(ch.at(x0 + c.h - 1, c.h - 1), position_code(x0 + c.h - 1, 0));
    }
}

// ---- STRETCH ------------------------------------------------------------------------------

// Runs STRETCH of a type and level on a 256 x 64 frame of position codes.
effect_channel &stretched(effect_channel &ch, uint8_t type, int32_t level)
{
    ch.state().stretch_on = 1;
    ch.state().stretch_type = type;
    ch.state().stretch_level = level;
    ch.fill_positions();
    ch.run();
    return ch;
}

TEST(Stretch, HorizontalInwardGivesBlackBandsAndOutwardCutsTheSidesOff)
{
    effect_channel ch(256, 64);
    // Level 64 (d = -64): the quad spans columns 64..191 (the filler leaves its right
    // corner's column, and the frame's last row, undrawn); black bands of 64 columns.
    stretched(ch, 0, 64);
    for (int y : {1, 30, 60}) {
        EXPECT_EQ(ch.at(63, y), 0u) << y;
        EXPECT_EQ(ch.at(192, y), 0u) << y;
        EXPECT_LE(ch.at(64, y) & 0xFFF, 2u) << y;
        EXPECT_GE(ch.at(190, y) & 0xFFF, 250u) << y;
    }
    // Level 192 (d = 64): the quad spans -64..319; column 0 shows about texel
    // 64 x 255 / 383 = 42 and column 255 about 212, nothing is black.
    stretched(ch, 0, 192);
    for (int y : {1, 30, 60}) {
        EXPECT_NEAR(static_cast<int>(ch.at(0, y) & 0xFFF), 42, 2) << y;
        EXPECT_NEAR(static_cast<int>(ch.at(255, y) & 0xFFF), 212, 2) << y;
        EXPECT_NE(ch.at(128, y), 0u) << y;
    }
}

TEST(Stretch, EachTypeMovesItsCorners)
{
    struct corner_probe {
        int x, y;
        bool black;
    };
    struct type_case {
        const char *what;
        uint8_t type;
        std::vector<corner_probe> probes;
    };
    // d = 32 on 256 x 64.
    const type_case cases[] = {
        // the top edge moves left and the bottom edge right: the top-right and bottom-left
        // corners are left uncovered
        {"skew_hor", 2, {{254, 1, true}, {0, 61, true}, {0, 1, false}, {254, 61, false}}},
        // the right edge moves up and the left edge down
        {"skew_ver", 3, {{0, 1, true}, {254, 61, true}, {254, 1, false}, {0, 61, false}}},
        // outward vertically: everything covered
        {"ver", 1, {{0, 1, false}, {254, 61, false}, {254, 1, false}, {0, 61, false}}},
    };
    effect_channel ch(256, 64);
    for (const type_case &c : cases) {
        SCOPED_TRACE(c.what);
        stretched(ch, c.type, 160);
        for (const corner_probe &p : c.probes)
            EXPECT_EQ(ch.at(p.x, p.y) == 0u, p.black) << p.x << "," << p.y;
    }
}

TEST(Stretch, TheIncomingFrameIsTheTextureInTheWorkFrame)
{
    effect_channel ch(16, 8);
    ch.state().stretch_on = 1;
    ch.state().stretch_level = 100;
    ch.fill_positions();
    uint32_t *received = ch.frame;
    ch.run();
    EXPECT_NE(ch.frame, received);
    EXPECT_EQ(channel_work_frames[0], received);
    EXPECT_EQ(received[17], position_code(1, 1)); // drawn from, not changed
}

// ---- BLOCK SWAP and ANAGLYPH ---------------------------------------------------------------

TEST(BlockSwap, AmountZeroKeepsEveryBlockAndASeedRepeatsItsShuffle)
{
    effect_channel ch(64, 48);
    pfx_state &s = ch.state();
    s.block_swap_on = 1;
    s.block_swap_size = 16;
    ch.fill_positions();
    const std::vector<uint32_t> original = ch.pixels();
    uint32_t *received = ch.frame;
    ch.run();
    EXPECT_NE(ch.frame, received);
    EXPECT_EQ(ch.pixels(), original);

    s.block_swap_rand = 256;
    auto shuffled = [&](int32_t seed) {
        s.block_swap_rand_seed = seed;
        ch.fill_positions();
        ch.run();
        return ch.pixels();
    };
    const std::vector<uint32_t> first = shuffled(23);
    EXPECT_NE(first, original);
    EXPECT_EQ(shuffled(23), first);
    EXPECT_NE(shuffled(24), first);
}

TEST(BlockSwap, TheSizeGeneratorIsHeldTo16)
{
    // Size 20 with generator 5 at -30 resolves to 16: 16 x 16 blocks, each kept whole.
    effect_channel ch(64, 48);
    pfx_state &s = ch.state();
    s.block_swap_on = 1;
    s.block_swap_size = 20;
    s.block_swap_size_gen = 5;
    s.gens[4].out_a = -30;
    s.block_swap_rand = 512;
    ch.fill_positions();
    ch.run();
    for (int by = 0; by < 48; by += 16)
        for (int bx = 0; bx < 64; bx += 16) {
            const uint32_t corner = ch.at(bx, by);
            const int sx = static_cast<int>(corner & 0xFFF), sy = static_cast<int>((corner >> 12) & 0xFFF);
            ASSERT_EQ(sx % 16, 0);
            ASSERT_EQ(sy % 16, 0);
            for (int y = 0; y < 16; ++y)
                for (int x = 0; x < 16; ++x)
                    ASSERT_EQ(ch.at(bx + x, by + y), position_code(sx + x, sy + y));
        }
}

TEST(Anaglyph, LevelZeroGivesBlack)
{
    effect_channel ch(16, 8);
    ch.state().anaglyph_on = 1;
    ch.fill([](int, int) { return 0xFFC0C0C0u; });
    ch.run();
    for (uint32_t p : ch.pixels())
        ASSERT_EQ(p, 0u);
}

TEST(Anaglyph, BuildsTheStereoPictureAtTheStoredLevel)
{
    // The generator selector is kept but not applied: the level is the stored one.
    effect_channel ch(16, 6);
    pfx_state &s = ch.state();
    s.anaglyph_on = 1;
    s.anaglyph_level = 40;
    s.anaglyph_level_gen = 1;
    s.gens[0].out_a = 100;
    auto picture = [](int x, int y) { return 0xFF000000u | static_cast<uint32_t>((x * 16 + y * 40) & 255) * 0x010101u; };
    ch.fill(picture);
    const size_t n = 16 * 7;
    std::vector<uint32_t> frame(ch.frame, ch.frame + n), work(n), aux(n);
    uint32_t *f = frame.data(), *w = work.data();
    anaglyph_luma_depth(&f, &w, aux.data(), 40);
    uint32_t *received = ch.frame;
    ch.run();
    EXPECT_NE(ch.frame, received);
    EXPECT_EQ(ch.pixels(), std::vector<uint32_t>(f, f + 16 * 6));
}

} // namespace
