// Lanczos zoom, band median and row sorts, over render-size frames.
#include "kernels/median_sort.h"

#include "gfx/picture.h"
#include "gfx/pixelops.h"
#include "kernels/box_blur.h"

#include <emmintrin.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

namespace {

// ---- Lanczos ------------------------------------------------------------------------------

constexpr int lobes = 3;

double lanczos(double x)
{
    if (x == 0.0)
        return 1.0;
    if (x <= -lobes || x >= lobes)
        return 0.0;
    const double px = M_PI * x;
    return lobes * std::sin(px) * std::sin(px / lobes) / (px * px);
}

// Taps of every output position: source indices (already clamped to the edge, which
// replicates it) and normalised weights.
struct tap_table {
    int per_output = 0;
    std::vector<int> index;
    std::vector<float> weight;
};

// Output o of out samples source position (o + 0.5) * in / out - 0.5 of an in-long line;
// when shrinking, the kernel widens so that every source pixel contributes.
void build_taps(tap_table &t, int in, int out)
{
    const double ratio = static_cast<double>(in) / out;
    const double stretch = std::max(1.0, ratio);
    t.per_output = static_cast<int>(std::ceil(lobes * stretch)) * 2 + 1;
    t.index.assign(static_cast<size_t>(out) * t.per_output, 0);
    t.weight.assign(t.index.size(), 0.0f);
    std::vector<double> w(static_cast<size_t>(t.per_output));
    for (int o = 0; o < out; ++o) {
        const double centre = (o + 0.5) * ratio - 0.5;
        const int start = static_cast<int>(std::floor(centre)) - t.per_output / 2 + 1;
        double total = 0;
        for (int k = 0; k < t.per_output; ++k) {
            w[k] = lanczos((start + k - centre) / stretch);
            total += w[k];
        }
        for (int k = 0; k < t.per_output; ++k) {
            const size_t at = static_cast<size_t>(o) * t.per_output + k;
            t.index[at] = std::clamp(start + k, 0, in - 1);
            t.weight[at] = static_cast<float>(w[k] / total);
        }
    }
}

// Rounded to nearest (ties to even, as the vector conversion does) and held to 0..255.
inline uint8_t to_byte(float v)
{
    return static_cast<uint8_t>(std::clamp(std::lrint(v), 0L, 255L));
}

// ---- Median -------------------------------------------------------------------------------

// Median of the window x - r .. x + r of one byte lane (stride 4 bytes) of a band of n
// positions, positions outside the band counting as 0. A running histogram keeps the work
// per position constant.
void median_lane(uint8_t *out, const uint8_t *in, int n, int r)
{
    int hist[256] = {};
    const int rank = r; // the median is the (r+1)-th smallest of 2r+1
    hist[0] = r;                           // the window at position 0 starts with r zeros left
    for (int k = 0; k <= r; ++k)
        ++hist[k < n ? in[4 * k] : 0];
    int median = 0, below = 0; // below: values smaller than median in the window
    auto settle = [&] {
        while (below + hist[median] <= rank)
            below += hist[median++];
        while (below > rank)
            below -= hist[--median];
    };
    settle();
    for (int x = 0; x < n; ++x) {
        out[4 * x] = static_cast<uint8_t>(median);
        const int leaving_at = x - r, entering_at = x + r + 1;
        const int leaving = leaving_at >= 0 ? in[4 * leaving_at] : 0;
        const int entering = entering_at < n ? in[4 * entering_at] : 0;
        --hist[leaving];
        if (leaving < median)
            --below;
        ++hist[entering];
        if (entering < median)
            ++below;
        settle();
    }
}

// Median of three and of five per byte, over whole rows of bytes where neighbours sit 4 or
// more bytes apart: written with min and max so the compiler vectorises them.
inline uint8_t med3(uint8_t a, uint8_t b, uint8_t c)
{
    return std::max(std::min(a, b), std::min(std::max(a, b), c));
}

inline uint8_t med5(uint8_t a, uint8_t b, uint8_t c, uint8_t d, uint8_t e)
{
    // The median of five: drop the larger of the two pair minima and the smaller of the two
    // pair maxima, then take the median of the three that are left.
    const uint8_t lo1 = std::min(a, b), hi1 = std::max(a, b);
    const uint8_t lo2 = std::min(c, d), hi2 = std::max(c, d);
    const uint8_t f = std::max(lo1, lo2), g = std::min(hi1, hi2);
    return med3(f, g, e);
}

// Median of 2r + 1 for r = 1 or 2 over n positions whose neighbours lie `step` bytes apart
// (4 along a row, a whole row down a column), lanes bytes each, zeros outside the band.
// Positions whose window lies inside the band run the plain network, which vectorises; the
// r positions at each end see zeros.
void median_small(uint8_t *out, const uint8_t *in, int n, int r, size_t step, size_t lanes)
{
    auto at = [&](int pos, size_t lane) -> uint8_t { return pos >= 0 && pos < n ? in[pos * step + lane] : 0; };
    auto edge = [&](int pos) {
        for (size_t lane = 0; lane < lanes; ++lane) {
            uint8_t *o = out + pos * step + lane;
            *o = r == 1 ? med3(at(pos - 1, lane), at(pos, lane), at(pos + 1, lane))
                        : med5(at(pos - 2, lane), at(pos - 1, lane), at(pos, lane), at(pos + 1, lane), at(pos + 2, lane));
        }
    };
    for (int pos = 0; pos < std::min(r, n); ++pos)
        edge(pos);
    if (n > 2 * r) {
        if (step == 4) {
            // Along a row the whole run of inner positions is one stretch of bytes.
            const uint8_t *p = in + r * step;
            uint8_t *o = out + r * step;
            const size_t bytes = static_cast<size_t>(n - 2 * r) * 4;
            if (r == 1)
                for (size_t i = 0; i < bytes; ++i)
                    o[i] = med3(p[i - 4], p[i], p[i + 4]);
            else
                for (size_t i = 0; i < bytes; ++i)
                    o[i] = med5(p[i - 8], p[i - 4], p[i], p[i + 4], p[i + 8]);
        } else {
            for (int pos = r; pos < n - r; ++pos) {
                const uint8_t *p = in + pos * step;
                uint8_t *o = out + pos * step;
                if (r == 1)
                    for (size_t i = 0; i < lanes; ++i)
                        o[i] = med3(p[i - step], p[i], p[i + step]);
                else
                    for (size_t i = 0; i < lanes; ++i)
                        o[i] = med5(p[i - 2 * step], p[i - step], p[i], p[i + step], p[i + 2 * step]);
            }
        }
    }
    for (int pos = std::max(r, n - r); pos < n; ++pos)
        edge(pos);
}

// Filters one band of n pixels (4 lanes each) from in to out, zeros outside the band.
void median_band(uint8_t *out, const uint8_t *in, int n, int r)
{
    if (r <= 2) {
        median_small(out, in, n, r, 4, 4);
        return;
    }
    for (int lane = 0; lane < 4; ++lane)
        median_lane(out + lane, in + lane, n, r);
}

void transpose(uint32_t *dst, const uint32_t *src, int w, int h)
{
    // dst is h wide and w high: dst[x * h + y] = src[y * w + x], in tiles to stay in cache.
    constexpr int tile = 32;
    for (int y0 = 0; y0 < h; y0 += tile)
        for (int x0 = 0; x0 < w; x0 += tile)
            for (int y = y0; y < std::min(y0 + tile, h); ++y)
                for (int x = x0; x < std::min(x0 + tile, w); ++x)
                    dst[static_cast<size_t>(x) * h + y] = src[static_cast<size_t>(y) * w + x];
}

// Filters every row of an image rows x width from in to out, band r .. width - r - 2.
void median_rows(uint32_t *out, const uint32_t *in, int width, int rows, int r)
{
    const int band = width - (2 * r + 1);
    for (int y = 0; y < rows; ++y) {
        const size_t row = static_cast<size_t>(y) * width + r;
        median_band(reinterpret_cast<uint8_t *>(out + row), reinterpret_cast<const uint8_t *>(in + row), band, r);
    }
}

// Sorts n pixels as signed 32-bit values by four byte-wise counting passes (the sign bit
// flipped so that negative values come first); descending reverses the ascending order,
// which for equal values is the same order.
void sort_signed_pixels(uint32_t *row, int n, bool descending)
{
    thread_local std::vector<uint32_t> scratch;
    scratch.resize(static_cast<size_t>(n));
    uint32_t *from = row, *to = scratch.data();
    for (int shift = 0; shift < 32; shift += 8) {
        int count[257] = {};
        for (int i = 0; i < n; ++i)
            ++count[((from[i] ^ 0x80000000u) >> shift & 0xFF) + 1];
        for (int b = 0; b < 256; ++b)
            count[b + 1] += count[b];
        for (int i = 0; i < n; ++i)
            to[count[(from[i] ^ 0x80000000u) >> shift & 0xFF]++] = from[i];
        std::swap(from, to);
    }
    // Four passes leave the result back in row.
    if (descending)
        std::reverse(row, row + n);
}

} // namespace

void zoom_crop_lanczos(uint32_t *dst, const uint32_t *src, int32_t m)
{
    const int w = render_size.width, h = render_size.height;
    if (m < 1 || w < 12 || h < 1)
        return;
    const int margin = m + 5 < w / 2 ? m : w / 2 - 5;
    const int cw = w - 2 * margin;
    int ch = static_cast<int>(std::ceil(static_cast<float>(static_cast<int64_t>(cw) * h) / static_cast<float>(w)));
    const int top = static_cast<int>(static_cast<int64_t>(margin) * h / w);
    ch = std::clamp(ch, 1, h - top);

    tap_table across, down;
    build_taps(across, cw, w);
    build_taps(down, ch, h);
    const size_t lanes = static_cast<size_t>(w) * 4;

    // Across first, into rows of the crop at full width. Each crop row is widened to floats
    // once, so every tap is one load, one multiply and one add of a pixel's four lanes.
    thread_local std::vector<float> middle, wide;
    middle.resize(static_cast<size_t>(ch) * lanes);
    wide.resize(static_cast<size_t>(cw) * 4);
    for (int y = 0; y < ch; ++y) {
        const uint8_t *row = reinterpret_cast<const uint8_t *>(src + static_cast<size_t>(top + y) * w + margin);
        for (int i = 0; i < cw * 4; ++i)
            wide[i] = static_cast<float>(row[i]);
        float *out = middle.data() + static_cast<size_t>(y) * lanes;
        for (int x = 0; x < w; ++x) {
            const int *idx = &across.index[static_cast<size_t>(x) * across.per_output];
            const float *wt = &across.weight[static_cast<size_t>(x) * across.per_output];
            __m128 acc = _mm_setzero_ps();
            for (int k = 0; k < across.per_output; ++k)
                acc = _mm_add_ps(acc, _mm_mul_ps(_mm_set1_ps(wt[k]), _mm_loadu_ps(wide.data() + 4 * idx[k])));
            _mm_storeu_ps(out + 4 * x, acc);
        }
    }
    // Then down, a whole row of lanes per tap.
    thread_local std::vector<float> acc;
    acc.resize(lanes);
    uint8_t *out = reinterpret_cast<uint8_t *>(dst);
    for (int y = 0; y < h; ++y) {
        const int *idx = &down.index[static_cast<size_t>(y) * down.per_output];
        const float *wt = &down.weight[static_cast<size_t>(y) * down.per_output];
        std::fill(acc.begin(), acc.end(), 0.0f);
        for (int k = 0; k < down.per_output; ++k) {
            const float *mid = middle.data() + static_cast<size_t>(idx[k]) * lanes;
            const float weight = wt[k];
            for (size_t i = 0; i < lanes; ++i)
                acc[i] += weight * mid[i];
        }
        // To bytes, rounded to nearest; the packs saturate to 0..255. Four pixels a step
        // (lanes is a multiple of 16 whenever w is a multiple of 4), the rest one by one.
        uint8_t *row = out + static_cast<size_t>(y) * lanes;
        size_t i = 0;
        for (; i + 16 <= lanes; i += 16) {
            const __m128i a = _mm_cvtps_epi32(_mm_loadu_ps(acc.data() + i));
            const __m128i b = _mm_cvtps_epi32(_mm_loadu_ps(acc.data() + i + 4));
            const __m128i c = _mm_cvtps_epi32(_mm_loadu_ps(acc.data() + i + 8));
            const __m128i d = _mm_cvtps_epi32(_mm_loadu_ps(acc.data() + i + 12));
            _mm_storeu_si128(reinterpret_cast<__m128i *>(row + i),
                             _mm_packus_epi16(_mm_packs_epi32(a, b), _mm_packs_epi32(c, d)));
        }
        for (; i < lanes; ++i)
            row[i] = to_byte(acc[i]);
    }
}

void median_filter_1d(uint32_t *dst, uint32_t *src, int32_t r, int32_t vertical)
{
    const int w = render_size.width, h = render_size.height;
    const int window = 2 * r + 1;
    if (r < 1 || r > 127 || w < 1 || h < 1)
        return;
    const size_t pixels = static_cast<size_t>(w) * h;
    if (!vertical) {
        if (w > window)
            median_rows(dst, src, w, h, r);
        else
            std::memcpy(dst, src, pixels * 4);
        margin_mirror_h(dst, window);
        return;
    }
    if (h > window && r <= 2) {
        // Small windows run down the columns directly, a whole row of bytes at a time.
        const size_t row_bytes = static_cast<size_t>(w) * 4;
        median_small(reinterpret_cast<uint8_t *>(dst + static_cast<size_t>(r) * w),
                     reinterpret_cast<const uint8_t *>(src + static_cast<size_t>(r) * w), h - window, r, row_bytes,
                     row_bytes);
    } else if (h > window) {
        // Down the columns: transpose into dst (h wide, w high; a frame buffer holds it),
        // filter its rows into src, transpose back.
        transpose(dst, src, w, h);
        median_rows(src, dst, h, w, r);
        transpose(dst, src, h, w);
    } else {
        std::memcpy(dst, src, pixels * 4);
    }
    margin_mirror_v(dst, window);
}

void pixel_sort_rows(uint32_t *frame, int32_t type)
{
    const int w = render_size.width, h = render_size.height;
    if (type < 0 || type > 3)
        return;
    if (type >= 2)
        pix_luma_to_alpha(frame);
    for (int y = 0; y < h; ++y) {
        uint32_t *row = frame + static_cast<size_t>(y) * w;
        if (type < 2) {
            sort_signed_pixels(row, w, type == 1);
            continue;
        }
        // Bytes of the row by counting: 256 buckets, written back in order.
        uint8_t *bytes = reinterpret_cast<uint8_t *>(row);
        int count[256] = {};
        for (int i = 0; i < 4 * w; ++i)
            ++count[bytes[i]];
        int at = 0;
        for (int v = 0; v < 256; ++v) {
            const int value = type == 2 ? v : 255 - v;
            std::memset(bytes + at, value, static_cast<size_t>(count[value]));
            at += count[value];
        }
    }
}
