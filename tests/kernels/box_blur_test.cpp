/*
 * Checks the box blur and the square box mean against slow references that recompute window sums
 * from a copy of the source. A small_frames object sets the global render size and points the
 * global work-frame slots at its own buffers, so it must exist before frames are filled or kernels
 * called. The kernels hand back results by exchanging pointers, so the tests copy both buffers
 * beforehand and then read through the pointer left behind. The destination's old bytes matter as
 * well: blurred pixels keep its alpha, and the mean leaves its border pixels in place.
 */
#include "core/frames.h"
#include "gfx/picture.h"
#include "kernels/box_blur.h"
#include "kernels/box_mean.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Frames of a small render size with the engine's spare row, wired into the channel slots.
struct small_frames {
    frame_size saved = render_size;
    std::vector<std::vector<uint32_t>> store;
    uint32_t *frame = nullptr;

    small_frames(int w, int h)
    {
        render_size = {w, h};
        for (int i = 0; i < 3; ++i)
            store.emplace_back(static_cast<size_t>(w) * (h + 1), 0u);
        // Pointers are taken once the store has stopped growing. The store keeps owning the
        // memory, so kernels may swap the pointers and the destructor only has to clear the two
        // global slots.
        frame = store[0].data();
        channel_work_frames[1] = store[1].data();
        work_frame = store[2].data();
    }
    ~small_frames()
    {
        render_size = saved;
        channel_work_frames[1] = nullptr;
        work_frame = nullptr;
    }
    void fill_random(uint32_t *f, uint32_t seed)
    {
        for (int i = 0; i < render_size.width * render_size.height; ++i) {
            seed = seed * 1664525u + 1013904223u;
            f[i] = seed;
        }
    }
};

uint8_t byte_of(uint32_t p, int b) { return static_cast<uint8_t>(p >> (8 * b)); }

// The blur as written out: the mean of the window around every reachable position, then the
// mirrored margins, computed pixel by pixel from the source. Alpha of averaged pixels comes
// from `before`, the destination buffer's earlier content.
std::vector<uint32_t> reference_h(const std::vector<uint32_t> &src, const std::vector<uint32_t> &before, int w, int h, int n)
{
    std::vector<uint32_t> out(before);
    const int half = n / 2;
    // There are w - n positions: for w = 8, n = 3 the centres are 1..5 and the last window covers
    // columns 4..6, so column w - 1 enters no window.
    for (int y = 0; y < h; ++y)
        for (int x = half; x < half + w - n; ++x) {
            uint32_t px = before[y * w + x] & 0xFF000000u;
            for (int b = 0; b < 3; ++b) {
                int sum = 0;
                for (int k = 0; k < n; ++k)
                    sum += byte_of(src[y * w + x - half + k], b);
                px |= static_cast<uint32_t>(sum / n) << (8 * b);
            }
            out[y * w + x] = px;
        }
    // The left margin comes first because the right one may read it: at w = 37, n = 35 only
    // columns 17 and 18 are averaged, and column 36 takes column 1, which the left loop has just
    // filled.
    for (int y = 0; y < h; ++y) {
        for (int k = 0; k < half; ++k)
            out[y * w + half - 1 - k] = out[y * w + half + k];
        // With an even n this margin also replaces the last averaged column: for w = 8, n = 4
        // columns 2..5 are averaged, then column 5 takes column 4, 6 takes 3 and 7 takes 2.
        for (int k = 0; k <= half; ++k)
            out[y * w + w - half - 1 + k] = out[y * w + w - half - 2 - k];
    }
    return out;
}

std::vector<uint32_t> reference_v(const std::vector<uint32_t> &src, const std::vector<uint32_t> &before, int w, int h, int n)
{
    std::vector<uint32_t> out(before);
    const int half = n / 2;
    for (int y = half; y < half + h - n; ++y)
        for (int x = 0; x < w; ++x) {
            uint32_t px = before[y * w + x] & 0xFF000000u;
            for (int b = 0; b < 3; ++b) {
                int sum = 0;
                for (int k = 0; k < n; ++k)
                    sum += byte_of(src[(y - half + k) * w + x], b);
                px |= static_cast<uint32_t>(sum / n) << (8 * b);
            }
            out[y * w + x] = px;
        }
    // The top mirrors differently from the left margin when n is odd: for n = 5 row 0 takes row 4
    // and row 1 takes row 3, so row 2 is not repeated.
    for (int i = 0; i < half; ++i)
        for (int x = 0; x < w; ++x)
            out[i * w + x] = out[(n - 1 - i) * w + x];
    for (int j = 0; j <= half; ++j)
        for (int x = 0; x < w; ++x)
            out[(h - 1 - j) * w + x] = out[(h - n - 1 + j) * w + x];
    return out;
}

std::vector<uint32_t> frame_copy(const uint32_t *f, int w, int h) { return {f, f + w * h}; }

} // namespace

TEST(BoxBlur, MatchesTheWindowMeanAtEveryWidthIncludingMargins)
{
    const int w = 37, h = 23;
    // The horizontal blur takes windows up to w - 2, the vertical one up to h - 1.
    for (int n = 1; n <= w - 2; ++n) {
        SCOPED_TRACE(n);
        small_frames f(w, h);
        f.fill_random(f.frame, 7u + n);
        f.fill_random(channel_work_frames[1], 99u + n);
        auto src = frame_copy(f.frame, w, h), before = frame_copy(channel_work_frames[1], w, h);
        uint32_t *caller = f.frame, *work = channel_work_frames[1];
        box_blur_h(&caller, &channel_work_frames[1], n);
        ASSERT_EQ(caller, work) << "the result is swapped into the caller's slot";
        ASSERT_EQ(channel_work_frames[1], f.frame);
        ASSERT_EQ(frame_copy(caller, w, h), reference_h(src, before, w, h, n));
    }
    for (int n = 1; n <= h - 1; ++n) {
        SCOPED_TRACE(n);
        small_frames f(w, h);
        f.fill_random(f.frame, 3u + n);
        f.fill_random(channel_work_frames[1], 5u + n);
        auto src = frame_copy(f.frame, w, h), before = frame_copy(channel_work_frames[1], w, h);
        uint32_t *caller = f.frame;
        box_blur_v(&caller, &channel_work_frames[1], n);
        ASSERT_EQ(frame_copy(caller, w, h), reference_v(src, before, w, h, n));
    }
}

TEST(BoxBlur, BothWaysReturnsTheCallersBuffer)
{
    const int w = 20, h = 16, n = 5;
    small_frames f(w, h);
    f.fill_random(f.frame, 11);
    f.fill_random(channel_work_frames[1], 12);
    auto src = frame_copy(f.frame, w, h), before = frame_copy(channel_work_frames[1], w, h);
    uint32_t *caller = f.frame;
    box_blur_hv(&caller, &channel_work_frames[1], n);
    EXPECT_EQ(caller, f.frame);
    auto across = reference_h(src, before, w, h, n);
    // The second pass writes into the original frame, so the earlier content that supplies its
    // alpha is src, not before.
    EXPECT_EQ(frame_copy(caller, w, h), reference_v(across, src, w, h, n));
}

TEST(BoxBlur, WorkedExamples)
{
    small_frames f(8, 4);
    // n = 3 on a black row with one white pixel at 2.
    f.frame[2] = 0x00FFFFFF;
    uint32_t *caller = f.frame;
    box_blur_h(&caller, &channel_work_frames[1], 3 + 256); // only the low byte counts
    // The windows centred on 1, 2 and 3 contain the white pixel: 255 / 3 = 85 = 0x55 per byte. The
    // window of 4 covers 3..5 and is black.
    EXPECT_EQ(caller[1] & 0xFFFFFF, 0x555555u);
    EXPECT_EQ(caller[2] & 0xFFFFFF, 0x555555u);
    EXPECT_EQ(caller[3] & 0xFFFFFF, 0x555555u);
    EXPECT_EQ(caller[4] & 0xFFFFFF, 0u);
    EXPECT_EQ(caller[0], caller[1]);
}

TEST(BoxBlur, WindowsThatDoNotFitLeaveTheFrame)
{
    small_frames f(10, 6);
    uint32_t *caller = f.frame;
    for (int size : {0, 256, 9, 200}) {
        box_blur_h(&caller, &channel_work_frames[1], size);
        EXPECT_EQ(caller, f.frame);
    }
    // Sizes 6 and 7 fit the width of 10 but not the 6 rows, so box_blur_hv has to refuse them as a
    // whole: a horizontal pass alone would leave the caller's pointer swapped.
    for (int size : {0, 6, 7}) {
        box_blur_v(&caller, &channel_work_frames[1], size);
        box_blur_hv(&caller, &channel_work_frames[1], size);
        EXPECT_EQ(caller, f.frame);
    }
}

TEST(BoxMean, NoRowToWriteStillExchangesTheFrames)
{
    // H - 2r = 1: the square fits no output row, so nothing is written, but the caller's
    // work frame and the channel's work frame still change places.
    mosaic_div_tables_init();
    small_frames f(8, 5);
    f.fill_random(work_frame, 3u);
    f.fill_random(channel_work_frames[1], 4u);
    uint32_t *old_work = work_frame, *old_channel = channel_work_frames[1];
    const std::vector<uint32_t> before(old_channel, old_channel + 8 * 5);
    box_mean_square(&work_frame, &channel_work_frames[1], 2);
    EXPECT_EQ(work_frame, old_channel);
    EXPECT_EQ(channel_work_frames[1], old_work);
    EXPECT_EQ(std::vector<uint32_t>(work_frame, work_frame + 8 * 5), before);
    // A square taller than the frame is outside what the kernel takes: nothing moves.
    box_mean_square(&work_frame, &channel_work_frames[1], 3);
    EXPECT_EQ(work_frame, old_channel);
}

TEST(BoxMean, SquareMeansThroughTablesAndDivisionAgree)
{
    mosaic_div_tables_init();
    ASSERT_NE(mosaic_div_tables[1], nullptr);
    // Table r is indexed by the sum over a square of side 2r: for r = 1, four bytes of 255 sum to
    // 1020, and 1020 / 4 = 255. For r = 16, 262143 / 1024 also truncates to 255.
    EXPECT_EQ(mosaic_div_tables[1][1020], 255);
    EXPECT_EQ(mosaic_div_tables[16][16 * 16 * 1024 - 1], 255);
    const int w = 50, h = 45;
    for (int r : {1, 2, 16, 17, 21}) {
        SCOPED_TRACE(r);
        small_frames f(w, h);
        f.fill_random(work_frame, 17u * r);
        f.fill_random(channel_work_frames[1], 1u);
        auto src = frame_copy(work_frame, w, h), before = frame_copy(channel_work_frames[1], w, h);
        uint32_t *old_work = work_frame;
        box_mean_square(&work_frame, &channel_work_frames[1], r);
        ASSERT_EQ(channel_work_frames[1], old_work);
        const int n = 2 * r;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                uint32_t expect = before[y * w + x];
                // The square spans x - r .. x + r - 1, and rows lose one more position than
                // columns: at r = 21 only columns 21..28 of rows 21..22 are written.
                if (x >= r && x < r + w - n && y >= r && y < r + h - n - 1) {
                    // Starting from 0 clears alpha, unlike the blur.
                    expect = 0;
                    for (int b = 0; b < 3; ++b) {
                        int sum = 0;
                        for (int yy = y - r; yy < y - r + n; ++yy)
                            for (int xx = x - r; xx < x - r + n; ++xx)
                                sum += byte_of(src[yy * w + xx], b);
                        expect |= static_cast<uint32_t>(sum / (n * n)) << (8 * b);
                    }
                }
                ASSERT_EQ(work_frame[y * w + x], expect) << x << "," << y;
            }
    }
}
