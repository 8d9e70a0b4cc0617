// Scene 0's tabled leaves of a small face against the subdivision they stand for.
#include "sources/extra3d/extra3d.h"
#include "sources/extra3d/extra3d_reveal_leaves.h"
#include "r3d/settled_pixels.h"
#include "r3d/triangle.h"
#include "gfx/vector_lanes.h"
#include "sources/kit/kit.h"
#include "tests/support/source_harness.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

constexpr int32_t leaves_w = 1280, leaves_h = 720;

// One face to fill and what the fill must answer for it. Corners are whole pixels, and the test
// splits the face at the middle of the edge from corner 0 to corner 2, so the corner order
// matters.
struct leaves_case {
    const char *what;
    int32_t x[3], y[3];
    int32_t max_depth;
    int32_t settled_columns; // columns from the box's left that are settled beforehand
    // The expected return value. When false, the fill must leave both the frame and the settled
    // bits as they were.
    bool served;
};

TEST(Extra3dRevealLeaves, SetWhatTheSubdivisionSetsOverWhatIsNotSettled)
{
    source_env env{leaves_w, leaves_h};
    // The destructor lifts the lane cap on every way out, including the early return of a failed
    // ASSERT, so later tests do not run with narrower bodies.
    struct restore_lanes {
        ~restore_lanes() { vector_lanes::set_widest_lanes(vector_lanes::lanes::avx512); }
    } restore;
    const auto saved = source_draw.tri_fill;
    source_draw.tri_fill = tri_fill;
    // Box sizes count both end pixels: columns 100 to 163 are 64 and served, 100 to 164 are 65 and
    // refused. The rows are tried on both sides of the same limit.
    const leaves_case cases[] = {
        // Thin slivers give leaves wider than the small-box table takes.
        {"a sliver 64 columns wide over a word of settled bits", {100, 163, 101}, {50, 53, 58}, 8, 0, true},
        {"a sliver 65 columns wide", {100, 164, 101}, {50, 53, 58}, 8, 0, false},
        {"64 rows tall", {300, 310, 305}, {100, 163, 130}, 8, 0, true},
        {"65 rows tall", {300, 310, 305}, {100, 164, 130}, 8, 0, false},
        {"the frame's last column and row",
         {leaves_w - 1, leaves_w - 40, leaves_w - 5},
         {leaves_h - 1, leaves_h - 30, leaves_h - 60},
         5,
         0,
         true},
        {"the frame's first column and row", {0, 20, 4}, {0, 3, 25}, 2, 0, true},
        {"two leaves a half", {0, 20, 4}, {0, 3, 25}, 3, 0, true},
        {"a leaf of four rows in the small box", {10, 13, 10}, {10, 10, 13}, 2, 0, true},
        {"a corner left of the frame", {-1, 20, 4}, {10, 13, 35}, 8, 0, false},
        {"a corner below the frame", {40, 60, 44}, {leaves_h - 20, leaves_h - 17, leaves_h}, 8, 0, false},
        {"settled columns over a word's end", {600, 660, 610}, {300, 320, 340}, 7, 45, true},
        {"all of the box settled", {600, 640, 610}, {300, 320, 340}, 8, 41, true},
        {"a face of one point", {77, 77, 77}, {9, 9, 9}, 8, 0, true},
    };
    // A fixed seed gives the same background on each run. Noise rather than a flat colour lets a
    // changed pixel be told from an untouched one, which the settled check below relies on.
    std::mt19937 rng(2231);
    std::vector<uint32_t> background(static_cast<size_t>(leaves_w) * leaves_h);
    for (uint32_t &p : background)
        p = static_cast<uint32_t>(rng());
    const uint8_t grey = 201;
    // The leaves painted in order with the processor's vector stores, and taken last first
    // without them.
    for (const auto lanes : {vector_lanes::lanes::avx512, vector_lanes::lanes::avx2, vector_lanes::lanes::sse2}) {
        vector_lanes::set_widest_lanes(lanes);
        const char *body = lanes == vector_lanes::lanes::sse2 ? " (last first)" : " (in order)";
        for (const leaves_case &k : cases) {
            r3d_settled_pixels settled;
            settled.reset();
            const int32_t l = std::min({k.x[0], k.x[1], k.x[2]});
            const int32_t t = std::min({k.y[0], k.y[1], k.y[2]}), b = std::max({k.y[0], k.y[1], k.y[2]});
            // Rows include both ends, columns stop before l + settled_columns. With l = 600 and 45
            // columns, 600 to 644 are settled, which crosses from word 9 (columns 576 to 639) into
            // word 10.
            auto settled_before = [&](int32_t x, int32_t y) {
                return y >= t && y <= b && x >= l && x < l + k.settled_columns;
            };
            for (int32_t y = t; y <= b && k.settled_columns > 0; ++y)
                settled_mark(settled.row(y), l, l + k.settled_columns);
            // The subdivision far to near on a frame of its own; the settled pixels keep the
            // background.
            std::vector<uint32_t> expected = background;
            const extra3d_corner a{static_cast<float>(k.x[0]), static_cast<float>(k.y[0]), 32};
            const extra3d_corner bb{static_cast<float>(k.x[1]), static_cast<float>(k.y[1]), 128};
            const extra3d_corner c{static_cast<float>(k.x[2]), static_cast<float>(k.y[2]), 255};
            // The midpoint stays a float: corners (0, 0) and (4, 25) give (2, 12.5). Both halves
            // must share this exact point to meet without a gap.
            const extra3d_corner m{(a.x + c.x) * 0.5f, (a.y + c.y) * 0.5f, 143};
            const uint8_t rgb[3] = {grey, grey, grey};
            extra3d_tri_subdivide(expected.data(), 0, a, bb, m, rgb, 1, k.max_depth);
            extra3d_tri_subdivide(expected.data(), 0, m, bb, c, rgb, 1, k.max_depth);
            // The subdivision is not given the settled bits and paints over those pixels, so they
            // are put back afterwards.
            for (size_t i = 0; i < expected.size(); ++i)
                if (settled_before(static_cast<int32_t>(i % leaves_w), static_cast<int32_t>(i / leaves_w)))
                    expected[i] = background[i];
            std::vector<uint32_t> drawn = background;
            // The lanes are asked for here, under the cap set at the top of the loop, which is how
            // each pass gets its own body.
            ASSERT_EQ(extra3d_reveal_leaves_fill(drawn.data(), settled, k.x, k.y, k.max_depth, grey, extra3d_widest_lanes()), k.served)
                << k.what << body;
            EXPECT_TRUE(drawn == (k.served ? expected : background)) << k.what << body;
            // The pixels it set are settled now, and no others.
            for (size_t i = 0; i < drawn.size(); ++i) {
                const auto x = static_cast<int32_t>(i % leaves_w), y = static_cast<int32_t>(i / leaves_w);
                // Column x is bit x % 64, counted from the lowest, of word x / 64: column 645 is
                // bit 5 of word 10.
                const bool now = (settled.row(y)[x / 64] >> (x % 64)) & 1;
                // For a refused face no pixel differs from the background, so this demands exactly
                // the bits marked beforehand. ASSERT stops at the first wrong pixel instead of
                // reporting up to 921600 of them.
                ASSERT_EQ(now, settled_before(x, y) || drawn[i] != background[i]) << k.what << body << " at " << x
                                                                                   << ", " << y;
            }
        }
    }
    source_draw.tri_fill = saved;
}

} // namespace
