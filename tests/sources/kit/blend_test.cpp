// The two-layer blends of the picture sources.
#include "gfx/tables.h"
#include "sources/kit/blend.h"
#include "tests/support/source_harness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

constexpr uint32_t d_colour = 0x00404040u, s_colour = 0x00C0C0C0u;

class SourceBlend : public ::testing::Test {
protected:
    source_env env{8, 4};
    std::vector<uint32_t> deck = std::vector<uint32_t>(8 * 5);
    uint32_t *slot = deck.data();

    void SetUp() override { coltab_fill_default(); }

    void fill()
    {
        std::fill(deck.begin(), deck.end(), d_colour);
        std::fill(env.work_frame(1), env.work_frame(1) + 8 * 5, s_colour);
    }
};

// Deck frame d = 0x40 and work frame s = 0xC0 in every colour byte, alpha 0.
TEST_F(SourceBlend, EachBlendMixesTheWorkFrameIntoTheDeckFrame)
{
    struct {
        int32_t blend, level;
        uint32_t want;
    } cases[] = {
        {0, 64, 0x606060u},  // 64 + 128 x 64 / 256
        {1, 64, 0x5F5F5Fu},  // group 64 + 192 = 320 of the band 256..511: w = 64 x 255 / 256 = 63
        {3, 64, 0x383838u},  // m = 64 x 192 / 256 = 48; 64 + (48 - 64) x 128 / 256
        {4, 127, 0xFFFFFFu}, // 64 x 128 / 128 + 192 = 256 folds back to 255
        {5, 127, 0xFEFEFEu}, // 64 + 192 x 127 / 128 = 254
        {6, 64, 0x1F1F1Fu},  // 64 - 96 = -32 folds back to 31
        {8, 64, s_colour},   // key sum 576 exceeds 765 - 192
        {8, 63, d_colour},   // 576 does not exceed 576
        {9, 64, d_colour},   // threshold of 191: 576 is not below 192
        {9, 250, s_colour},  // threshold of 5: 576 is below 750
        {0, 0, d_colour},    // levels 0 and 255 and blends outside 0..9 mix nothing
        {0, 255, d_colour},
        {10, 64, d_colour},
        {-1, 64, d_colour},
    };
    for (const auto &c : cases) {
        fill();
        slot = deck.data();
        source_blend_mix(&slot, 1, c.blend, c.level);
        ASSERT_EQ(slot, deck.data()) << c.blend;
        EXPECT_EQ(deck[8 * 2 + 3], c.want) << c.blend << " " << c.level;
    }
}

TEST_F(SourceBlend, ShadeDarkensTheDeckFrameByTheWorkFramesBrightness)
{
    fill();
    source_blend_mix(&slot, 1, 1, 64); // builds the row's tables at 0
    fill();
    source_blend_mix(&slot, 1, 2, 64);
    const uint32_t p = deck[8 * 2 + 3];
    EXPECT_LT(p & 0xFF, 0x40u);
    EXPECT_EQ(p & 0xFF, (p >> 8) & 0xFF);
    EXPECT_EQ(p >> 24, 0u);
}

TEST_F(SourceBlend, DisplacementLandsInTheFrameTheDeckHolds)
{
    // Deck frame: a column index per pixel; work frame: 0xC0 bytes, so at level 2 every
    // pixel takes the one right of and below it: dx = dy = (192 + 192) x 2 / 512 = 1.
    fill();
    for (int32_t i = 0; i < 8 * 4; ++i)
        deck[static_cast<size_t>(i)] = static_cast<uint32_t>(i);
    uint32_t *work = env.work_frame(1);
    source_blend_mix(&slot, 1, 7, 2);
    EXPECT_EQ(slot, work);
    EXPECT_EQ(env.work_frame(1), deck.data());
    EXPECT_EQ(slot[8 * 1 + 2], 8u * 2 + 3);
    EXPECT_EQ(slot[8 * 3 + 7], 8u * 3 + 7); // held at the last row and column
}

TEST_F(SourceBlend, ScratchRowHasNoWorkFrameAndMixesNothing)
{
    fill();
    source_blend_mix(&slot, 6, 0, 64);
    EXPECT_EQ(deck[0], d_colour);
    EXPECT_EQ(slot, deck.data());
}

} // namespace
