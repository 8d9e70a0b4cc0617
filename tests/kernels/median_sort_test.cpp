#include "kernels/median_sort.h"
#include "tests/support/kernel_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// The filter written out: per byte, the median of the window in the band (zeros outside),
// then the mirrored margins.
std::vector<uint32_t> median_rows_reference(const std::vector<uint32_t> &src, int w, int h, int r)
{
    std::vector<uint32_t> out(src.size(), 0);
    const int lo = r, hi = w - r - 2; // band columns
    for (int y = 0; y < h; ++y)
        for (int x = lo; x <= hi; ++x) {
            uint32_t px = 0;
            for (int c = 0; c < 4; ++c) {
                std::vector<int> win;
                for (int k = x - r; k <= x + r; ++k)
                    win.push_back(k >= lo && k <= hi ? pixel_byte(src[y * w + k], c) : 0);
                std::nth_element(win.begin(), win.begin() + r, win.end());
                px |= static_cast<uint32_t>(win[r]) << (8 * c);
            }
            out[y * w + x] = px;
        }
    for (int y = 0; y < h; ++y) {
        for (int k = 0; k < r; ++k)
            out[y * w + r - 1 - k] = out[y * w + r + k];
        for (int k = 0; k <= r; ++k)
            out[y * w + w - r - 1 + k] = out[y * w + w - r - 2 - k];
    }
    return out;
}

std::vector<uint32_t> transposed(const std::vector<uint32_t> &f, int w, int h)
{
    std::vector<uint32_t> t(f.size());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            t[x * h + y] = f[y * w + x];
    return t;
}

} // namespace

TEST(Median, RowsMatchTheBandMedianAtEveryRadius)
{
    const int w = 41, h = 7;
    for (int r : {1, 2, 3, 7, 19}) {
        SCOPED_TRACE(r);
        kernel_fixture f(w, h);
        f.fill_random(f.frame, 100u + r);
        // Few distinct values make ties common.
        for (int i = 0; i < w * h; ++i)
            f.frame[i] &= 0x0F0F0F0Fu;
        auto src = f.snapshot(f.frame);
        src.resize(w * h);
        median_filter_1d(f.work[0], f.frame, r, 0);
        auto got = f.snapshot(f.work[0]);
        got.resize(w * h);
        ASSERT_EQ(got, median_rows_reference(src, w, h, r));
        EXPECT_TRUE(f.spare_row_intact(f.work[0]));
    }
}

TEST(Median, ColumnsAreRowsOfTheTransposedFrame)
{
    const int w = 9, h = 30;
    for (int r : {1, 2, 5}) {
        SCOPED_TRACE(r);
        kernel_fixture f(w, h);
        f.fill_random(f.frame, 7u + r);
        auto src = f.snapshot(f.frame);
        src.resize(w * h);
        median_filter_1d(f.work[0], f.frame, r, 1);
        auto got = f.snapshot(f.work[0]);
        got.resize(w * h);
        // Filtering columns is filtering the rows of the transposed frame, but the margins
        // refill as rows: r rows above mirrored, r + 1 below.
        auto t = median_rows_reference(transposed(src, w, h), h, w, r);
        auto expect = transposed(t, h, w);
        for (int y = r; y <= h - r - 2; ++y)
            for (int x = 0; x < w; ++x)
                ASSERT_EQ(got[y * w + x], expect[y * w + x]) << x << "," << y;
        for (int i = 0; i < r; ++i)
            for (int x = 0; x < w; ++x)
                ASSERT_EQ(got[i * w + x], got[(2 * r - i) * w + x]);
    }
}

TEST(Median, ThreeWindowNearTheBandEdge)
{
    kernel_fixture f(8, 1);
    const int v[8] = {50, 40, 30, 60, 20, 10, 70, 80};
    for (int x = 0; x < 8; ++x)
        f.frame[x] = make_pixel(v[x], v[x], v[x], v[x]);
    median_filter_1d(f.work[0], f.frame, 1, 0);
    // Band columns 1..5; column 1 sees a 0 for column 0: min(40, 30) = 30.
    EXPECT_EQ(pixel_byte(f.work[0][1], 0), 30);
    EXPECT_EQ(pixel_byte(f.work[0][2], 0), 40);
    EXPECT_EQ(pixel_byte(f.work[0][5], 0), 10); // min(10, 20), column 6 outside the band
    EXPECT_EQ(f.work[0][0], f.work[0][1]);
}

TEST(Median, BandOfOneColumnStillRefillsTheMargins)
{
    // W = 4, r = 1: the band is column 1 alone, its window two zeros and itself, so it becomes
    // 0; the refill then copies it into column 0 and columns 2 and 3.
    kernel_fixture f(4, 3);
    for (int i = 0; i < 12; ++i)
        f.frame[i] = make_pixel(200, 150, 100, 50);
    f.fill(f.work[0], 0xDEADBEEFu);
    median_filter_1d(f.work[0], f.frame, 1, 0);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(f.at(f.work[0], x, y), 0u) << x << "," << y;
}

TEST(PixelSort, WholePixelsAndBytes)
{
    kernel_fixture f(4, 2);
    f.frame[0] = make_pixel(1, 2, 3, 255);
    f.frame[1] = make_pixel(9, 9, 1, 255);
    f.frame[2] = make_pixel(0, 0, 0, 0);
    f.frame[3] = make_pixel(5, 0, 3, 255);
    auto row = [&] { return std::vector<uint32_t>(f.frame, f.frame + 4); };
    pixel_sort_rows(f.frame, 0);
    // Alpha 255 sorts by R, then G, then B; alpha 0 (a positive value) after them all.
    EXPECT_EQ(row(), (std::vector<uint32_t>{make_pixel(9, 9, 1, 255), make_pixel(5, 0, 3, 255),
                                            make_pixel(1, 2, 3, 255), make_pixel(0, 0, 0, 0)}));
    pixel_sort_rows(f.frame, 1);
    EXPECT_EQ(row()[0], make_pixel(0, 0, 0, 0));
    auto before = f.snapshot(f.frame);
    pixel_sort_rows(f.frame, 4);
    EXPECT_EQ(f.snapshot(f.frame), before);
    pixel_sort_rows(f.frame, 2);
    for (int i = 1; i < 16; ++i)
        ASSERT_LE(reinterpret_cast<uint8_t *>(f.frame)[i - 1], reinterpret_cast<uint8_t *>(f.frame)[i]);
    pixel_sort_rows(f.frame, 3);
    for (int i = 1; i < 16; ++i)
        ASSERT_GE(reinterpret_cast<uint8_t *>(f.frame)[i - 1], reinterpret_cast<uint8_t *>(f.frame)[i]);
    EXPECT_TRUE(f.spare_row_intact(f.frame));
}

TEST(ZoomLanczos, FlatStaysFlatAndTheCropFillsTheFrame)
{
    kernel_fixture f(200, 120);
    f.fill(f.frame, make_pixel(10, 200, 77, 255));
    median_filter_1d(f.work[0], f.frame, 1, 0); // any content in dst first
    zoom_crop_lanczos(f.work[0], f.frame, 20);
    for (int i = 0; i < 200 * 120; ++i)
        ASSERT_EQ(f.work[0][i], make_pixel(10, 200, 77, 255));
    EXPECT_TRUE(f.spare_row_intact(f.work[0]));

    // A horizontal ramp: the margin is cut away, the rest stretched over the frame, every
    // row the same (up to rounding) and the ramp still rising.
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 200; ++x)
            f.at(f.frame, x, y) = make_pixel(x, x, x, 0);
    zoom_crop_lanczos(f.work[0], f.frame, 20);
    for (int x = 0; x < 200; ++x) {
        const double expect = 20 + (x + 0.5) * 160.0 / 200.0 - 0.5;
        EXPECT_NEAR(pixel_byte(f.at(f.work[0], x, 60), 0), expect, 1.5) << x;
        EXPECT_NEAR(pixel_byte(f.at(f.work[0], x, 0), 0), pixel_byte(f.at(f.work[0], x, 119), 0), 1);
    }
    // Margins past the middle are cut to width / 2 - 5; no margin does nothing.
    zoom_crop_lanczos(f.work[0], f.frame, 5000);
    f.fill(f.work[0], 3);
    zoom_crop_lanczos(f.work[0], f.frame, 0);
    EXPECT_EQ(f.work[0][0], 3u);
}

TEST(ZoomLanczos, TheCropStartsWhereTheMarginSaysAndStaysInsideIt)
{
    // A 128 x 72 frame: W / 2 = 64. The crop (left m', top m' * 72 / 128 rounded down,
    // width 128 - 2 m', height (width * 72) / 128 rounded up), worked out by hand:
    struct crop_case {
        int m;
        int left, top, width, height;
    } cases[] = {
        {10, 10, 5, 108, 61}, // 10 + 5 < 64; 108 * 72 / 128 = 60.75; 720 / 128 = 5.6
        {58, 58, 32, 12, 7},  // 63 < 64 still; 12 * 72 / 128 = 6.75; 4176 / 128 = 32.6
        {60, 59, 33, 10, 6},  // 65 is not below 64: cut to 64 - 5; 5.625 rows; 33.2
        {400, 59, 33, 10, 6},
    };
    kernel_fixture f(128, 72);
    for (const crop_case &c : cases) {
        SCOPED_TRACE(c.m);
        // Outside the crop blue; inside black but for red in its first column, green in its
        // last row and alpha in its last column. Every output pixel is a weighted sum of
        // crop pixels only, edges replicated: blue never shows, and each marker shows at its
        // own edge of the output and nowhere far from it.
        for (int y = 0; y < 72; ++y)
            for (int x = 0; x < 128; ++x) {
                const bool inside = x >= c.left && x < c.left + c.width && y >= c.top && y < c.top + c.height;
                uint32_t v = inside ? 0u : 0x000000FFu;
                if (inside && x == c.left)
                    v |= 0x00C80000u;
                if (inside && y == c.top + c.height - 1)
                    v |= 0x0000C800u;
                if (inside && x == c.left + c.width - 1)
                    v |= 0xC8000000u;
                f.at(f.frame, x, y) = v;
            }
        zoom_crop_lanczos(f.work[0], f.frame, c.m);
        for (int y = 0; y < 72; ++y)
            for (int x = 0; x < 128; ++x)
                ASSERT_EQ(pixel_byte(f.at(f.work[0], x, y), 0), 0) << "blue at " << x << "," << y;
        for (int y = 0; y < 60; ++y) {
            EXPECT_GE(pixel_byte(f.at(f.work[0], 0, y), 2), 150) << "red at the left, row " << y;
            EXPECT_EQ(pixel_byte(f.at(f.work[0], 127, y), 2), 0) << "red at the right, row " << y;
            EXPECT_GE(pixel_byte(f.at(f.work[0], 127, y), 3), 150) << "alpha at the right, row " << y;
            EXPECT_EQ(pixel_byte(f.at(f.work[0], 0, y), 3), 0) << "alpha at the left, row " << y;
        }
        for (int x = 0; x < 128; ++x) {
            EXPECT_GE(pixel_byte(f.at(f.work[0], x, 71), 1), 150) << "green at the bottom, column " << x;
            EXPECT_EQ(pixel_byte(f.at(f.work[0], x, 0), 1), 0) << "green at the top, column " << x;
        }
    }
}

// Windows from 7 to 255 pixels along rows and columns of frames wide and high enough for the
// kernel's groups of 32 byte lanes, and frames narrower than one group, against the band
// median written out; ties are common (few distinct values).
TEST(Median, WideWindowsMatchTheBandMedian)
{
    struct {
        int w, h, r, vertical;
    } cases[] = {{70, 13, 3, 0}, {70, 13, 8, 0}, {90, 9, 20, 0}, {100, 5, 33, 0}, {60, 7, 5, 0},
                 {300, 3, 127, 0}, {11, 80, 3, 1}, {11, 80, 8, 1}, {3, 70, 30, 1},  {40, 75, 33, 1}, {5, 300, 127, 1}};
    for (auto c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " r " << c.r << (c.vertical ? " columns" : " rows"));
        kernel_fixture f(c.w, c.h);
        f.fill_random(f.frame, 31u * c.r + c.w);
        for (int i = 0; i < c.w * c.h; ++i)
            f.frame[i] &= 0x1F1F1F1Fu;
        auto src = f.snapshot(f.frame);
        src.resize(c.w * c.h);
        median_filter_1d(f.work[0], f.frame, c.r, c.vertical);
        auto got = f.snapshot(f.work[0]);
        got.resize(c.w * c.h);
        EXPECT_TRUE(f.spare_row_intact(f.work[0]));
        if (!c.vertical) {
            ASSERT_EQ(got, median_rows_reference(src, c.w, c.h, c.r));
            continue;
        }
        auto expect = transposed(median_rows_reference(transposed(src, c.w, c.h), c.h, c.w, c.r), c.h, c.w);
        for (int y = c.r; y <= c.h - c.r - 2; ++y)
            for (int x = 0; x < c.w; ++x)
                ASSERT_EQ(got[y * c.w + x], expect[y * c.w + x]) << x << "," << y;
    }
}
