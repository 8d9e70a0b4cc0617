/*
 * Feeds small pixel arrays to gif_quantize and checks the index written for each pixel, the
 * colours put in the palette and the messages logged on the way. Pixels that agree in the top five
 * bits of each channel form a cell and share an index; cells are gathered into boxes, one per
 * palette entry used, and the entry is the mean of the box's pixels. Buffers are filled with
 * marker values first, so bytes left unwritten stand out.
 */
#include "codecs/gif.h"
#include "codecs/quantize.h"
#include "tests/support/log_capture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <set>
#include <vector>

namespace {

using bytes = std::vector<uint8_t>;

struct palette_holder {
    gif_palette palette{};
    explicit palette_holder(int count)
    {
        palette.count = count;
        palette.entries = static_cast<uint8_t *>(std::malloc(size_t(count) * 4));
        // 0xAB marks bytes as untouched, which lets a test see that the first byte of an entry is
        // left alone and only the three colour bytes after it are set.
        for (int i = 0; i < count * 4; ++i)
            palette.entries[i] = 0xAB;
    }
    ~palette_holder() { std::free(palette.entries); }
    const uint8_t *entry(int i) const { return palette.entries + i * 4; }
};

// Takes red, green, blue but stores blue first, the order the quantizer reads. The fourth byte is
// filler that must not affect the result.
void put(bytes &pixels, int r, int g, int b)
{
    pixels.push_back(uint8_t(b));
    pixels.push_back(uint8_t(g));
    pixels.push_back(uint8_t(r));
    pixels.push_back(0x55);
}

// Counts pixels, not bytes: 200 bytes give 50.
int32_t count_of(const bytes &pixels)
{
    return int32_t(pixels.size() / 4);
}

} // namespace

TEST(Quantize, OneColourGivesOneBox)
{
    log_capture cap;
    bytes pixels;
    for (int i = 0; i < 50; ++i)
        put(pixels, 90, 140, 33);
    palette_holder pal(256);
    bytes indices(50, 0xEE);
    gif_quantize(pixels.data(), count_of(pixels), indices.data(), &pal.palette);
    EXPECT_TRUE(cap.has("Histogram done"));
    EXPECT_TRUE(cap.has("Moments done"));
    // A single colour cannot be split, so one box is all there is for 256 entries, and the
    // palette's count still stays at 256.
    EXPECT_TRUE(cap.has("Only got 1 boxes"));
    EXPECT_TRUE(cap.has("Partition done"));
    EXPECT_EQ(indices, bytes(50, 0));
    EXPECT_EQ(pal.entry(0)[0], 0xAB) << "marker bytes stay";
    EXPECT_EQ(bytes(pal.entry(0) + 1, pal.entry(0) + 4), (bytes{90, 140, 33}));
    EXPECT_EQ(pal.palette.count, 256);
}

TEST(Quantize, OneEntryIsTheAverageColour)
{
    log_capture cap;
    bytes pixels;
    put(pixels, 0, 10, 255);
    put(pixels, 100, 11, 0);
    put(pixels, 201, 12, 1);
    palette_holder pal(1);
    bytes indices(3, 0xEE);
    gif_quantize(pixels.data(), 3, indices.data(), &pal.palette);
    EXPECT_FALSE(cap.contains("Only got"));
    EXPECT_EQ(indices, bytes(3, 0));
    // Red is 301 / 3, green 33 / 3 and blue 256 / 3, which give 100, 11 and 85.
    EXPECT_EQ(bytes(pal.entry(0) + 1, pal.entry(0) + 4), (bytes{100, 11, 85})) << "sums divided, rounded down";
}

TEST(Quantize, FewCellsGiveFewBoxesWithTheirAverages)
{
    log_capture cap;
    bytes pixels;
    // Three 5-bit cells; colours within a cell differ only in their three low bits.
    put(pixels, 10, 20, 30);
    // Shares a cell with the pixel above: after >> 3, 10 and 15 both give 1, 20 and 23 give 2, 30
    // and 31 give 3.
    put(pixels, 15, 23, 31);
    put(pixels, 200, 100, 50);
    put(pixels, 200, 100, 50);
    put(pixels, 201, 103, 55);
    put(pixels, 64, 250, 0);
    palette_holder pal(16);
    bytes indices(6, 0xEE);
    gif_quantize(pixels.data(), count_of(pixels), indices.data(), &pal.palette);
    EXPECT_TRUE(cap.has("Only got 3 boxes"));
    EXPECT_EQ(indices[0], indices[1]);
    EXPECT_EQ(indices[2], indices[3]);
    EXPECT_EQ(indices[3], indices[4]);
    std::set<int> distinct(indices.begin(), indices.end());
    EXPECT_EQ(distinct, (std::set<int>{0, 1, 2}));
    // Looks a colour up through the pixel's index, so the checks do not depend on which box got
    // which number.
    auto colour = [&](int i) { return bytes(pal.entry(indices[size_t(i)]) + 1, pal.entry(indices[size_t(i)]) + 4); };
    // The means are 12.5, 21.5 and 30.5, rounded down.
    EXPECT_EQ(colour(0), (bytes{12, 21, 30}));
    EXPECT_EQ(colour(2), (bytes{200, 101, 51}));
    EXPECT_EQ(colour(5), (bytes{64, 250, 0}));
    EXPECT_FALSE(cap.contains("bogus"));
}

TEST(Quantize, TwoColoursSplitAtTheLowestCut)
{
    log_capture cap;
    bytes pixels;
    for (int i = 0; i < 3; ++i)
        put(pixels, 10, 20, 30);
    put(pixels, 200, 100, 50);
    palette_holder pal(2);
    bytes indices(4, 0xEE);
    gif_quantize(pixels.data(), 4, indices.data(), &pal.palette);
    EXPECT_EQ(indices, (bytes{0, 0, 0, 1})) << "the lower box keeps number 0";
    EXPECT_EQ(bytes(pal.entry(0) + 1, pal.entry(0) + 4), (bytes{10, 20, 30}));
    EXPECT_EQ(bytes(pal.entry(1) + 1, pal.entry(1) + 4), (bytes{200, 100, 50}));
}

// Recomputes each box's mean from the pixels and their indices and compares it with the palette,
// for three palette sizes, one of them not a power of two.
TEST(Quantize, EveryBoxHoldsPixelsAndItsColourIsTheirMean)
{
    std::mt19937 rng(3);
    for (int k : {256, 16, 5}) {
        log_capture cap;
        bytes pixels;
        // A smooth gradient with noise: far more cells than boxes.
        for (int y = 0; y < 60; ++y)
            for (int x = 0; x < 80; ++x)
                put(pixels, (x * 3 + int(rng() % 9)) & 255, (y * 4 + int(rng() % 9)) & 255, (x + y + int(rng() % 30)) & 255);
        palette_holder pal(k);
        bytes indices(size_t(count_of(pixels)), 0xEE);
        gif_quantize(pixels.data(), count_of(pixels), indices.data(), &pal.palette);
        EXPECT_FALSE(cap.contains("Only got")) << k;
        EXPECT_FALSE(cap.contains("bogus")) << k;
        std::vector<int64_t> sum(size_t(k) * 3, 0);
        std::vector<int64_t> n(size_t(k), 0);
        // One slot per cell, 32 * 32 * 32 = 32768; -1 means that no pixel of the cell has been
        // seen yet.
        std::vector<int> cell_index(32768, -1);
        for (size_t p = 0; p < indices.size(); ++p) {
            int i = indices[p];
            // Must come before the sums, which have room for k boxes only.
            ASSERT_LT(i, k);
            const uint8_t *px = &pixels[p * 4];
            // px holds blue first, so 2 - c turns the order into red, green, blue, as in the
            // palette.
            for (int c = 0; c < 3; ++c)
                sum[size_t(i) * 3 + size_t(c)] += px[2 - c];
            ++n[size_t(i)];
            // Packs five bits per channel: (200, 100, 50) gives 25, 12 and 6, so the cell is 25 <<
            // 10 | 12 << 5 | 6 = 25990.
            int cell = (px[2] >> 3) << 10 | (px[1] >> 3) << 5 | px[0] >> 3;
            if (cell_index[size_t(cell)] < 0)
                cell_index[size_t(cell)] = i;
            ASSERT_EQ(cell_index[size_t(cell)], i) << "one cell, one index";
        }
        for (int i = 0; i < k; ++i) {
            // Must come before the means, which divide by this number.
            ASSERT_GT(n[size_t(i)], 0) << "box " << i << " of " << k << " is empty";
            for (int c = 0; c < 3; ++c)
                EXPECT_EQ(pal.entry(i)[1 + c], sum[size_t(i) * 3 + size_t(c)] / n[size_t(i)]) << k << " box " << i;
        }
    }
}

// With a count of 0 the pointers may be null. One box is still reported, and as it holds no pixels
// there is no mean to take: it is logged as bogus and its colour is black.
TEST(Quantize, NoPixels)
{
    log_capture cap;
    palette_holder pal(4);
    gif_quantize(nullptr, 0, nullptr, &pal.palette);
    EXPECT_TRUE(cap.has("Only got 1 boxes"));
    EXPECT_TRUE(cap.has("bogus box 0"));
    EXPECT_EQ(bytes(pal.entry(0) + 1, pal.entry(0) + 4), (bytes{0, 0, 0}));
}
