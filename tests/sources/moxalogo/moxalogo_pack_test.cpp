// The circle packing, its uniform grid against the pairwise scan, the lift into discs, the
// depth order and the nearest-disc query.
#include "tests/sources/moxalogo/moxalogo_fixture.h"
#include "tests/support/log_capture.h"
#include "tests/support/render_size_scope.h"

#include "platform/platform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

using namespace moxalogo_test;

std::vector<uint32_t> picture_of(int32_t w, int32_t h, uint32_t (*f)(int32_t, int32_t))
{
    std::vector<uint32_t> px(static_cast<size_t>(w) * h);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            px[static_cast<size_t>(y) * w + x] = f(x, y);
    return px;
}

struct packed {
    std::vector<moxalogo_circle> circles;
    int32_t count = 0;
};

// The packer is given no picture size, so a render_size_scope matching both pictures must be in
// force. The table is made at its full limit first and cut to the circles found afterwards.
packed pack(const std::vector<uint32_t> &mask, const std::vector<uint32_t> &colour, int32_t limit = 131072)
{
    packed p;
    p.circles.resize(static_cast<size_t>(limit));
    moxalogo_pack_circles(mask.data(), colour.data(), p.circles.data(), &p.count, limit);
    p.circles.resize(static_cast<size_t>(p.count));
    return p;
}

// The packing as its description gives it, with the pairwise overlap scan.
std::vector<moxalogo_circle> pack_pairwise(const std::vector<uint32_t> &mask, int32_t w, int32_t h)
{
    std::vector<moxalogo_circle> out;
    sys_srand(13623);
    // Twelve passes go from coarse to fine. A candidate keeps n pixels from each edge, and since r
    // is at most 2s - 1, which is below n, its circle stays inside the frame.
    for (int32_t n = 16; n >= 5; --n) {
        const int32_t s = n / 2;
        for (int32_t y = n; y + n < h; y += s)
            for (int32_t x = n; x + n < w; x += s) {
                // The radius is drawn before the fit is tested, so rejected candidates use up a
                // number too. Testing first would shift every later radius. At n = 16 it lies in 8
                // to 15, at n = 5 in 2 to 3.
                const int32_t r = s + sys_rand() % s;
                if (!moxalogo_circle_fits(mask.data(), x, y, r, out.data(), static_cast<int32_t>(out.size())))
                    continue;
                out.push_back({x, y, r, 0, 0, 0});
                // An accepted circle uses one more number, whose value is dropped; without this
                // draw the sequence would part from the packer's after the first circle.
                sys_rand();
            }
    }
    return out;
}

// Colours are left out because the pairwise reference sets them to 0. Passing both ends also makes
// lists of different lengths unequal.
bool circles_equal(const std::vector<moxalogo_circle> &a, const std::vector<moxalogo_circle> &b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const moxalogo_circle &p, const moxalogo_circle &q) {
        return p.x == q.x && p.y == q.y && p.r == q.r;
    });
}

TEST(MoxalogoPacking, AllBlackMaskStartsWithTheSeedsFirstCircle)
{
    render_size_scope size(64, 48);
    const auto mask = picture_of(64, 48, [](int32_t, int32_t) { return 0xFF000000u; });
    const auto colour = picture_of(64, 48, [](int32_t x, int32_t y) { return 0xFF000000u | x << 16 | y << 8 | 7u; });
    const packed p = pack(mask, colour);
    ASSERT_GE(p.count, 2);
    // Seeded with 13623 the first draw is 11757: r = 8 + 11757 mod 8 = 13 at (16, 16).
    EXPECT_EQ(p.circles[0].x, 16);
    EXPECT_EQ(p.circles[0].y, 16);
    EXPECT_EQ(p.circles[0].r, 13);
    // The colour picture holds x in red and y in green, so these three are its pixel at the
    // circle's centre.
    EXPECT_EQ(p.circles[0].red, 16);
    EXPECT_EQ(p.circles[0].green, 16);
    EXPECT_EQ(p.circles[0].blue, 7);
    for (const moxalogo_circle &c : p.circles) {
        EXPECT_GE(c.r, 2);
        EXPECT_LE(c.r, 15);
    }
}

TEST(MoxalogoPacking, OnlyOpaqueBlackIsLogo)
{
    render_size_scope size(64, 48);
    const auto colour = picture_of(64, 48, [](int32_t, int32_t) { return 0u; });
    // Besides white, these miss opaque black by one step of alpha, by having no alpha, and by one
    // step of blue.
    for (const uint32_t background : {0xFFFFFFFFu, 0xFE000000u, 0x00000000u, 0xFF000001u}) {
        SCOPED_TRACE(background);
        std::vector<uint32_t> mask(64 * 48, background);
        log_capture cap;
        EXPECT_EQ(pack(mask, colour).count, 0);
        // One dashed line for each of the twelve passes, sizes 16 down to 5, and then the total.
        ASSERT_EQ(cap.lines().size(), 13u);
        for (int i = 0; i < 12; ++i)
            EXPECT_EQ(cap.lines()[static_cast<size_t>(i)], "--------------------");
        EXPECT_EQ(cap.lines()[12], "num: 0");
    }
}

TEST(MoxalogoPacking, SmallFramesHaveFewOrNoCandidates)
{
    {
        // Height 10: no pass has rows, and no number is drawn.
        render_size_scope size(200, 10);
        // Even the smallest size fails here: 5 + 5 < 10 is false.
        std::vector<uint32_t> mask(200 * 10, 0xFF000000u);
        sys_srand(5);
        const packed p = pack(mask, mask);
        EXPECT_EQ(p.count, 0);
    }
    {
        // Height 32: the size-16 pass has no rows; the first circle comes from the size-15 pass.
        render_size_scope size(200, 32);
        // 16 + 16 < 32 is false, but 15 + 15 < 32 holds, which puts the first candidate at (15,
        // 15).
        std::vector<uint32_t> mask(200 * 32, 0xFF000000u);
        const packed p = pack(mask, mask);
        ASSERT_GT(p.count, 0);
        EXPECT_EQ(p.circles[0].x, 15);
        EXPECT_EQ(p.circles[0].y, 15);
    }
}

TEST(MoxalogoPacking, FullTableEndsWithOutOfData)
{
    render_size_scope size(64, 48);
    std::vector<uint32_t> mask(64 * 48, 0xFF000000u);
    // The unlimited count proves that a table of 3 really fills up. It is taken before the log
    // capture starts, so its own "num:" line cannot upset the last check.
    const int32_t all = pack(mask, mask).count;
    ASSERT_GT(all, 3);
    log_capture cap;
    const packed p = pack(mask, mask, 3);
    EXPECT_EQ(p.count, 3);
    EXPECT_TRUE(cap.has("out of data"));
    EXPECT_FALSE(cap.contains("num:"));
}

// Two circles overlap when both |dx| and |dy| are below h, half the sum of the radii rounded down.
// So (109, 109) overlaps at 9 and 9 against h = 10, although the centres are about 12.7 apart.
TEST(MoxalogoPacking, OverlapIsASquareAtHalfTheRadii)
{
    const moxalogo_circle c{100, 100, 10, 0, 0, 0};
    struct probe {
        int32_t x, y, r;
        bool overlaps;
    } const cases[] = {
        {110, 100, 10, false}, // exactly h = 10 apart along x
        {109, 109, 10, true},  {100, 110, 11, false}, // h = 21 / 2 = 10
        {91, 91, 10, true},    {90, 100, 10, false},  {100, 100, 2, true},
        {106, 100, 3, false},  {105, 100, 3, true}, // h = 13 / 2 = 6
    };
    for (const probe &p : cases)
        EXPECT_EQ(moxalogo_circle_overlaps(p.x, p.y, p.r, &c, 1), p.overlaps) << p.x << "," << p.y << " r" << p.r;
}

TEST(MoxalogoPacking, GridGivesThePairwiseResult)
{
    // A ring, a bar and scattered holes: circles of every size meet near each other.
    constexpr int32_t w = 400, h = 260;
    render_size_scope size(w, h);
    const auto mask = picture_of(w, h, [](int32_t x, int32_t y) {
        const double r = std::hypot(x - 130.0, y - 130.0);
        const bool shape = (r > 40 && r < 110) || (x > 250 && x < 380 && y > 30 && y < 230);
        const bool hole = (x * 7 + y * 13) % 97 == 0;
        return shape && !hole ? 0xFF000000u : 0xFFFFFFFFu;
    });
    // The mask also serves as the colour picture, since only places and radii are compared.
    const packed p = pack(mask, mask);
    const auto reference = pack_pairwise(mask, w, h);
    // Guards against a match between two empty or tiny lists.
    ASSERT_GT(reference.size(), 100u);
    EXPECT_TRUE(circles_equal(p.circles, reference));
}

TEST(MoxalogoLift, DiscsProjectBackOntoTheirCircles)
{
    constexpr int32_t w = 320, h = 200;
    render_size_scope size(w, h);
    const std::vector<moxalogo_circle> circles = {{16, 16, 13, 1, 2, 3}, {300, 180, 2, 4, 5, 6}, {161, 99, 7, 7, 8, 9}};
    std::vector<moxalogo_disc> discs(circles.size());
    moxalogo_circles_lift(discs.data(), circles.data(), 3);
    // Seeded with 201527 the first draw is 2781: z = 2781 mod 512 - 32 r + 513.
    EXPECT_EQ(discs[0].z, 734.0f - 32.0f * 13);
    for (size_t i = 0; i < circles.size(); ++i) {
        const moxalogo_disc &d = discs[i];
        // The draw modulo 512 is 0 to 511, which gives these two ends. Even at the largest packed
        // radius, 15, the depth is at least 513 - 480 = 33, so the divisions below never meet
        // zero.
        EXPECT_GE(d.z, 513.0f - 32.0f * circles[i].r);
        EXPECT_LE(d.z, 1024.0f - 32.0f * circles[i].r);
        EXPECT_NEAR(w / 2 + d.x * 4096.0f / d.z, circles[i].x, 1e-3);
        // The minus sign is there because y points up in the scene and down in the frame.
        EXPECT_NEAR(h / 2 - d.y * 4096.0f / d.z, circles[i].y, 1e-3);
        EXPECT_NEAR(d.size * 4096.0f / d.z, circles[i].r, 1e-3);
        EXPECT_EQ(d.red, circles[i].red);
        EXPECT_EQ(d.blue, circles[i].blue);
        EXPECT_EQ(d.detach_ms, 0);
    }
}

TEST(MoxalogoLift, DepthOrderPutsTheDeepestFirst)
{
    std::vector<moxalogo_disc> d(4);
    d[0].z = 500;
    d[1].z = 900;
    d[2].z = 500;
    d[3].z = std::nanf("");
    EXPECT_EQ(moxalogo_disc_depth_compare(d.data(), 1, 0), -1);
    EXPECT_EQ(moxalogo_disc_depth_compare(d.data(), 0, 1), 1);
    EXPECT_EQ(moxalogo_disc_depth_compare(d.data(), 0, 2), 0);
    // A NaN depth is neither greater nor equal, so the answer is 1 whichever side it is on.
    EXPECT_EQ(moxalogo_disc_depth_compare(d.data(), 3, 0), 1);
    EXPECT_EQ(moxalogo_disc_depth_compare(d.data(), 0, 3), 1);
}

// The third argument is a disc to pass over, or -1 for none; the last two are bounds that the
// distance must lie strictly between. From (10, 10) the four discs are 0, 5, 10 and 5 away.
TEST(MoxalogoLift, NearestDiscWithinTheBounds)
{
    std::vector<moxalogo_disc> d(4);
    const float at[4][2] = {{10, 10}, {13, 14}, {20, 10}, {13, 14}};
    for (int i = 0; i < 4; ++i) {
        d[i].sx = at[i][0];
        d[i].sy = at[i][1];
    }
    EXPECT_EQ(moxalogo_nearest_disc(d.data(), 0, -1, 10, 10, 0, 100), -1);
    EXPECT_EQ(moxalogo_nearest_disc(d.data(), 4, -1, 10, 10, 50, 50), -1);
    EXPECT_EQ(moxalogo_nearest_disc(d.data(), 4, -1, 10, 10, -1, 100), 0); // distance 0 > -1
    EXPECT_EQ(moxalogo_nearest_disc(d.data(), 4, 0, 10, 10, 0, 100), 1);   // 5 away; tie with 3 keeps 1
    // With disc 1 passed over, its twin at the same place is found.
    EXPECT_EQ(moxalogo_nearest_disc(d.data(), 4, 1, 10, 10, 0, 100), 3);
    EXPECT_EQ(moxalogo_nearest_disc(d.data(), 4, -1, 10, 10, 5, 100), 2);  // 5 is not above 5
    // Discs 1 and 3 fail the upper bound because 5 is not below 5, and disc 0 fails the lower one
    // at distance 0.
    EXPECT_EQ(moxalogo_nearest_disc(d.data(), 4, -1, 10, 10, 0, 5), -1);
}

} // namespace
