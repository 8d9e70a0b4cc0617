#include "gfx/line.h"
#include "gfx/line_dispatch.h"
#include "gfx/vector_lanes.h"
#include "tests/support/frame_fixture.h"
#include "tests/support/lanes_scope.h"
#include "tests/support/line_reference.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace {

// A body of one walk's positions and what it needs: the lanes, the axis, and for the bodies by
// rows along x the most a row may move per position (|step| x limit <= 65536; 1: any slope).
struct line_strategy {
    const char *name;
    walk_body body;
    line_lanes needs;
    bool along_x, along_y;
    int64_t positions_a_row;
};

const line_strategy line_strategies[] = {
    {"rows_avx512", walk_body::rows_avx512, line_lanes::avx512, true, false, row_walk_positions},
    {"slanted_avx512", walk_body::slanted_avx512, line_lanes::avx512, true, false, 1},
    {"steep_avx512", walk_body::steep_avx512, line_lanes::avx512, true, false, 1},
    {"upright_avx512", walk_body::upright_avx512, line_lanes::avx512, false, true, 1},
    {"eights_avx2", walk_body::eights_avx2, line_lanes::avx2, true, true, 1},
    {"pairs", walk_body::pairs, line_lanes::sse2, true, true, 1},
};

// The walk's axis and 16.16 step, as the rule works them out.
struct walk_shape {
    bool x_major;
    int64_t step;
};

walk_shape shape_of(int32_t x0, int32_t y0, int32_t x1, int32_t y1)
{
    const bool x_major = std::abs(x1 - x0) > std::abs(y1 - y0);
    int32_t a0 = x_major ? x0 : y0, a1 = x_major ? x1 : y1, b0 = x_major ? y0 : x0, b1 = x_major ? y1 : x1;
    if (a0 > a1) {
        std::swap(a0, a1);
        std::swap(b0, b1);
    }
    const int64_t d = a1 - a0;
    return {x_major, d == 0 ? 0 : (int64_t{b1} - b0) * 65536 / d};
}

bool suits(const line_strategy &s, walk_shape shape)
{
    const int64_t slope = shape.step < 0 ? -shape.step : shape.step;
    return (shape.x_major ? s.along_x : s.along_y) && slope * s.positions_a_row <= 65536;
}

} // namespace

TEST(LineStrategies, EachBodyForcedInTurnGivesThePlainWalksBytesAtEveryWidth)
{
    // Random lines of every slope class (rows, gentle, slanted and steep slopes along x, 45
    // degrees, upright and near-upright along y), of lengths around the lanes' 8 and 16, each
    // drawn by every body that suits it, once and twice over (a run of two equal walks), at
    // random alphas over random pixels, under each width the processor has. Every body must
    // leave the bytes of the rule, position by position (tests/support/line_reference.h).
    constexpr int32_t w = 173, h = 131;
    const uint8_t colour[3] = {201, 77, 140};
    std::mt19937 rng(145);
    struct line {
        int32_t x0, y0, x1, y1;
    };
    std::vector<line> lines;
    for (int i = 0; i < 160; ++i) {
        const int32_t length = i % 4 == 0 ? static_cast<int32_t>(rng() % 24) : static_cast<int32_t>(rng() % 160);
        const int32_t across = static_cast<int32_t>(rng() % (static_cast<uint32_t>(length) + 1));
        int32_t dx = length, dy = across; // slope classes: across 0 (a row) up to length (45 degrees)
        switch (i % 5) {
        case 0: dy = 0; break;
        case 1: dy = across / 20; break;
        case 2: dy = across / 3; break;
        default: break;
        }
        if (i % 2)
            std::swap(dx, dy); // along y
        if (rng() % 2)
            dx = -dx;
        if (rng() % 2)
            dy = -dy;
        const int32_t x0 = static_cast<int32_t>(rng() % (w - 1)), y0 = static_cast<int32_t>(rng() % (h - 1));
        lines.push_back({x0, y0, std::clamp(x0 + dx, 0, w - 2), std::clamp(y0 + dy, 0, h - 2)});
    }
    std::vector<uint32_t> background(static_cast<size_t>(w) * (h + 1));
    for (uint32_t &p : background)
        p = static_cast<uint32_t>(rng());

    const test_lanes::widest_restored restore;
    int drawn_by[std::size(line_strategies)] = {};
    for (vector_lanes::lanes most : test_lanes::all) {
        vector_lanes::set_widest_lanes(most);
        const line_lanes allowed = line_lanes_allowed();
        for (size_t k = 0; k < std::size(line_strategies); ++k) {
            const line_strategy &s = line_strategies[k];
            if (s.needs > allowed)
                continue;
            for (const line &l : lines) {
                if (!suits(s, shape_of(l.x0, l.y0, l.x1, l.y1)))
                    continue;
                for (int32_t blends : {1, 2}) {
                    const auto alpha = static_cast<uint8_t>(rng());
                    test_frame drawn(w, h), expected(w, h);
                    drawn.px = expected.px = background;
                    line_aa_forced(drawn.data(), l.x0, l.y0, l.x1, l.y1, colour, alpha, s.body, blends);
                    for (int32_t b = 0; b < blends; ++b)
                        reference_line_aa(expected, l.x0, l.y0, l.x1, l.y1, colour, alpha, 0);
                    ASSERT_EQ(drawn.px, expected.px)
                        << s.name << " under " << test_lanes::name(most) << ", line (" << l.x0 << ", " << l.y0
                        << ")-(" << l.x1 << ", " << l.y1 << "), alpha " << int{alpha} << ", blends " << blends;
                    ++drawn_by[k];
                }
            }
        }
    }
    // Every body that the processor runs met lines it suits.
    for (size_t k = 0; k < std::size(line_strategies); ++k)
        if (line_strategies[k].needs <= line_lanes_allowed())
            EXPECT_GT(drawn_by[k], 20) << line_strategies[k].name;
}

TEST(LineStrategies, TheDispatchPicksTheBodiesInTheOrderOfTheMap)
{
    // The choice of walk_body_for for each width and walk shape, worked out from the map's
    // table: upright first, then rows, slanted and steep along x with AVX-512; eight at a
    // time with AVX2; the plain walk otherwise.
    struct choice_case {
        line_lanes lanes;
        bool x_major;
        int64_t step;
        walk_body body;
    };
    const choice_case cases[] = {
        {line_lanes::avx512, false, 65536, walk_body::upright_avx512},
        {line_lanes::avx512, false, 0, walk_body::upright_avx512},
        {line_lanes::avx512, true, 0, walk_body::rows_avx512},
        {line_lanes::avx512, true, 4096, walk_body::rows_avx512},     // 16 x 4096 = 65536
        {line_lanes::avx512, true, -4096, walk_body::rows_avx512},
        {line_lanes::avx512, true, 4097, walk_body::slanted_avx512},
        {line_lanes::avx512, true, -21845, walk_body::slanted_avx512}, // 3 x 21845 = 65535
        {line_lanes::avx512, true, 21846, walk_body::steep_avx512},
        {line_lanes::avx512, true, -65535, walk_body::steep_avx512},
        {line_lanes::avx2, true, 0, walk_body::eights_avx2},
        {line_lanes::avx2, false, 30000, walk_body::eights_avx2},
        {line_lanes::sse2, true, 100, walk_body::pairs},
        {line_lanes::sse2, false, 100, walk_body::pairs},
    };
    for (const choice_case &c : cases)
        EXPECT_EQ(walk_body_for(c.x_major, c.step, c.lanes), c.body)
            << "lanes " << int(c.lanes) << " x_major " << c.x_major << " step " << c.step;
}
