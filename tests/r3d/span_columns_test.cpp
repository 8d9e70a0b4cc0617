// The columns of a textured row found with integers, against the same found in doubles.
#include "r3d/span_columns.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>

namespace {

// The columns as the doubles give them, for rows whose values fit int32_t.
r3d_span_columns columns_in_doubles(double lx, double n, int32_t width)
{
    const double start = std::trunc(lx);
    const double end = std::min(start + std::trunc(n), static_cast<double>(width));
    return {static_cast<int32_t>(std::max(start, 0.0)), static_cast<int32_t>(end), start < 0};
}

void expect_same_columns(double lx, double rx, int32_t width)
{
    const double n = (1.0 - lx) + rx;
    const r3d_span_columns got = r3d_columns_of(lx, n, width), want = columns_in_doubles(lx, n, width);
    EXPECT_EQ(got.x, want.x) << "lx " << lx << " rx " << rx << " width " << width;
    EXPECT_EQ(got.stop, want.stop) << "lx " << lx << " rx " << rx << " width " << width;
    EXPECT_EQ(got.starts_left, want.starts_left) << "lx " << lx << " rx " << rx << " width " << width;
}

// Rows as the edges of triangles give them (rx > lx, rx > 0, lx < width): edges on and about
// whole columns, just either side of zero (trunc gives -0.0 from -1 .. 0), rows that end at,
// inside or past the frame's right edge, the widest edges of a frame's corners reached eight
// frames off, and rows whose left edge lies so far off that the doubles hold no fraction
// (past 2^52 the doubles' own arithmetic is taken).
TEST(SpanColumns, EqualTheColumnsWorkedOutInDoubles)
{
    struct row {
        double lx, rx;
        int32_t width;
    };
    const double below_one = std::nextafter(1.0, 0.0), below_zero = -0x1p-60;
    const row rows[] = {
        {0.0, 1.0, 64},
        {0.5, 1.5, 64},
        {below_one, 1.0, 64},
        {-0.0, 0.25, 64},
        {below_zero, 0.5, 64},
        {-0.999, 3.2, 64},
        {-1.0, 3.0, 64},
        {-1.0000001, 2.9999999, 64},
        {62.5, 63.99, 64},
        {62.5, 64.0, 64},
        {63.0, 64.5, 64},
        {63.999, 1000.0, 64},
        {-10240.0, 11520.0, 1280},
        {-10239.75, 11519.75, 1280},
        {-2147483648.0, 2147483647.0, 1280},
        {-2147483647.5, 0.5, 1280},
        {-0x1p40 - 0.5, 0x1p40 + 0.25, 1280},
        {-0x1p51, 0x1p51, 1280},
        {-0x1p51 - 0.5, 17.75, 1280},
        {1279.5, 0x1p51, 1280},
        {5.25, 5.2500000001, 1280},
        {-0x1p53, 0.5, 1280},
        {-0x1p60 - 0x1p8, 3.0, 1280},
    };
    for (const row &r : rows)
        expect_same_columns(r.lx, r.rx, r.width);

    // Edges stepped along many rows as the triangle walk steps them.
    std::mt19937_64 rng(19);
    std::uniform_real_distribution<double> place(-3000.0, 4000.0), slope(-40.0, 40.0);
    for (int edge = 0; edge < 2000; ++edge) {
        double a = place(rng), b = place(rng);
        const double da = slope(rng), db = slope(rng);
        for (int y = 0; y < 200; ++y, a += da, b += db) {
            const double lx = std::min(a, b), rx = std::max(a, b);
            if (rx - lx > 0 && rx > 0 && lx < 1280)
                expect_same_columns(lx, rx, 1280);
        }
    }
}

} // namespace
