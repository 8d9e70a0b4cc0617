#include "gfx/line_weak.h"
#include "gfx/vector_lanes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

namespace {

// The weak positions found one by one from the minor coordinate itself.
std::vector<int32_t> weak_positions_of(int64_t m0, int64_t step, int32_t d)
{
    std::vector<int32_t> out;
    for (int32_t p = 0; p <= d; ++p) {
        const int64_t f = (m0 + p * step) & 0xFFFF;
        if (f <= weak_weight || f >= 0xFFFF - weak_weight)
            out.push_back(p);
    }
    return out;
}

TEST(LineWeakPositions, FindsEveryPositionWhoseFractionLiesWithinTheWeakWeightOfAWholePixel)
{
    // Walks whose fraction starts on and beside both ends of the weak range, steps that keep
    // it there for a while, cross it in one step or creep over it, up and down, and random
    // ones; lengths around multiples of sixteen, where the vector body hands over to the
    // one-by-one loop, and minor coordinates of either sign.
    struct walk {
        int64_t m0, step;
    };
    std::vector<walk> walks = {
        {0, 1},           {257, 1},          {258, -1},          {0xFFFF - 257, 1}, {0xFFFF - 258, 1},
        {5 * 65536, 100}, {-3 * 65536, -99}, {65536 + 1000, 516}, {0, 517},          {7, 65536 - 300},
        {0, -65535},      {300, 32768},      {-1, 3},            {123456789, -4095}, {-987654321, 40000},
    };
    std::mt19937 rng(1046);
    for (int i = 0; i < 60; ++i)
        walks.push_back({static_cast<int64_t>(rng() % (1u << 27)) - (1 << 26),
                         static_cast<int64_t>(rng() % (1u << 18)) - (1 << 17)});
    for (auto most : {vector_lanes::lanes::sse2, vector_lanes::lanes::avx2}) {
        vector_lanes::set_widest_lanes(most);
        for (const walk &wk : walks)
            for (int32_t d : {0, 1, 14, 15, 16, 17, 31, 32, 47, 1000}) {
                std::vector<int32_t> found(static_cast<size_t>(d) + 33, -7);
                found.resize(static_cast<size_t>(line_weak_positions(wk.m0, wk.step, d, found.data(), line_lanes_allowed())));
                const std::vector<int32_t> expected = weak_positions_of(wk.m0, wk.step, d);
                ASSERT_EQ(found, expected) << "m0 " << wk.m0 << " step " << wk.step << " d " << d;
            }
    }
    vector_lanes::set_widest_lanes(vector_lanes::lanes::avx512);
}

} // namespace
