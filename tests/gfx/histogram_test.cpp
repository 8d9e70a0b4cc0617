#include "gfx/histogram.h"
#include "tests/support/frame_fixture.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

namespace {

int32_t channel_total(const bgr_histogram h, int c)
{
    return std::accumulate(h + 256 * c, h + 256 * c + 256, 0);
}

TEST(Histogram, SamplesASparseGrid)
{
    test_frame fr(640, 480);
    // Mark the sampled grid: columns 2, 6, ..., 638 and rows 2, 6, ..., 478.
    for (int32_t y = 2; y < 480; y += 4)
        for (int32_t x = 2; x < 640; x += 4)
            fr.at(x, y) = 0xFF0A141E; // B 30, G 20, R 10
    fr.at(3, 2) = 0x00FFFFFF;         // between columns: never counted
    bgr_histogram h;
    frame_histogram_bgr(h, fr.data());
    EXPECT_EQ(h[30], 19200);
    EXPECT_EQ(h[256 + 20], 19200);
    EXPECT_EQ(h[512 + 10], 19200);
    for (int c = 0; c < 3; ++c)
        EXPECT_EQ(channel_total(h, c), 19200);
}

TEST(Histogram, SmallFramesSampleEveryPixelFromTwoTwoAndEnd)
{
    struct size_case {
        int32_t w, h, samples;
    } cases[] = {{100, 50, 98 * 48}, {159, 500, 157 * 125}, {3, 3, 1}, {2, 9, 0}, {1, 1, 0}};
    for (const auto &c : cases) {
        test_frame fr(c.w, c.h, 0x00808080);
        bgr_histogram h;
        frame_histogram_bgr(h, fr.data());
        EXPECT_EQ(h[128], c.samples) << c.w << "x" << c.h;
        EXPECT_EQ(channel_total(h, 2), c.samples) << c.w << "x" << c.h;
    }
}

TEST(Histogram, NormalizeScalesClipsAndSmooths)
{
    const int32_t H = 100;
    {
        // A black frame: every sample in bin 0, which becomes H; the rest 0.
        bgr_histogram h{};
        h[0] = h[256] = h[512] = 19200;
        histogram_normalize(h, H);
        for (int c = 0; c < 3; ++c)
            for (int i = 0; i < 256; ++i)
                ASSERT_EQ(h[256 * c + i], i == 0 ? H : 0) << c << " " << i;
    }
    {
        bgr_histogram h{};
        histogram_normalize(h, H);
        for (int i = 0; i < 768; ++i)
            ASSERT_EQ(h[i], 0);
    }
    {
        // Every sample 255: bin 255 becomes H, bin 254 the mean of 0 and the clipped end.
        bgr_histogram h{};
        h[255] = 5000;
        histogram_normalize(h, H);
        EXPECT_EQ(h[255], H);
        EXPECT_EQ(h[254], H / 2);
        EXPECT_EQ(std::accumulate(h, h + 254, 0), 0);
    }
    {
        // One middle bin v: bins v - 1 and v become about H / 2; a huge end bin is clipped.
        bgr_histogram h{};
        h[256 + 90] = 301;
        h[256 + 0] = 1000000;
        histogram_normalize(h, H);
        EXPECT_EQ(h[256 + 89], 150 * H / 301);
        EXPECT_EQ(h[256 + 90], 150 * H / 301);
        EXPECT_EQ(h[256 + 0], H);
        EXPECT_EQ(channel_total(h, 1), H + 2 * (150 * H / 301));
    }
    {
        bgr_histogram h{};
        h[7] = 40;
        h[300] = 3;
        histogram_normalize(h, 0);
        for (int i = 0; i < 768; ++i)
            ASSERT_EQ(h[i], 0);
    }
}

} // namespace
