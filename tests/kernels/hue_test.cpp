/*
 * Checks hue_rotate against blends computed from coltab, the shared weight table, then checks
 * which calls leave pixels alone. The first test rotates single pixels and expects alpha to
 * survive. The second sets the global render_size, which a count of -1 relies on.
 */
#include "gfx/picture.h"
#include "gfx/tables.h"
#include "kernels/hue.h"

#include <gtest/gtest.h>

#include <vector>

namespace {
uint32_t pixel(uint8_t a, uint8_t r, uint8_t g, uint8_t b)
{
    return static_cast<uint32_t>(a) << 24 | static_cast<uint32_t>(r) << 16 | static_cast<uint32_t>(g) << 8 | b;
}
// Weights s and 127 - s sum to 127, so s = 0 gives x full weight.
uint8_t mix(int s, uint8_t x, uint8_t y) { return static_cast<uint8_t>(coltab[127 - s][x] + coltab[s][y]); }
}

TEST(Hue, SectorsBlendEachChannelTowardItsNeighbour)
{
    // Must run before the rows below, because mix reads coltab while they are built.
    coltab_fill_default();
    const uint8_t R = 200, G = 90, B = 17;
    struct row { unsigned angle; uint8_t r, g, b; };
    // Sectors are 128 wide: 300 = 2 * 128 + 44, so red goes from B toward R at weight 44.
    const row rows[] = {
        {0, R, G, B},
        {64, mix(64, R, G), mix(64, G, B), mix(64, B, R)},
        {128, mix(0, G, B), mix(0, B, R), mix(0, R, G)},
        {300, mix(44, B, R), mix(44, R, G), mix(44, G, B)},
        {383, mix(127, B, R), mix(127, R, G), mix(127, G, B)},
    };
    for (const row &c : rows) {
        SCOPED_TRACE(c.angle);
        uint32_t px = pixel(0xAB, R, G, B);
        hue_rotate(&px, c.angle, 1);
        EXPECT_EQ(px, pixel(0xAB, c.r, c.g, c.b));
    }
    // Angle 128 with the weights written out: R from G, G from B, B from R.
    uint32_t px = pixel(7, R, G, B);
    hue_rotate(&px, 128, 1);
    EXPECT_EQ(px, pixel(7, G, B, R));
}

TEST(Hue, OutOfRangeAnglesAndCountsChangeNothing)
{
    frame_size saved = render_size;
    render_size = {5, 3};
    std::vector<uint32_t> frame(5 * 4, 0x11223344u);
    // 384 = 3 * 128 is the first angle past the last sector.
    hue_rotate(frame.data(), 384, -1);
    hue_rotate(frame.data(), 1000, -1);
    hue_rotate(frame.data(), 64, 0);
    for (uint32_t p : frame)
        EXPECT_EQ(p, 0x11223344u);
    hue_rotate(frame.data(), 64, -1); // the whole frame, not the spare row
    for (int i = 0; i < 15; ++i)
        EXPECT_NE(frame[i], 0x11223344u);
    for (int i = 15; i < 20; ++i)
        EXPECT_EQ(frame[i], 0x11223344u);
    render_size = saved;
}
