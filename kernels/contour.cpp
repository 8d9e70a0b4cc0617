#include "kernels/contour.h"

#include "gfx/picture.h"
#include "gfx/pixelops.h"
#include "kernels/channel_frames.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Whether values straddle the level: at least one at or below it and one above.
inline bool straddles(int lo, int hi, int level)
{
    return lo <= level && hi > level;
}

void finish(uint32_t **frame_ref, uint32_t **work_ref, uint8_t mode)
{
    if (mode == 0)
        kernel_exchange_frames(frame_ref, work_ref);
    else if (mode == 1)
        pix_add_sat(*frame_ref, *work_ref);
    else if (mode == 2)
        pix_sub_sat(*frame_ref, *work_ref);
}

inline int luma_sum(uint32_t p)
{
    return static_cast<int>((p & 0xFF) + ((p >> 8) & 0xFF) + ((p >> 16) & 0xFF));
}

} // namespace

void contour_luma(uint32_t **frame_ref, uint32_t **work_ref, uint8_t step, uint8_t mode)
{
    const int w = render_size.width, h = render_size.height;
    const uint32_t *src = *frame_ref;
    uint32_t *dst = *work_ref;
    std::memset(dst, 0, static_cast<size_t>(w) * h * 4);
    if (w >= 2 && h >= 3 && step > 0) {
        const int64_t first = w + 1, last = static_cast<int64_t>(h - 2) * w + (w - 2);
        // A pixel is kept when some level lies in [min, max) of its three neighbours' sums:
        // the same as testing level by level, in one pass.
        for (int64_t q = first; q <= last; ++q) {
            const int a = luma_sum(src[q + 1]), b = luma_sum(src[q - w]), c = luma_sum(src[q + w]);
            const int lo = std::min({a, b, c}), hi = std::max({a, b, c});
            const int spacing = 3 * step;
            // The smallest level at or above lo.
            const int level = lo <= spacing ? spacing : (lo + spacing - 1) / spacing * spacing;
            if (level < 768 && straddles(lo, hi, level))
                dst[q] = src[q];
        }
    }
    finish(frame_ref, work_ref, mode);
}

void contour_rgb(uint32_t **frame_ref, uint32_t **work_ref, uint8_t step, uint8_t mode)
{
    const int w = render_size.width, h = render_size.height;
    const uint8_t *src = reinterpret_cast<const uint8_t *>(*frame_ref);
    uint8_t *dst = reinterpret_cast<uint8_t *>(*work_ref);
    std::memset(dst, 0, static_cast<size_t>(w) * h * 4);
    if (w >= 2 && h >= 3 && step > 0) {
        const int64_t first = w + 1, last = static_cast<int64_t>(h - 2) * w + (w - 2);
        const int64_t row = 4 * static_cast<int64_t>(w);
        for (int64_t q = first; q <= last; ++q)
            for (int c = 0; c < 3; ++c) {
                const int64_t at = 4 * q + c;
                const int v[4] = {src[at - 4], src[at + 4], src[at - row], src[at + row]};
                const int lo = std::min({v[0], v[1], v[2], v[3]}), hi = std::max({v[0], v[1], v[2], v[3]});
                const int level = lo <= step ? step : (lo + step - 1) / step * step;
                if (level < 256 && straddles(lo, hi, level))
                    dst[at] = src[at];
            }
    }
    finish(frame_ref, work_ref, mode);
}

namespace {

// Scratch of one anaglyph row, kept per thread.
struct anaglyph_row {
    std::vector<int32_t> reach;              // f of each pixel
    std::vector<int32_t> blue_start;         // greatest pixel whose blue span starts at column k, or -1
    std::vector<uint8_t> red;                // red byte of each column
    std::vector<int32_t> gap_first, gap_last; // columns no red span has reached yet, nearest last

    void resize(int w)
    {
        const size_t n = static_cast<size_t>(w);
        reach.resize(n), blue_start.resize(n), red.resize(n), gap_first.resize(n), gap_last.resize(n);
    }
};

// Pixel x of a row paints its luma e into the blue byte of columns max(0, x - f) .. x and the
// red byte of columns x + 1 .. x + f - 1, both cut at column W - 2, in order of x, later pixels
// winning. Painting span by span costs f per pixel; instead each column is given its last
// painter directly:
// - Blue spans end at their own pixel, so the last painter of column k is the greatest x
//   whose span starts at or before k, if that x is at or right of k: a running maximum over
//   the spans' starts, left to right.
// - Red spans start just right of their own pixel. Going right to left, the first pixel to
//   reach a column is its last painter, and column x + 1 is still unpainted when pixel x comes:
//   x paints it, and the unpainted runs ("gaps", kept nearest first) that its span reaches;
//   a pixel whose span is empty leaves x + 1 as a gap.
void anaglyph_row_paint(uint32_t *out, const int32_t *e, int w, anaglyph_row &row)
{
    if (w < 1)
        return;
    const int32_t *f = row.reach.data();
    uint8_t *red = row.red.data();
    int32_t *gap_first = row.gap_first.data(), *gap_last = row.gap_last.data();
    int gaps = 0;
    red[0] = 0;
    for (int x = w - 3; x >= 0; --x) {
        const int k = x + 1;
        if (f[x] >= 2) { // the span reaches past k (k is at most W - 2)
            const int end = std::min(x + f[x], w - 1); // first column not reached
            red[k] = static_cast<uint8_t>(e[x]);
            while (gaps > 0 && gap_first[gaps - 1] < end) {
                const int g = gaps - 1, last = std::min(gap_last[g], end - 1);
                std::memset(red + gap_first[g], e[x], static_cast<size_t>(last - gap_first[g] + 1));
                if (last < gap_last[g]) {
                    gap_first[g] = end;
                    break;
                }
                --gaps;
            }
        } else {
            red[k] = 0;
            if (gaps > 0 && gap_first[gaps - 1] == k + 1)
                gap_first[gaps - 1] = k;
            else
                gap_first[gaps] = gap_last[gaps] = k, ++gaps;
        }
    }

    int32_t *blue_start = row.blue_start.data();
    std::fill(blue_start, blue_start + w, -1);
    for (int x = 0; x < w; ++x)
        if (f[x] > 0)
            blue_start[x - f[x] <= 0 ? 0 : x - f[x]] = x;
    int blue = -1;
    for (int k = 0; k < w - 1; ++k) {
        blue = std::max(blue, blue_start[k]);
        const uint32_t b = blue >= k ? static_cast<uint32_t>(e[blue]) : 0;
        out[k] = b | static_cast<uint32_t>(red[k]) << 16;
    }
    out[w - 1] = 0; // no span reaches the last column
}

} // namespace

void anaglyph_luma_depth(uint32_t **frame_ref, uint32_t **work_ref, uint32_t *aux, int32_t level)
{
    const int w = render_size.width, h = render_size.height;
    level = std::clamp(level, 0, 320);
    thread_local anaglyph_row row;
    row.resize(w);
    const uint8_t *src = reinterpret_cast<const uint8_t *>(*frame_ref);
    int32_t *luma = reinterpret_cast<int32_t *>(aux);
    uint32_t *dst = *work_ref;
    for (int y = 0; y < h; ++y) {
        const size_t first = static_cast<size_t>(y) * w;
        const uint8_t *in = src + 4 * first;
        int32_t *e = luma + first;
        for (int x = 0; x < w; ++x) {
            const uint32_t v = (in[4 * x] + in[4 * x + 1] + in[4 * x + 2]) / 3u;
            e[x] = static_cast<int32_t>(v);
            row.reach[x] = static_cast<int32_t>(static_cast<uint32_t>(level) * v / 255u);
        }
        anaglyph_row_paint(dst + first, e, w, row);
    }
    kernel_exchange_frames(frame_ref, work_ref);
}
