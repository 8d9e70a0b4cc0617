// The floors of a ring's points and their closeness to whole numbers.
#include "gfx/vector_lanes.h"
#include "posteffects/painter/ring_floors.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct ring_floor_case {
    double v;
    int32_t floor;
    bool near; // whole and below 0, or not whole and within 2^-30 of a whole number
};

// Values on and around whole numbers, worked out by hand.
const ring_floor_case ring_floor_cases[] = {
    {2.5, 2, false},          {3.0, 3, false},          {-2.0, -2, true},          {0.0, 0, false},
    {3 - 0x1p-32, 2, true},   {3 + 0x1p-32, 3, true},   {-1 + 0x1p-31, -1, true},  {-0.5, -1, false},
    {5 + 0x1p-29, 5, false},  {1 - 0x1p-29, 0, false},  {-7 - 0x1p-33, -8, true},  {31.75, 31, false},
};

TEST(RingFloors, FloorsAndNearWholeValuesInEitherCoordinateWithEitherBody)
{
    // Each value once as a sine and once as a cosine, the other coordinate an ordinary 0.25;
    // one more ordinary point, so that the four-at-a-time body leaves a tail.
    std::vector<double> sines, cosines;
    std::vector<int32_t> want_x, want_y;
    std::vector<uint8_t> want_near;
    size_t want_count = 0;
    for (const ring_floor_case &c : ring_floor_cases) {
        sines.insert(sines.end(), {c.v, 0.25});
        cosines.insert(cosines.end(), {0.25, c.v});
        want_x.insert(want_x.end(), {c.floor, 0});
        want_y.insert(want_y.end(), {0, c.floor});
        want_near.insert(want_near.end(), {uint8_t{c.near}, uint8_t{c.near}});
        want_count += c.near ? 2 : 0;
    }
    sines.push_back(0.75);
    cosines.push_back(-0.75);
    want_x.push_back(0);
    want_y.push_back(-1);
    want_near.push_back(0);

    for (vector_lanes::lanes width : {vector_lanes::lanes::sse2, vector_lanes::lanes::avx2}) {
        SCOPED_TRACE(static_cast<int>(width));
        vector_lanes::set_widest_lanes(width);
        const size_t n = sines.size();
        std::vector<int32_t> fx(n, 99), fy(n, 99);
        std::vector<uint8_t> near(n, 9);
        const size_t count = ring_point_floors(sines.data(), cosines.data(), n, 1, fx.data(), fy.data(), near.data());
        vector_lanes::set_widest_lanes(vector_lanes::lanes::avx512);
        EXPECT_EQ(count, want_count);
        for (size_t k = 0; k < n; ++k) {
            SCOPED_TRACE(testing::Message() << "point " << k << ": sine " << sines[k] << ", cosine " << cosines[k]);
            EXPECT_EQ(fx[k], want_x[k]);
            EXPECT_EQ(fy[k], want_y[k]);
            EXPECT_EQ(near[k], want_near[k]);
        }
    }
}

TEST(RingFloors, ValuesAreTheSinesAndCosinesTimesTheRadius)
{
    // At radius 4: 0.5 gives 2, -0.25 gives -1 (whole and below 0: near), 0.3 gives 1.2,
    // -0.3 gives -1.2 and 0.75 gives 3.
    const double sines[] = {0.5, -0.25, 0.3, -0.3, 0.75};
    const double cosines[] = {0.75, 0.3, -0.3, 0.5, 0.5};
    const int32_t want_x[] = {2, -1, 1, -2, 3}, want_y[] = {3, 1, -2, 2, 2};
    const uint8_t want_near[] = {0, 1, 0, 0, 0};
    for (vector_lanes::lanes width : {vector_lanes::lanes::sse2, vector_lanes::lanes::avx2}) {
        SCOPED_TRACE(static_cast<int>(width));
        vector_lanes::set_widest_lanes(width);
        int32_t fx[5], fy[5];
        uint8_t near[5];
        const size_t count = ring_point_floors(sines, cosines, 5, 4, fx, fy, near);
        vector_lanes::set_widest_lanes(vector_lanes::lanes::avx512);
        EXPECT_EQ(count, 1u);
        for (int k = 0; k < 5; ++k) {
            EXPECT_EQ(fx[k], want_x[k]) << k;
            EXPECT_EQ(fy[k], want_y[k]) << k;
            EXPECT_EQ(near[k], want_near[k]) << k;
        }
    }
}

} // namespace
