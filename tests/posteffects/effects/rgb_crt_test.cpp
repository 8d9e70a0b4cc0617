// RGB SPLIT and CRT through the chain.
#include "tests/posteffects/effects/effect_fixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// ---- RGB SPLIT -----------------------------------------------------------------------------

// Three unrelated colour bytes per position; alpha 0x5A.
uint32_t mixed(int x, int y)
{
    const uint32_t b = (x + 3 * y) & 255, g = (5 * x + y + 1) & 255, r = (7 * x + 11 * y + 2) & 255;
    return 0x5A000000u | r << 16 | g << 8 | b;
}

struct plane {
    int dx, dy; // the plane moves dx right and dy up, already reduced into the frame
};

struct split_case {
    const char *what;
    uint8_t type;
    int32_t level;
    int32_t rx, ry, gx, gy, bx, by;
    plane red, green, blue; // worked out by hand
};

// The picture moved plane by plane: byte c of (x, y) comes from ((x - dx) mod w, (y + dy) mod h).
uint32_t expected_pixel(int x, int y, int w, int h, const split_case &c)
{
    auto from = [&](const plane &p, int shift) {
        return mixed(((x - p.dx) % w + w) % w, (y + p.dy) % h) & (0xFFu << shift);
    };
    return from(c.blue, 0) | from(c.green, 8) | from(c.red, 16);
}

void run_split(effect_channel &ch, const split_case &c)
{
    pfx_state &s = ch.state();
    s.rgb_split_on = 1;
    s.rgb_split_level_type = c.type;
    s.rgb_split_level = c.level;
    s.rgb_split_rx = c.rx, s.rgb_split_ry = c.ry;
    s.rgb_split_gx = c.gx, s.rgb_split_gy = c.gy;
    s.rgb_split_bx = c.bx, s.rgb_split_by = c.by;
    ch.fill(mixed);
    ch.run();
}

TEST(RgbSplit, MovesEachColourPlaneByItsOffset)
{
    constexpr int w = 200, h = 150;
    const split_case cases[] = {
        {"level 0 of type int: no move", 0, 0, 5, 3, -7, 2, 9, 9, {0, 0}, {0, 0}, {0, 0}},
        {"red right by 5, wrapping", 0, 127, 5, 0, 0, 0, 0, 0, {5, 0}, {0, 0}, {0, 0}},
        {"red up by a row", 0, 127, 0, 1, 0, 0, 0, 0, {0, 1}, {0, 0}, {0, 0}},
        {"blue by -3 is w - 3", 0, 127, 0, 0, 0, 0, -3, 0, {0, 0}, {0, 0}, {w - 3, 0}},
        {"down by 2 is h - 2", 0, 127, 0, 0, 0, -2, 0, 0, {0, 0}, {0, h - 2}, {0, 0}},
        // 6 x 64 / 127 = 3.02, -6 x 64 / 127 = -3.02: truncated toward zero
        {"half level scales", 0, 64, 6, 0, -6, 0, 0, 0, {3, 0}, {w - 3, 0}, {0, 0}},
        {"type rot at level 0: full size, not turned", 1, 0, 2, 0, 0, 1, 4, 4, {2, 0}, {0, 1}, {4, 4}},
        // o = 126: R' = (126, 0), G' = (127 - 126, 126) = (1, 126), B' = (0, 1); scaled by 42:
        // 126 x 42 / 127 = 41, 1 x 42 / 127 = 0
        {"int+rot at 42: almost at the next offset", 2, 42, 0, 0, 127, 0, 0, 127, {41, 0}, {0, 41}, {0, 0}},
        // o = 129, p = 1: R' = (126, 1), G' = (0, 126), B' = (1, 0); scaled by 43: 126 x 43 / 127 = 42
        {"int+rot at 43: the second band", 2, 43, 0, 0, 127, 0, 0, 127, {42, 0}, {0, 42}, {0, 0}},
        // o = 381, p = 125: R' = B + (R - B) 125 / 127 = (0, 127 - 125) = (0, 2); G' = R + (G - R) 125 / 127
        // = (125, 0); B' = G + (B - G) 125 / 127 = (127 - 125, 125) = (2, 125); type rot: full size
        {"rot at 127: the third band", 1, 127, 0, 0, 127, 0, 0, 127, {0, 2}, {125, 0}, {2, 125}},
        // Offsets of the frame's size or more wrap round the frame.
        {"red by w + 2 is 2", 0, 127, w + 2, 0, 0, 0, 0, 0, {2, 0}, {0, 0}, {0, 0}},
        {"far offsets", 0, 127, -(2 * w + 1), 3 * h + 1, 9999, -9999, 0, 0, {w - 1, 1}, {9999 % w, h - 9999 % h}, {0, 0}},
    };
    effect_channel ch(w, h);
    for (const split_case &c : cases) {
        SCOPED_TRACE(c.what);
        run_split(ch, c);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                ASSERT_EQ(ch.at(x, y) & 0x00FFFFFFu, expected_pixel(x, y, w, h, c)) << x << "," << y;
    }
}

TEST(RgbSplit, AlphaComesFromTheWorkFrame)
{
    effect_channel ch(9, 4);
    uint32_t *work = channel_work_frames[0];
    for (int k = 0; k < 9 * 4; ++k)
        work[k] = 0xAB000000u | 0x123456u;
    const split_case still{"", 0, 0, 0, 0, 0, 0, 0, 0, {}, {}, {}};
    run_split(ch, still);
    EXPECT_EQ(ch.frame, work);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 9; ++x)
            ASSERT_EQ(ch.at(x, y), 0xAB000000u | (mixed(x, y) & 0x00FFFFFFu));
}

TEST(RgbSplit, GeneratorsMoveTheLevelAndTheOffsetPairs)
{
    effect_channel ch(20, 10);
    pfx_state &s = ch.state();
    s.gens[0].out_a = 3;
    s.gens[1].out_a = -2;
    s.gens[2].out_a = -200;
    s.rgb_split_r_gen = 12; // red moves by (3, -2)
    split_case c{"pair", 0, 127, 1, 1, 0, 0, 0, 0, {4, 10 - 1}, {0, 0}, {0, 0}};
    run_split(ch, c);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 20; ++x)
            ASSERT_EQ(ch.at(x, y) & 0x00FFFFFFu, expected_pixel(x, y, 20, 10, c)) << x << "," << y;

    // Generator 3 brings the level to 0: no move for type int. A touchpad code names no
    // generator here: the stored level.
    s.rgb_split_r_gen = 0;
    s.rgb_split_level_gen = 3;
    c = {"level from a generator", 0, 127, 5, 0, 0, 0, 0, 0, {0, 0}, {0, 0}, {0, 0}};
    run_split(ch, c);
    for (int x = 0; x < 20; ++x)
        ASSERT_EQ(ch.at(x, 0) & 0x00FFFFFFu, mixed(x, 0) & 0x00FFFFFFu);
    s.rgb_split_level_gen = 'L';
    c = {"touchpad code", 0, 127, 5, 0, 0, 0, 0, 0, {5, 0}, {0, 0}, {0, 0}};
    run_split(ch, c);
    for (int x = 0; x < 20; ++x)
        ASSERT_EQ(ch.at(x, 0) & 0x00FFFFFFu, expected_pixel(x, 0, 20, 10, c));
}

// ---- CRT -----------------------------------------------------------------------------------

constexpr uint32_t white = 0xFFFFFFFFu;
constexpr uint32_t blue_only = 0xFF0000FFu, green_only = 0xFF00FF00u, red_only = 0xFFFF0000u;

TEST(Crt, KeepsOneColourInPatternsOfThree)
{
    struct crt_case {
        const char *what;
        uint8_t type;
        int w, h;
        std::vector<uint32_t> result; // from a white frame with alpha 255
    };
    const crt_case cases[] = {
        {"v1 on 3 x 1", 0, 3, 1, {blue_only, green_only, red_only}},
        {"v1 leaves the last incomplete triple", 0, 4, 1, {blue_only, green_only, red_only, white}},
        {"v1 runs along the pixel sequence across rows", 0, 2, 2, {blue_only, green_only, red_only, white}},
        {"v2 by rows, alpha cleared", 1, 2, 4,
         {0xFF0000u, 0xFF0000u, 0xFF00u, 0xFF00u, 0xFFu, 0xFFu, 0xFF0000u, 0xFF0000u}},
        {"v3 by columns, alpha cleared", 2, 4, 2,
         {0xFF0000u, 0xFF00u, 0xFFu, 0xFF0000u, 0xFF0000u, 0xFF00u, 0xFFu, 0xFF0000u}},
        {"another type leaves the frame", 3, 2, 1, {white, white}},
    };
    for (const crt_case &c : cases) {
        SCOPED_TRACE(c.what);
        effect_channel ch(c.w, c.h);
        ch.state().crt_on = 1;
        ch.state().crt_type = c.type;
        ch.fill([](int, int) { return white; });
        ch.run();
        EXPECT_EQ(ch.pixels(), c.result);
    }
}

TEST(Crt, V1KeepsAlphaAndTheChosenByte)
{
    effect_channel ch(3, 1);
    ch.state().crt_on = 1;
    ch.fill([](int x, int) { return 0x10203040u + static_cast<uint32_t>(x); });
    ch.run();
    EXPECT_EQ(ch.pixels(), (std::vector<uint32_t>{0x10000040u, 0x10003000u, 0x10200000u + 0}));
}

} // namespace
