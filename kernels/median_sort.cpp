// Lanczos zoom, band median and row sorts, over render-size frames.
#include "kernels/median_sort.h"

#include "gfx/picture.h"
#include "gfx/pixelops.h"
#include "kernels/box_blur.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

namespace {

// ---- Lanczos ------------------------------------------------------------------------------

constexpr int lobes = 3;
constexpr int weight_bits = 14;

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
// replicates it) and weights in fixed point that sum to 1 << weight_bits.
struct tap_table {
    int per_output = 0;
    std::vector<int> index;
    std::vector<int> weight;
};

// Output o of out_size samples source position (o + 0.5) * in / out - 0.5 of an in-long
// line; when shrinking, the kernel widens so that every source pixel contributes.
void build_taps(tap_table &t, int in, int out)
{
    const double ratio = static_cast<double>(in) / out;
    const double support = lobes * std::max(1.0, ratio);
    const double stretch = std::max(1.0, ratio);
    t.per_output = static_cast<int>(std::ceil(support)) * 2 + 1;
    t.index.assign(static_cast<size_t>(out) * t.per_output, 0);
    t.weight.assign(t.index.size(), 0);
    std::vector<double> w(static_cast<size_t>(t.per_output));
    for (int o = 0; o < out; ++o) {
        const double centre = (o + 0.5) * ratio - 0.5;
        const int start = static_cast<int>(std::floor(centre)) - t.per_output / 2 + 1;
        double total = 0;
        for (int k = 0; k < t.per_output; ++k) {
            w[k] = lanczos((start + k - centre) / stretch);
            total += w[k];
        }
        int sum = 0, biggest = 0;
        for (int k = 0; k < t.per_output; ++k) {
            const size_t at = static_cast<size_t>(o) * t.per_output + k;
            t.index[at] = std::clamp(start + k, 0, in - 1);
            t.weight[at] = static_cast<int>(std::lround(w[k] / total * (1 << weight_bits)));
            sum += t.weight[at];
            if (t.weight[at] > t.weight[static_cast<size_t>(o) * t.per_output + biggest])
                biggest = k;
        }
        // Rounding leftovers go to the largest tap so a flat picture stays flat.
        t.weight[static_cast<size_t>(o) * t.per_output + biggest] += (1 << weight_bits) - sum;
    }
}

inline uint8_t clamp_byte(int v)
{
    return static_cast<uint8_t>(std::clamp(v, 0, 255));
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

// Filters one band of n pixels (4 lanes each) from in to out, zeros outside the band.
void median_band(uint8_t *out, const uint8_t *in, int n, int r)
{
    if (r == 1 || r == 2) {
        // Pad the band with r zero pixels on each side, then run the small network.
        thread_local std::vector<uint8_t> padded;
        padded.assign(static_cast<size_t>(n + 2 * r) * 4, 0);
        std::memcpy(padded.data() + 4 * r, in, static_cast<size_t>(n) * 4);
        const uint8_t *p = padded.data() + 4 * r;
        const int bytes = 4 * n;
        if (r == 1) {
            for (int i = 0; i < bytes; ++i)
                out[i] = med3(p[i - 4], p[i], p[i + 4]);
        } else {
            for (int i = 0; i < bytes; ++i)
                out[i] = med5(p[i - 8], p[i - 4], p[i], p[i + 4], p[i + 8]);
        }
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

    // Across first, into a buffer of the crop's rows at full width, in 16-bit fixed point.
    thread_local std::vector<int32_t> middle;
    middle.resize(static_cast<size_t>(ch) * w * 4);
    for (int y = 0; y < ch; ++y) {
        const uint8_t *row = reinterpret_cast<const uint8_t *>(src + static_cast<size_t>(top + y) * w + margin);
        int32_t *out = middle.data() + static_cast<size_t>(y) * w * 4;
        for (int x = 0; x < w; ++x) {
            const int *idx = &across.index[static_cast<size_t>(x) * across.per_output];
            const int *wt = &across.weight[static_cast<size_t>(x) * across.per_output];
            int32_t acc[4] = {0, 0, 0, 0};
            for (int k = 0; k < across.per_output; ++k)
                for (int c = 0; c < 4; ++c)
                    acc[c] += row[4 * idx[k] + c] * wt[k];
            for (int c = 0; c < 4; ++c)
                out[4 * x + c] = acc[c];
        }
    }
    uint8_t *out = reinterpret_cast<uint8_t *>(dst);
    const int64_t round = int64_t{1} << (2 * weight_bits - 1);
    for (int y = 0; y < h; ++y) {
        const int *idx = &down.index[static_cast<size_t>(y) * down.per_output];
        const int *wt = &down.weight[static_cast<size_t>(y) * down.per_output];
        for (int x4 = 0; x4 < w * 4; ++x4) {
            int64_t acc = 0;
            for (int k = 0; k < down.per_output; ++k)
                acc += static_cast<int64_t>(middle[static_cast<size_t>(idx[k]) * w * 4 + x4]) * wt[k];
            out[static_cast<size_t>(y) * w * 4 + x4] = clamp_byte(static_cast<int>((acc + round) >> (2 * weight_bits)));
        }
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
    // Down the columns: transpose into dst (h wide, w high; a frame buffer holds it), filter
    // its rows into src, transpose back.
    if (h > window) {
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
            int32_t *values = reinterpret_cast<int32_t *>(row);
            if (type == 0)
                std::sort(values, values + w);
            else
                std::sort(values, values + w, std::greater<int32_t>());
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
