// Lanczos zoom, band median and row sorts, over render-size frames.
#include "kernels/median_sort.h"

#include "gfx/picture.h"
#include "gfx/pixelops.h"
#include "kernels/box_blur.h"
#include "kernels/transpose.h"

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

typedef float f32x4 __attribute__((vector_size(16)));
typedef float f32x8 __attribute__((vector_size(32)));

// acc[i] = the sum over k of weights[k] x rows[k][i], added in the order of k from 0, for
// n floats: eight at a time, the rest one by one.
__attribute__((target_clones("avx2", "default")))
void weighted_rows(float *acc, const float *const *rows, const float *weights, int taps, size_t n)
{
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        f32x8 sum = {};
        for (int k = 0; k < taps; ++k) {
            f32x8 v;
            std::memcpy(&v, rows[k] + i, sizeof v);
            sum += weights[k] * v;
        }
        std::memcpy(acc + i, &sum, sizeof sum);
    }
    for (; i < n; ++i) {
        float sum = 0.0f;
        for (int k = 0; k < taps; ++k)
            sum += weights[k] * rows[k][i];
        acc[i] = sum;
    }
}

// One crop row (wide: its bytes as floats) resampled across into the w x 4 floats of mid:
// output pixel x is the sum over its taps k, in order, of weight x source pixel index[x][k],
// four lanes a pixel. Two output pixels a step: their taps' source pixels side by side in
// one vector, times paired_weights (per pair and tap, four lanes of each pixel's weight); a
// last, unpaired pixel takes its weights from weight.
__attribute__((target_clones("avx2", "default")))
void across_row(float *mid, const float *wide, const int *index, const float *weight, const float *paired_weights,
                int taps, int w)
{
    int x = 0;
    for (; x + 1 < w; x += 2) {
        const int *first = index + static_cast<size_t>(x) * taps, *second = first + taps;
        const float *weights = paired_weights + static_cast<size_t>(x / 2) * taps * 8;
        f32x8 sum = {};
        for (int k = 0; k < taps; ++k) {
            f32x4 lo, hi;
            std::memcpy(&lo, wide + 4 * first[k], sizeof lo);
            std::memcpy(&hi, wide + 4 * second[k], sizeof hi);
            f32x8 wt;
            std::memcpy(&wt, weights + 8 * k, sizeof wt);
            sum += wt * __builtin_shufflevector(lo, hi, 0, 1, 2, 3, 4, 5, 6, 7);
        }
        std::memcpy(mid + 4 * x, &sum, sizeof sum);
    }
    for (; x < w; ++x) {
        const int *at = index + static_cast<size_t>(x) * taps;
        for (int lane = 0; lane < 4; ++lane) {
            float sum = 0.0f;
            for (int k = 0; k < taps; ++k)
                sum += weight[static_cast<size_t>(x) * taps + k] * wide[4 * at[k] + lane];
            mid[4 * x + lane] = sum;
        }
    }
}

// Rounded to nearest (ties to even, as the vector conversion does) and held to 0..255.
inline uint8_t to_byte(float v)
{
    return static_cast<uint8_t>(std::clamp(std::lrint(v), 0L, 255L));
}

// ---- Median -------------------------------------------------------------------------------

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

// ---- Median by sliding sorted windows -------------------------------------------------------

typedef uint8_t u8x32 __attribute__((vector_size(32)));

// Groups of 32 lanes filtered side by side (their windows stay in the first-level cache).
constexpr size_t sorted_groups = 8;

// The median of 2r + 1 along n positions that lie step bytes apart, for `lanes` (at least
// 32) independent byte lanes side by side at each position, zeros outside the n positions.
// Thirty-two lanes at a time keep their window sorted (sorted: 2r + 2 vectors of scratch for
// each of up to sorted_groups groups); each step removes the value that leaves and inserts
// the one that enters, both without branches: after removing a, entry i is s[i] below a,
// else s[i + 1]; inserting b into that gives max(r[i - 1], min(r[i], b)). The work per
// position grows with the window, but a window of 255 still costs less than a histogram's
// walk. The last group of lanes may overlap the one before it.
__attribute__((target_clones("avx2", "default")))
void median_sorted(uint8_t *out, const uint8_t *in, int n, int r, size_t step, size_t lanes, u8x32 *sorted)
{
    const int len = 2 * r + 1;
    const u8x32 zero = {};
    const size_t groups = (lanes + 31) / 32;
    // Up to sorted_groups groups side by side, each with its window, so that each position's
    // bytes are read in one run.
    for (size_t first = 0; first < groups; first += sorted_groups) {
        const size_t count = std::min(sorted_groups, groups - first);
        for (size_t g = 0; g < count; ++g) {
            u8x32 *window = sorted + g * (len + 1);
            for (int i = 0; i < len; ++i)
                window[i] = zero;
            window[len] = zero + 255; // above every value: the removal's last entry
        }
        // The windows start all zeros, outside the positions, and slide in from the left.
        for (int p = -r; p < n; ++p)
            for (size_t g = 0; g < count; ++g) {
                const size_t lane = std::min((first + g) * 32, lanes - 32);
                u8x32 *window = sorted + g * (len + 1);
                u8x32 a = zero, b = zero;
                if (p - r - 1 >= 0)
                    std::memcpy(&a, in + static_cast<size_t>(p - r - 1) * step + lane, 32);
                if (p + r < n)
                    std::memcpy(&b, in + static_cast<size_t>(p + r) * step + lane, 32);
                u8x32 below = zero, s = window[0];
                for (int i = 0; i < len; ++i) {
                    const u8x32 next = window[i + 1];
                    const u8x32 removed = s < a ? s : next;
                    const u8x32 low = removed < b ? removed : b;
                    window[i] = below > low ? below : low;
                    below = removed;
                    s = next;
                }
                if (p >= 0)
                    std::memcpy(out + static_cast<size_t>(p) * step + lane, &window[r], 32);
            }
    }
}

// The same for fewer than 32 lanes (frames a few pixels wide or high), through a copy of
// the lanes padded to 32.
void median_sorted_any(uint8_t *out, const uint8_t *in, int n, int r, size_t step, size_t lanes)
{
    // The sorted vectors on a 32-byte boundary (a vector of them is not aligned that far).
    thread_local std::vector<uint8_t> scratch;
    scratch.resize((sorted_groups * static_cast<size_t>(2 * r + 2) + 1) * 32);
    auto *sorted = reinterpret_cast<u8x32 *>((reinterpret_cast<uintptr_t>(scratch.data()) + 31) & ~uintptr_t{31});
    if (lanes >= 32) {
        median_sorted(out, in, n, r, step, lanes, sorted);
        return;
    }
    std::vector<uint8_t> padded_in(static_cast<size_t>(n) * 32, 0), padded_out(padded_in.size());
    for (int p = 0; p < n; ++p)
        std::memcpy(&padded_in[static_cast<size_t>(p) * 32], in + static_cast<size_t>(p) * step, lanes);
    median_sorted(padded_out.data(), padded_in.data(), n, r, 32, 32, sorted);
    for (int p = 0; p < n; ++p)
        std::memcpy(out + static_cast<size_t>(p) * step, &padded_out[static_cast<size_t>(p) * 32], lanes);
}

// Filters every row of an image rows x width from in to out, band r .. width - r - 2, r = 1
// or 2.
void median_rows(uint32_t *out, const uint32_t *in, int width, int rows, int r)
{
    const int band = width - (2 * r + 1);
    for (int y = 0; y < rows; ++y) {
        const size_t row = static_cast<size_t>(y) * width + r;
        median_small(reinterpret_cast<uint8_t *>(out + row), reinterpret_cast<const uint8_t *>(in + row), band, r, 4, 4);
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

    // Across, into rows of the crop at full width, each crop row once, when the first output
    // row that reads it comes: a ring of as many rows as the taps keeps every row an output
    // row reads (its taps span at most that many), so the pass stays in the cache. Each crop
    // row is widened to floats once, so every tap is one load, one multiply and one add of a
    // pixel's four lanes.
    const int ring_rows = down.per_output;
    thread_local std::vector<float> middle, wide, acc;
    thread_local std::vector<const float *> tap_rows;
    middle.resize(static_cast<size_t>(ring_rows) * lanes);
    wide.resize(static_cast<size_t>(cw) * 4);
    acc.resize(lanes);
    tap_rows.resize(static_cast<size_t>(down.per_output));
    // The across taps' weights for output pixels 2i and 2i + 1 side by side, four lanes each.
    thread_local std::vector<float> paired_weights;
    paired_weights.resize(static_cast<size_t>(w / 2) * across.per_output * 8);
    for (int x = 0; x + 1 < w; x += 2)
        for (int k = 0; k < across.per_output; ++k)
            for (int lane = 0; lane < 8; ++lane)
                paired_weights[(static_cast<size_t>(x / 2) * across.per_output + k) * 8 + lane] =
                    across.weight[static_cast<size_t>(x + lane / 4) * across.per_output + k];
    auto ring_row = [&](int y) { return middle.data() + static_cast<size_t>(y % ring_rows) * lanes; };
    int made = 0; // crop rows 0 .. made - 1 have been worked out
    uint8_t *out = reinterpret_cast<uint8_t *>(dst);
    for (int y = 0; y < h; ++y) {
        const int *idx = &down.index[static_cast<size_t>(y) * down.per_output];
        for (; made <= idx[down.per_output - 1]; ++made) {
            const uint8_t *row = reinterpret_cast<const uint8_t *>(src + static_cast<size_t>(top + made) * w + margin);
            for (int i = 0; i < cw * 4; ++i)
                wide[i] = static_cast<float>(row[i]);
            across_row(ring_row(made), wide.data(), across.index.data(), across.weight.data(), paired_weights.data(),
                       across.per_output, w);
        }
        // Then down, a whole row of lanes per tap.
        for (int k = 0; k < down.per_output; ++k)
            tap_rows[k] = ring_row(idx[k]);
        weighted_rows(acc.data(), tap_rows.data(), &down.weight[static_cast<size_t>(y) * down.per_output], down.per_output,
                      lanes);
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
        if (w > window && r <= 2) {
            median_rows(dst, src, w, h, r);
        } else if (w > window) {
            // Along the rows by way of columns: eight rows at a time, the band turned so that
            // each of its columns is 32 bytes (eight pixels), filtered down those columns and
            // turned back into dst's band; the strips stay in the cache. src and the rest of
            // dst stay as they are.
            const int band = w - window;
            thread_local std::vector<uint32_t> turned, filtered;
            turned.resize(static_cast<size_t>(band) * 8);
            filtered.resize(turned.size());
            for (int y0 = 0; y0 < h; y0 += 8) {
                const int rows = std::min(8, h - y0);
                const size_t at = static_cast<size_t>(y0) * w + r, bytes = static_cast<size_t>(rows) * 4;
                transpose_pixels(turned.data(), static_cast<size_t>(rows), src + at, static_cast<size_t>(w), band, rows);
                median_sorted_any(reinterpret_cast<uint8_t *>(filtered.data()),
                                  reinterpret_cast<const uint8_t *>(turned.data()), band, r, bytes, bytes);
                transpose_pixels(dst + at, static_cast<size_t>(w), filtered.data(), static_cast<size_t>(rows), rows, band);
            }
        } else {
            std::memcpy(dst, src, pixels * 4);
        }
        margin_mirror_h(dst, window);
        return;
    }
    const size_t row_bytes = static_cast<size_t>(w) * 4;
    auto *band_out = reinterpret_cast<uint8_t *>(dst + static_cast<size_t>(r) * w);
    const auto *band_in = reinterpret_cast<const uint8_t *>(src + static_cast<size_t>(r) * w);
    if (h > window && r <= 2) {
        // Small windows run down the columns directly, a whole row of bytes at a time.
        median_small(band_out, band_in, h - window, r, row_bytes, row_bytes);
    } else if (h > window) {
        median_sorted_any(band_out, band_in, h - window, r, row_bytes, row_bytes);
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
