#include "gfx/line_turned.h"
#include "gfx/vector_lanes.h"
#include "tests/support/lanes_scope.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

// A frame whose every pixel tells where it lies: its x in the low 16 bits, its y in the high.
std::vector<uint32_t> turn_test_frame(int32_t w, int32_t h)
{
    std::vector<uint32_t> px(static_cast<size_t>(w) * static_cast<size_t>(h));
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            px[static_cast<size_t>(y) * w + x] = static_cast<uint32_t>(y) << 16 | static_cast<uint32_t>(x);
    return px;
}

// The first index at which got and want differ, or -1.
int64_t turn_test_first_difference(const std::vector<uint32_t> &got, const std::vector<uint32_t> &want)
{
    for (size_t i = 0; i < want.size(); ++i)
        if (got[i] != want[i])
            return static_cast<int64_t>(i);
    return -1;
}

} // namespace

TEST(BandTurn, TurnsEachPixelOfTheBandAndTurnsBackOnlyTheBandsRows)
{
    // Bands whose widths and heights are multiples of the 8 x 8 tiles and of the 16 rows turned
    // together, of the tiles only, and of neither (tiles cut short on either side), at the
    // frame's top, inside it and at its bottom, and one of the batch's height. The turned copy
    // holds the frame's pixel (x, lo + r) at x x rows + r; turned back after each of its pixels
    // was changed, the band's rows take the changed pixels and the other rows stay as they were.
    struct band_case {
        int32_t w, h, lo, rows;
    };
    const band_case cases[] = {
        {64, 40, 0, 32}, {48, 60, 8, 24}, {40, 24, 16, 8}, {37, 50, 3, 13},
        {21, 30, 10, 20}, {16, 9, 2, 7},  {5, 3, 0, 3},    {130, 150, 22, 128},
    };
    const test_lanes::widest_restored restore;
    for (vector_lanes::lanes most : test_lanes::all) {
        vector_lanes::set_widest_lanes(most);
        for (const band_case &c : cases) {
            const std::string what = std::string(test_lanes::name(most)) + " band " +
                                     std::to_string(c.w) + " x " + std::to_string(c.rows) + " from row " +
                                     std::to_string(c.lo) + " of " + std::to_string(c.h);
            const std::vector<uint32_t> frame = turn_test_frame(c.w, c.h);
            std::vector<uint32_t> turned(static_cast<size_t>(c.w) * static_cast<size_t>(c.rows), 0xDEADBEEFu);
            band_turn(frame.data(), c.w, c.lo, c.rows, turned.data(), line_lanes_allowed());
            std::vector<uint32_t> want_turned(turned.size());
            for (int32_t x = 0; x < c.w; ++x)
                for (int32_t r = 0; r < c.rows; ++r)
                    want_turned[static_cast<size_t>(x) * c.rows + r] = frame[static_cast<size_t>(c.lo + r) * c.w + x];
            const int64_t wrong_turned = turn_test_first_difference(turned, want_turned);
            ASSERT_EQ(wrong_turned, -1) << what << ": turned pixel " << wrong_turned;

            for (uint32_t &px : turned)
                px = ~px;
            std::vector<uint32_t> back = frame;
            band_turn_back(turned.data(), c.w, c.lo, c.rows, back.data(), line_lanes_allowed());
            std::vector<uint32_t> want_back = frame;
            for (int32_t y = c.lo; y < c.lo + c.rows; ++y)
                for (int32_t x = 0; x < c.w; ++x)
                    want_back[static_cast<size_t>(y) * c.w + x] = ~frame[static_cast<size_t>(y) * c.w + x];
            const int64_t wrong_back = turn_test_first_difference(back, want_back);
            ASSERT_EQ(wrong_back, -1) << what << ": frame pixel " << wrong_back;
        }
    }
}
