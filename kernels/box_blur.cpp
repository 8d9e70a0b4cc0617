// Running-sum box blurs over render-size frames.
#include "kernels/box_blur.h"

#include "kernels/channel_frames.h"
#include "gfx/picture.h"

#include <cstring>
#include <vector>

namespace {

// floor(sum / n) for the sums of one call (at most n * 255) by table look-up: n * 256
// entries built per call cost far less than a division per channel and pixel.
struct divide_by {
    const uint8_t *table;
    explicit divide_by(int n)
    {
        thread_local std::vector<uint8_t> entries;
        entries.resize(static_cast<size_t>(n) * 256);
        for (size_t sum = 0; sum < entries.size(); ++sum)
            entries[sum] = static_cast<uint8_t>(sum / static_cast<size_t>(n));
        table = entries.data();
    }
    uint8_t operator()(uint32_t sum) const { return table[sum]; }
};

// One pass across every row of src into dst; bytes 3 of averaged pixels are not written.
void blur_rows(const uint32_t *src, uint32_t *dst, int n)
{
    const int w = render_size.width, h = render_size.height, half = n / 2;
    const divide_by mean(n);
    for (int y = 0; y < h; ++y) {
        const uint8_t *s = reinterpret_cast<const uint8_t *>(src + static_cast<size_t>(y) * w);
        uint8_t *d = reinterpret_cast<uint8_t *>(dst + static_cast<size_t>(y) * w);
        uint32_t sb = 0, sg = 0, sr = 0;
        for (int i = 0; i < n; ++i) {
            sb += s[4 * i];
            sg += s[4 * i + 1];
            sr += s[4 * i + 2];
        }
        for (int i = 0; i < w - n; ++i) {
            uint8_t *o = d + 4 * (i + half);
            o[0] = mean(sb);
            o[1] = mean(sg);
            o[2] = mean(sr);
            sb += s[4 * (i + n)] - s[4 * i];
            sg += s[4 * (i + n) + 1] - s[4 * i + 1];
            sr += s[4 * (i + n) + 2] - s[4 * i + 2];
        }
    }
}

// One pass down every column of src into dst. The columns' sums (one lane per byte, the
// alpha lane summed but never used) advance together row by row, so the frame is read in
// memory order and the sum updates vectorise.
void blur_columns(const uint32_t *src, uint32_t *dst, int n)
{
    const int w = render_size.width, h = render_size.height, half = n / 2;
    const divide_by mean(n);
    const size_t lanes = static_cast<size_t>(w) * 4;
    thread_local std::vector<uint32_t> sums;
    sums.assign(lanes, 0);
    uint32_t *sum = sums.data();
    const uint8_t *s = reinterpret_cast<const uint8_t *>(src);
    uint8_t *d = reinterpret_cast<uint8_t *>(dst);
    for (int j = 0; j < n; ++j) {
        const uint8_t *row = s + j * lanes;
        for (size_t i = 0; i < lanes; ++i)
            sum[i] += row[i];
    }
    for (int j = 0; j < h - n; ++j) {
        uint8_t *out = d + (j + half) * lanes;
        for (size_t i = 0; i < lanes; i += 4) {
            out[i] = mean(sum[i]);
            out[i + 1] = mean(sum[i + 1]);
            out[i + 2] = mean(sum[i + 2]);
        }
        const uint8_t *leaving = s + j * lanes;
        const uint8_t *entering = s + (j + n) * lanes;
        for (size_t i = 0; i < lanes; ++i)
            sum[i] += static_cast<uint32_t>(entering[i]) - leaving[i];
    }
}

bool fits_across(int n) { return n >= 1 && n <= render_size.width - 2; }
bool fits_down(int n) { return n >= 1 && n <= render_size.height - 1; }

void pass_h(uint32_t **frame_ref, uint32_t **work_ref, int n)
{
    blur_rows(*frame_ref, *work_ref, n);
    kernel_exchange_frames(frame_ref, work_ref);
    margin_mirror_h(*frame_ref, n);
}

void pass_v(uint32_t **frame_ref, uint32_t **work_ref, int n)
{
    blur_columns(*frame_ref, *work_ref, n);
    kernel_exchange_frames(frame_ref, work_ref);
    margin_mirror_v(*frame_ref, n);
}

} // namespace

void box_blur_h(uint32_t **frame_ref, uint32_t **work_ref, int size)
{
    int n = size & 255;
    if (fits_across(n))
        pass_h(frame_ref, work_ref, n);
}

void box_blur_v(uint32_t **frame_ref, uint32_t **work_ref, int size)
{
    int n = size & 255;
    if (fits_down(n))
        pass_v(frame_ref, work_ref, n);
}

void box_blur_hv(uint32_t **frame_ref, uint32_t **work_ref, int size)
{
    int n = size & 255;
    if (!fits_across(n) || !fits_down(n))
        return;
    pass_h(frame_ref, work_ref, n);
    pass_v(frame_ref, work_ref, n);
}

void margin_mirror_h(uint32_t *frame, int n)
{
    const int w = render_size.width, h = render_size.height, half = n / 2;
    // The right refill reads down to column w - 2 * half - 2: every column it touches must
    // exist. An odd window of w - 1 (a median band of one column) still fits.
    if (n < 1 || 2 * half + 2 > w)
        return;
    for (int y = 0; y < h; ++y) {
        uint32_t *row = frame + static_cast<size_t>(y) * w;
        for (int k = 0; k < half; ++k)
            row[half - 1 - k] = row[half + k];
    }
    for (int y = 0; y < h; ++y) {
        uint32_t *row = frame + static_cast<size_t>(y) * w;
        for (int k = 0; k <= half; ++k)
            row[w - half - 1 + k] = row[w - half - 2 - k];
    }
}

void margin_mirror_v(uint32_t *frame, int n)
{
    const int w = render_size.width, h = render_size.height, half = n / 2;
    const size_t row_bytes = static_cast<size_t>(w) * 4;
    if (!fits_down(n))
        return;
    for (int i = 0; i < half; ++i)
        std::memmove(frame + static_cast<size_t>(i) * w, frame + static_cast<size_t>(n - 1 - i) * w, row_bytes);
    for (int j = 0; j <= half; ++j)
        std::memmove(frame + static_cast<size_t>(h - 1 - j) * w, frame + static_cast<size_t>(h - n - 1 + j) * w, row_bytes);
}
