// DITHER through the chain.
#include "tests/posteffects/effects/effect_fixture.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>

namespace {

// Sends flat grey frames through the effect chain with dithering on and checks which pixels come
// out in the high colour and which in the low one. The tests share dither_run, which owns one
// channel; its high_count sets the dither fields, refills the frame, runs the chain and counts.
// The refill is needed because a run overwrites the frame, which stays readable afterwards for
// checks by position.
constexpr uint32_t high = 0x00FFFFFF, low = 0; // the reset colours, alpha 0

// Runs DITHER of a type and level on a frame of one grey value; the high pixels' count.
struct dither_run {
    effect_channel ch;
    dither_run(int w, int h) : ch(w, h) {}
    int high_count(uint8_t type, int32_t level, int value, uint8_t selector = 0, int32_t generator_out = 0)
    {
        pfx_state &s = ch.state();
        s.dither_on = 1;
        s.dither_type = type;
        s.dither_level = level;
        s.dither_level_gen = selector;
        s.gens[2].out_a = generator_out;
        ch.fill([value](int, int) { return grey(value); });
        ch.run();
        int n = 0;
        for (uint32_t p : ch.pixels()) {
            // Alpha counts here: the input has alpha 255, so even a black or white pixel left
            // undithered fails.
            EXPECT_TRUE(p == high || p == low) << std::hex << p;
            n += p == high;
        }
        return n;
    }
};

TEST(Dither, FlatLuma100OnTheFirstMatrix)
{
    // Type 0 holds 0, 16, 32, 48, 64, 80 and 96 (below 100) in the cells numbered 0, 10, 8,
    // 2, 5, 15 and 13 of its stored order, cell (y mod 4) + 4 (x mod 4): seven of sixteen
    // pixels of every 4 x 4 tile are high. On 6 x 5 the last tiles are cut.
    const std::set<std::pair<int, int>> high_cells = {{0, 0}, {2, 2}, {2, 0}, {0, 2}, {1, 1}, {3, 3}, {3, 1}};
    dither_run d(6, 5);
    d.high_count(0, 0, 100);
    // The pairs are x first; {3, 1} without {1, 3} is what tells x from y here.
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(d.ch.at(x, y), high_cells.count({x % 4, y % 4}) ? high : low) << x << ", " << y;
}

TEST(Dither, HighPixelsPerTileByTypeLevelAndBrightness)
{
    // A pixel is high when its value is strictly above its cell's threshold. Level 64 halves each
    // threshold's distance to 128: 64 becomes 96 and 80 becomes 104, so 100 passes five. At 128 no
    // distance is left.
    struct count_case {
        const char *what;
        uint8_t type;
        int32_t level;
        int value;
        uint8_t selector;
        int high; // of the 256 pixels of a 16 x 16 frame
    };
    // Generator 3 adds 128.
    const count_case cases[] = {
        {"type 0, luma 100: 7 of 16", 0, 0, 100, 0, 16 * 7},
        {"type 1, luma 100: 0, 16, 32, 48, 64, 80, 96: 7 of 16", 1, 0, 100, 0, 16 * 7},
        {"type 0, level 64: thresholds 128 + trunc((u - 128) / 2), 5 of 16 below 100", 0, 64, 100, 0, 16 * 5},
        {"type 2, luma 100: 21 of 64 cells below 100", 2, 0, 100, 0, 4 * 21},
        {"type 3, luma 100: 69 of 256 cells below 100", 3, 0, 100, 0, 69},
        {"type 4, luma 100: 100 cells below 100", 4, 0, 100, 0, 100},
        {"type 4, luma 1: the cell holding 0", 4, 0, 1, 0, 1},
        {"type 0, black", 0, 0, 0, 0, 0},
        {"type 2, black", 2, 0, 0, 0, 0},
        {"type 3, black", 3, 0, 0, 0, 0},
        {"type 4, black", 4, 0, 0, 0, 0},
        {"type 1, white", 1, 0, 255, 0, 256},
        {"type 2, white: the cells holding 255 stay low", 2, 0, 255, 0, 256 - 4},
        {"type 3, white", 3, 0, 255, 0, 255},
        {"type 4, white", 4, 0, 255, 0, 255},
        {"type 3, generator 3: a plain threshold at 128, 128 is not above", 3, 0, 128, 3, 0},
        {"type 3, generator 3: 129 is above", 3, 0, 129, 3, 256},
        {"type 4, generator 3: 129 is above", 4, 0, 129, 3, 256},
        {"type 0, level 0 with a pair selector: no generator", 0, 0, 100, 12, 16 * 7},
    };
    dither_run d(16, 16);
    for (const count_case &c : cases) {
        SCOPED_TRACE(c.what);
        // The generator holds 128 for each row, so rows with selector 0 or 12 also show that it is
        // not read.
        EXPECT_EQ(d.high_count(c.type, c.level, c.value, c.selector, 128), c.high);
    }
}

TEST(Dither, RandomMatrixChangesEveryFrame)
{
    dither_run d(16, 16);
    d.high_count(4, 0, 128);
    // This must be a copy, as the next call overwrites the frame. At 128 half the cells are high,
    // so a reshuffle shows.
    const std::vector<uint32_t> first = d.ch.pixels();
    d.high_count(4, 0, 128);
    EXPECT_NE(d.ch.pixels(), first);
}

TEST(Dither, ColoursAndOtherTypes)
{
    dither_run d(4, 4);
    pfx_state &s = d.ch.state();
    s.high_color_r = 1, s.high_color_g = 2, s.high_color_b = 3;
    s.low_color_r = 200, s.low_color_g = 100, s.low_color_b = 50;
    s.dither_on = 1;
    d.ch.fill([](int, int) { return grey(100); });
    d.ch.run();
    // As in the first test, 100 passes the threshold at (0, 0) but not at (1, 0).
    EXPECT_EQ(d.ch.at(0, 0), 0x00010203u);
    EXPECT_EQ(d.ch.at(1, 0), 0x00C86432u);

    s.dither_type = 5;
    d.ch.fill([](int, int) { return grey(100); });
    d.ch.run();
    // This pixel took the low colour before, so grey with alpha 255 shows type 5 left it alone.
    EXPECT_EQ(d.ch.at(1, 0), grey(100));
}

} // namespace
