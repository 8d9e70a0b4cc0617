// COPPER, hologram and SHARPEN through the chain.
#include "tests/posteffects/effects/effect_fixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// ---- COPPER ------------------------------------------------------------------------------

// A pixel scaled by a ramp factor: every byte (alpha too) times f / 256.
uint32_t scaled(uint32_t p, int f)
{
    // Each byte is scaled on its own, and even 255 x 255 / 256 = 254 fits eight bits, so nothing
    // carries into the next byte. At f = 127 a byte of 200 becomes 99.
    uint32_t out = 0;
    for (int sh = 0; sh < 32; sh += 8)
        out |= (((p >> sh) & 255) * f / 256) << sh;
    return out;
}

// Types 0 to 3 smear one side over n = level x (extent - 1) / 255 pixels; types 5 and 6 smear two
// opposite sides over n = level x (extent / 2 - 1) / 255 each, truncated, with the extent taken
// along the smear.
struct copper_case {
    const char *what;
    uint8_t type, shade;
    int32_t level;
    int w, h;
    // Where output (x, y) takes its colour from, and the ramp factor (256: none).
    std::function<uint32_t(int x, int y, int w, int h)> expect;
};

// Ramps of n = 4: trunc(65280 / 4) = 16320, so trunc(j 16320 / 256) = 0, 63, 127, 191 up
// and trunc((65280 - j 16320) / 256) = 255, 191, 127, 63 down.
constexpr int up4[4] = {0, 63, 127, 191};
// The downward ramp starts at 255, not 256, so even the pixel beside the source is dimmed: a byte
// of 200 becomes 199. Both tables fit only n = 4, that is five pixels along the smear at level
// 255.
constexpr int down4[4] = {255, 191, 127, 63};

TEST(Copper, SmearsTheBandsEdgeOutward)
{
    // The source is the first pixel past the band. Left at 255 on five columns gives n = 255 x 4 /
    // 255 = 4, so columns 0 to 3 repeat column 4 of their own row.
    const copper_case cases[] = {
        {"left at 255: every row its last pixel", 0, 0, 255, 5, 2,
         [](int x, int y, int, int) { return position_code(x < 4 ? 4 : x, y); }},
        {"left at 255, shaded from black", 0, 1, 255, 5, 2,
         [](int x, int y, int, int) { return x < 4 ? scaled(position_code(4, y), up4[x]) : position_code(x, y); }},
        // n = 128 x 10 / 255 = 5
        {"left at 128", 0, 0, 128, 11, 1, [](int x, int y, int, int) { return position_code(x < 5 ? 5 : x, y); }},
        {"right at 255, shaded to black", 1, 1, 255, 5, 2,
         [](int x, int y, int, int) { return x > 0 ? scaled(position_code(0, y), down4[x - 1]) : position_code(x, y); }},
        {"top at 255", 2, 0, 255, 2, 5, [](int x, int y, int, int) { return position_code(x, y < 4 ? 4 : y); }},
        {"top at 255, shaded: row 0 darkest", 2, 1, 255, 2, 5,
         [](int x, int y, int, int) { return y < 4 ? scaled(position_code(x, 4), up4[y]) : position_code(x, y); }},
        {"bottom at 255, shaded: the last row darkest", 3, 1, 255, 2, 5,
         [](int x, int y, int, int) { return y > 0 ? scaled(position_code(x, 0), down4[y - 1]) : position_code(x, y); }},
        // n = 255 x (8 / 2 - 1) / 255 = 3
        {"left_right", 5, 0, 255, 8, 2,
         [](int x, int y, int, int) { return position_code(x < 3 ? 3 : x > 4 ? 4 : x, y); }},
        // n = 2 on an even height of 6: only rows 2 and 3 keep their content
        {"top_bottom on an even height", 6, 0, 255, 2, 6,
         [](int x, int y, int, int) { return position_code(x, y < 2 ? 2 : y > 3 ? 3 : y); }},
        {"all draws nothing", 4, 1, 255, 5, 5, [](int x, int y, int, int) { return position_code(x, y); }},
        // n = 2 x 4 / 255 = 0
        {"a band of no width", 0, 0, 2, 5, 2, [](int x, int y, int, int) { return position_code(x, y); }},
        // n = 255 x (1 / 2 - 1) / 255 < 0
        {"left_right on one column", 5, 0, 255, 1, 2, [](int x, int y, int, int) { return position_code(x, y); }},
        {"top_bottom on two rows", 6, 0, 255, 3, 2, [](int x, int y, int, int) { return position_code(x, y); }},
        {"a type past the list", 7, 0, 255, 5, 2, [](int x, int y, int, int) { return position_code(x, y); }},
    };
    for (const copper_case &c : cases) {
        SCOPED_TRACE(c.what);
        // The frame size differs between cases, so each one needs its own channel.
        effect_channel ch(c.w, c.h);
        pfx_state &s = ch.state();
        s.copper_on = 1;
        s.copper_type = c.type;
        s.copper_shade = c.shade;
        s.copper_level = c.level;
        ch.fill_positions();
        ch.run();
        // A failed ASSERT leaves the whole test, so the first wrong pixel also ends the remaining
        // cases.
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x)
                ASSERT_EQ(ch.at(x, y), c.expect(x, y, c.w, c.h)) << x << "," << y;
    }
}

TEST(Copper, LevelAndGenerator)
{
    effect_channel ch(5, 1);
    pfx_state &s = ch.state();
    s.copper_on = 1;
    // Level 0 with a generator takes part, and a generator output of 0 leaves the frame.
    s.copper_level_gen = 2;
    ch.fill_positions();
    ch.run();
    EXPECT_EQ(ch.at(0, 0), position_code(0, 0));
    // The generator lifts the level to 255: the whole row smeared.
    s.gens[1].out_a = 300;
    // No refill is needed: with a level of 0 the previous run left the position codes in place.
    ch.run();
    EXPECT_EQ(ch.at(0, 0), position_code(4, 0));
    // Neither a level nor a generator: not enabled.
    s.copper_level_gen = 0;
    // Generator 2 still holds 300 here, but without a selector it does not count.
    EXPECT_EQ(pfx_effect_table[49].enabled(&s), 0);
    // Level 1 on five columns gives a band of 1 x 4 / 255 = 0 pixels, yet the effect is enabled:
    // the stored level decides, not the band's width.
    s.copper_level = 1;
    EXPECT_NE(pfx_effect_table[49].enabled(&s), 0);
}

// ---- hologram ----------------------------------------------------------------------------

void run_hologram(effect_channel &ch)
{
    ch.state().hologram_on = 1;
    ch.fill_positions();
    ch.run();
}

TEST(Hologram, SmallFrameByHand)
{
    // 9 x 4: x0 = 2; the right copy of row 0 (column 7) falls into the black band, its bottom
    // copy into the spare row.
    effect_channel ch(9, 4);
    run_hologram(ch);
    auto p = [](int x, int y) { return position_code(x, y); };
    // Column 2 read upward from row 3 is row 0 turned left: p(3, 0), p(4, 0), p(5, 0). Pixels that
    // no copy reaches keep their content, such as (6, 0), (4, 2), (5, 2) and (6, 3).
    const uint32_t expected[4][9] = {
        {0, 0, p(2, 0), p(3, 0), p(4, 0), p(5, 0), p(6, 0), 0, 0},
        {0, 0, p(5, 0), p(3, 1), p(4, 1), p(5, 1), p(3, 1), 0, 0},
        {0, 0, p(4, 0), p(4, 1), p(4, 2), p(5, 2), p(4, 1), 0, 0},
        {0, 0, p(3, 0), p(3, 1), p(4, 1), p(3, 1), p(6, 3), 0, 0},
    };
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 9; ++x)
            EXPECT_EQ(ch.at(x, y), expected[y][x]) << x << "," << y;
}

TEST(Hologram, TurnsTheTopTriangleIntoTheOtherThree)
{
    // The sizes cover an even and an odd difference w - h and an odd height. At 25 x 16, x0
    // truncates to 4, which leaves 17 columns between the black bands, one more than the height.
    for (auto [w, h] : {std::pair{24, 16}, std::pair{25, 16}, std::pair{21, 15}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        effect_channel ch(w, h);
        run_hologram(ch);
        const int x0 = (w - h) / 2;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (x < x0 || x >= w - x0) {
                    ASSERT_EQ(ch.at(x, y), 0u) << x << "," << y;
                }
        // Row i of the top triangle starts i columns in and is two pixels shorter than the row
        // above: at h = 16, 16 pixels in row 0 and 2 in row 7.
        for (int i = 0; i < h / 2; ++i)
            for (int k = 0; k < h - 2 * i; ++k) {
                const uint32_t top = position_code(x0 + i + k, i);
                ASSERT_EQ(ch.at(x0 + i + k, i), top) << "stays";
                // The right copy sits one column further out than the square, so its outer columns
                // can fall into the black band. At 24 x 16 the band starts at column 20, which
                // hides columns 21 (i = 0) and 20 (i = 1).
                if (x0 + h + 1 - i < w - x0) {
                    ASSERT_EQ(ch.at(x0 + h + 1 - i, i + k), top) << "quarter turn right";
                }
                // For i = 0 the target row is h, the spare row below the picture, which is not
                // compared.
                if (i > 0) {
                    ASSERT_EQ(ch.at(x0 + h - i - k, h - i), top) << "half turn";
                }
                // Only the triangle's first pixel, i = k = 0, would land in the spare row.
                if (i + k > 0) {
                    ASSERT_EQ(ch.at(x0 + i, h - i - k), top) << "quarter turn left";
                }
            }
    }
}

// The effect needs a width of at least h + 4; anything narrower must come back pixel for pixel,
// without black bands.
TEST(Hologram, FramesNarrowerThanTheSquareAndFourColumnsStay)
{
    for (auto [w, h] : {std::pair{19, 16}, std::pair{10, 16}, std::pair{3, 1}, std::pair{5, 5}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        effect_channel ch(w, h);
        run_hologram(ch);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                ASSERT_EQ(ch.at(x, y), position_code(x, y));
    }
    effect_channel ch(20, 16); // h + 4: runs
    run_hologram(ch);
    // Here x0 = 2, so column 0 lies in the left band, and black there shows that the effect ran.
    EXPECT_EQ(ch.at(0, 0), 0u);
}

// ---- SHARPEN -----------------------------------------------------------------------------

TEST(Sharpen, WritesEveryPixelOfTheWorkFrameAndHandsItOn)
{
    effect_channel ch(13, 5);
    ch.state().sharpen_on = 1;
    // Taken before the run, because the run exchanges this pointer with the channel's frame.
    uint32_t *work = channel_work_frames[0];
    // The marker differs from the expected grey, so a pixel the kernel skips, at a border for
    // instance, fails the comparison below.
    for (int k = 0; k < 13 * 5; ++k)
        work[k] = 0xDEADBEEFu;
    ch.fill([](int, int) { return grey(80); }); // flat: 5 v - 4 v = v
    uint32_t *received = ch.frame;
    ch.run();
    // The two buffers trade places: the sharpened picture becomes the frame and the received
    // buffer becomes the next work frame.
    EXPECT_EQ(ch.frame, work);
    EXPECT_EQ(channel_work_frames[0], received);
    for (uint32_t p : ch.pixels())
        ASSERT_EQ(p, grey(80));
    ch.state().sharpen_on = 0;
    ch.run();
    // When off, the effect must not exchange again; a second exchange would bring the received
    // buffer back.
    EXPECT_EQ(ch.frame, work);
}

} // namespace
