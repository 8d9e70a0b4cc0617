// Luma-driven pixelate and ring blurs.
#include "kernels/luma.h"

#include "gfx/picture.h"
#include "kernels/channel_frames.h"
#include "kernels/ring_lanes.h"
#include "kernels/ring_samples.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <vector>

using kernel_detail::ring;
using kernel_detail::ring_plane;

namespace {

// Reach per luma sum (768 entries) or per byte (256 entries); plus is 1 for cell sizes.
void luma_table(int *table, int mode, int level, int plus)
{
    for (int s = 0; s < 768; ++s)
        table[s] = (mode == 0 ? (767 - s) * level : s * level) / 767 + plus;
}

void byte_table(int *table, int mode, int level, int plus)
{
    for (int v = 0; v < 256; ++v)
        table[v] = (mode == 0 ? (255 - v) * level : v * level) / 255 + plus;
}

// x - (x mod b) for cell sizes b = 1..256 without a division per pixel: with
// magic[b] = ceil(2^24 / b), (x * magic[b]) >> 24 is exactly x / b for every x below 2^16.
struct cell_floor {
    uint32_t magic[257];
    cell_floor()
    {
        for (uint32_t b = 1; b <= 256; ++b)
            magic[b] = ((1u << 24) + b - 1) / b;
    }
    int32_t operator()(int32_t x, int b) const
    {
        return static_cast<int32_t>((static_cast<uint64_t>(x) * magic[b]) >> 24) * b;
    }
};

// Frames up to this size take the multiplications; larger ones (never a render size) divide.
constexpr int32_t cell_floor_limit = 1 << 16;

inline int luma_sum(uint32_t p)
{
    return (p & 0xFF) + (p >> 8 & 0xFF) + (p >> 16 & 0xFF);
}

// The radius of each pixel for the luma blur, ((767 - s) L) / 767 in mode 0, (s L) / 767
// otherwise, as a byte (a float quotient of integers below 2^24 rounds to nearest, so its
// truncation is the integer quotient).
__attribute__((target("avx2"))) void luma_radius_plane(const uint32_t *src, size_t n, int mode, int level,
                                                       const int *table, uint8_t *radius)
{
    const __m256i sum_bgr = _mm256_set1_epi32(0x00010101), ones = _mm256_set1_epi16(1);
    const __m256i l = _mm256_set1_epi32(level), order = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
    size_t i = 0;
    for (; i + 32 <= n; i += 32) {
        __m256i r[4];
        for (int k = 0; k < 4; ++k) {
            const __m256i p = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(src + i + 8 * k));
            const __m256i s = _mm256_madd_epi16(_mm256_maddubs_epi16(p, sum_bgr), ones);
            const __m256i m = mode == 0 ? _mm256_sub_epi32(_mm256_set1_epi32(767), s) : s;
            const __m256 quotient = _mm256_div_ps(_mm256_cvtepi32_ps(_mm256_mullo_epi32(m, l)), _mm256_set1_ps(767.0f));
            r[k] = _mm256_cvttps_epi32(quotient);
        }
        const __m256i packed = _mm256_packus_epi16(_mm256_packus_epi32(r[0], r[1]), _mm256_packus_epi32(r[2], r[3]));
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(radius + i), _mm256_permutevar8x32_epi32(packed, order));
    }
    for (; i < n; ++i)
        radius[i] = static_cast<uint8_t>(table[luma_sum(src[i])]);
}

// The per-byte blur's planes: the values' eighths, and in place of the values their radii
// ((255 - v) L) / 255 in mode 0, (v L) / 255 otherwise.
__attribute__((target("avx2"))) void byte_ring_planes(size_t n, int mode, int level, uint8_t *q, uint8_t *radius)
{
    const __m256i flip = _mm256_set1_epi8(mode == 0 ? -1 : 0);
    size_t i = 0;
    for (; i + 32 <= n; i += 32) {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(radius + i));
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(q + i), kernel_detail::eighths(v));
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(radius + i),
                            kernel_detail::scale_by_255ths(_mm256_xor_si256(v, flip), level));
    }
    for (; i < n; ++i) {
        q[i] = static_cast<uint8_t>(radius[i] >> 3);
        radius[i] = static_cast<uint8_t>((mode == 0 ? 255 - radius[i] : radius[i]) * level / 255);
    }
}

// Eight 32-bit lanes as 64-bit lanes, four at a time (half 0 or 1), times 4: offsets in bytes.
__attribute__((target("avx2"))) inline __m256i bytes64(__m256i v, int half)
{
    const __m128i four = half == 0 ? _mm256_castsi256_si128(v) : _mm256_extracti128_si256(v, 1);
    return _mm256_slli_epi64(_mm256_cvtepi32_epi64(four), 2);
}

// The ring sums of the eight pixels (x .. x + 7, y) into sums, q in rows stride pixels
// apart. The sample offsets are worked out eight at a time, the samples fetched pixel by
// pixel.
__attribute__((target("avx2"))) inline void ring_run8(const uint32_t *q, ptrdiff_t stride, const uint8_t *radius,
                                                      uint32_t *sums, int32_t x, int32_t y, int32_t w, int32_t h)
{
    const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7), one = _mm256_set1_epi32(1);
    const __m256i width = _mm256_set1_epi32(w), height = _mm256_set1_epi32(h), yv = _mm256_set1_epi32(y);
    const size_t at = static_cast<size_t>(y) * w + x;
    const __m256i r = _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i *>(radius + at)));
    const __m256i xv = _mm256_add_epi32(_mm256_set1_epi32(x), lane);
    const __m256i r_rows = _mm256_mullo_epi32(r, _mm256_set1_epi32(static_cast<int32_t>(stride)));
    // Per pixel, in bytes: left (negated) and right along the row, each 0 where that side
    // would leave the frame; and the addresses of the pixel's column in the rows above and
    // below, its own row where those would leave the frame.
    const __m256i l = _mm256_and_si256(r, _mm256_cmpgt_epi32(_mm256_add_epi32(xv, one), r));
    const __m256i rt = _mm256_and_si256(r, _mm256_cmpgt_epi32(width, _mm256_add_epi32(xv, r)));
    const __m256i up = _mm256_and_si256(r_rows, _mm256_cmpgt_epi32(_mm256_add_epi32(yv, one), r));
    const __m256i down = _mm256_and_si256(r_rows, _mm256_cmpgt_epi32(height, _mm256_add_epi32(yv, r)));
    const char *p = reinterpret_cast<const char *>(q + y * stride + x);
    alignas(32) int64_t left[8], right[8];
    alignas(32) const char *above[8], *below[8];
    for (int half = 0; half < 2; ++half) {
        const __m256i own = _mm256_add_epi64(_mm256_set1_epi64x(reinterpret_cast<int64_t>(p + 16 * half)),
                                             _mm256_setr_epi64x(0, 4, 8, 12));
        _mm256_store_si256(reinterpret_cast<__m256i *>(left + 4 * half),
                           _mm256_sub_epi64(_mm256_setzero_si256(), bytes64(l, half)));
        _mm256_store_si256(reinterpret_cast<__m256i *>(right + 4 * half), bytes64(rt, half));
        _mm256_store_si256(reinterpret_cast<__m256i *>(above + 4 * half), _mm256_sub_epi64(own, bytes64(up, half)));
        _mm256_store_si256(reinterpret_cast<__m256i *>(below + 4 * half), _mm256_add_epi64(own, bytes64(down, half)));
    }
    auto sample = [](const char *base, int64_t offset) { return *reinterpret_cast<const uint32_t *>(base + offset); };
#pragma GCC unroll 8
    for (int i = 0; i < 8; ++i) {
        const char *c = p + 4 * i, *a = above[i], *b = below[i];
        const int64_t nl = left[i], rr = right[i];
        sums[i] = sample(c, nl) + sample(c, rr) + sample(a, 0) + sample(b, 0) + sample(a, nl) + sample(a, rr) +
                  sample(b, nl) + sample(b, rr);
    }
}

// Eight pixels from v on.
__attribute__((target("avx2"))) inline __m256i at(const uint32_t *v)
{
    return _mm256_loadu_si256(reinterpret_cast<const __m256i *>(v));
}

// The ring sums of the eight pixels (x .. x + 7, y) when all eight have radius r and their
// rings lie inside the frame: each of the eight samples of the run is one load of eight
// pixels.
__attribute__((target("avx2"))) inline void ring_run8_even(const uint32_t *q, ptrdiff_t stride, int32_t r,
                                                           uint32_t *sums, int32_t x, int32_t y)
{
    const uint32_t *p = q + y * stride + x, *above = p - r * stride, *below = p + r * stride;
    const __m256i sides =
        _mm256_add_epi32(_mm256_add_epi32(at(p - r), at(p + r)), _mm256_add_epi32(at(above), at(below)));
    const __m256i corners = _mm256_add_epi32(_mm256_add_epi32(at(above - r), at(above + r)),
                                             _mm256_add_epi32(at(below - r), at(below + r)));
    _mm256_store_si256(reinterpret_cast<__m256i *>(sums), _mm256_add_epi32(sides, corners));
}

// One of the two above for the run at (x, y).
__attribute__((target("avx2"))) inline void ring_run8_any(const uint32_t *q, ptrdiff_t stride, const uint8_t *radius,
                                                          uint32_t *sums, int32_t x, int32_t y, int32_t w, int32_t h)
{
    uint64_t radii;
    std::memcpy(&radii, radius + static_cast<size_t>(y) * w + x, 8);
    const auto r = static_cast<int32_t>(radii & 0xFF);
    if (radii == (radii & 0xFF) * 0x0101010101010101ull && x >= r && x + 7 + r < w && y >= r && y + r < h)
        ring_run8_even(q, stride, r, sums, x, y);
    else
        ring_run8(q, stride, radius, sums, x, y, w, h);
}

// Eight sums into out, keeping out's alpha.
__attribute__((target("avx2"))) inline void put8(uint32_t *out, const uint32_t *sums)
{
    auto *o = reinterpret_cast<__m256i *>(out);
    const __m256i alpha = _mm256_set1_epi32(static_cast<int32_t>(0xFF000000u));
    _mm256_storeu_si256(o, _mm256_or_si256(_mm256_and_si256(_mm256_loadu_si256(o), alpha),
                                           _mm256_load_si256(reinterpret_cast<const __m256i *>(sums))));
}

// The pixels whose eighths are not all zero lie in columns x0 .. x1 of rows y0 .. y1 (none
// when x0 > x1).
struct lit_box {
    int32_t x0, y0, x1, y1;
};

// Clears B, G and R of dst's pixels begin .. end - 1, keeping their alpha: their rings reach
// no lit pixel, so their sums are 0.
inline void put_dark(uint32_t *out, int32_t begin, int32_t end)
{
    for (int32_t x = begin; x < end; ++x)
        out[x] &= 0xFF000000u;
}

// The luma blur's ring sums of whole pixels into dst, keeping dst's alpha. q holds each
// pixel's B, G and R shifted right by 3 (at most 31 each: eight of them add up bytewise in
// one word without carrying into the next byte) in rows stride pixels apart, radius each
// pixel's radius (at most reach) in rows of w. A ring lies within its radius of its pixel, so
// pixels further than reach from the lit box have sums of 0 and are not summed. Runs of
// eight pixels go out one run behind: the eight words of a run's sums are read back as one
// only once they have left the store queue, which a read straight after storing them waits
// for. The columns after the last whole eight take the ring one pixel at a time.
__attribute__((target("avx2"))) void pixel_ring_sums(const uint32_t *q, ptrdiff_t stride, const uint8_t *radius,
                                                     uint32_t *dst, int32_t w, int32_t h, lit_box lit, int32_t reach)
{
    const int32_t whole = w & ~7;
    // The runs that may reach a lit pixel, in multiples of eight, within the whole runs.
    const int32_t run_begin = std::clamp(lit.x0 - reach, 0, whole) & ~7;
    const int32_t run_end = std::clamp((lit.x1 + reach + 8) & ~7, run_begin, whole);
    alignas(32) uint32_t sums[2][8];
    for (int32_t y = 0; y < h; ++y) {
        const size_t row = static_cast<size_t>(y) * w;
        uint32_t *out = dst + row;
        if (lit.x0 > lit.x1 || y < lit.y0 - reach || y > lit.y1 + reach) {
            put_dark(out, 0, w);
            continue;
        }
        put_dark(out, 0, run_begin);
        for (int32_t x = run_begin; x < run_end; x += 8) {
            ring_run8_any(q, stride, radius, sums[x >> 3 & 1], x, y, w, h);
            if (x > run_begin)
                put8(out + x - 8, sums[(x >> 3 & 1) ^ 1]);
        }
        if (run_end > run_begin)
            put8(out + run_end - 8, sums[(run_end >> 3 & 1) ^ 1]);
        put_dark(out, run_end, whole);
        for (int32_t x = whole; x < w; ++x) {
            const ring g(x, y, radius[row + x], w, h, stride, 1);
            out[x] = (out[x] & 0xFF000000u) | g.sum(q + y * stride + x, [](uint32_t v) { return v; });
        }
    }
}

// Each pixel's B, G and R shifted right by 3, alpha cleared, into rows stride pixels apart;
// returns the box of the pixels where that is not 0.
__attribute__((target("avx2"))) lit_box pixel_eighths(const uint32_t *src, int32_t w, int32_t h, ptrdiff_t stride,
                                                      uint32_t *q)
{
    const __m256i low5 = _mm256_set1_epi32(0x001F1F1F);
    lit_box lit{w, h, -1, -1};
    for (int32_t y = 0; y < h; ++y, src += w, q += stride) {
        __m256i any = _mm256_setzero_si256();
        int32_t i = 0;
        for (; i + 8 <= w; i += 8) {
            const __m256i e = _mm256_and_si256(
                _mm256_srli_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(src + i)), 3), low5);
            _mm256_storeu_si256(reinterpret_cast<__m256i *>(q + i), e);
            any = _mm256_or_si256(any, e);
        }
        bool lit_row = !_mm256_testz_si256(any, any);
        for (; i < w; ++i) {
            q[i] = (src[i] >> 3) & 0x001F1F1Fu;
            lit_row = lit_row || q[i] != 0;
        }
        if (!lit_row)
            continue;
        int32_t first = 0, last = w - 1;
        while (q[first] == 0)
            ++first;
        while (q[last] == 0)
            --last;
        lit = {std::min(lit.x0, first), std::min(lit.y0, y), std::max(lit.x1, last), y};
    }
    return lit;
}

} // namespace

void luma_pixelate(uint32_t **frame_ref, uint32_t **work_ref, int mode, int level)
{
    const int32_t w = render_size.width;
    const int32_t h = render_size.height;
    int cell[768];
    luma_table(cell, mode, level & 0xFF, 1);
    const cell_floor down;
    const bool fast = w < cell_floor_limit && h < cell_floor_limit;
    const uint32_t *src = *frame_ref;
    uint32_t *dst = *work_ref;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            const int b = cell[luma_sum(src[static_cast<size_t>(y) * w + x])];
            const int32_t cx = fast ? down(x, b) : x - x % b, cy = fast ? down(y, b) : y - y % b;
            dst[static_cast<size_t>(y) * w + x] = src[static_cast<size_t>(cy) * w + cx];
        }
    kernel_exchange_frames(frame_ref, work_ref);
}

void luma_pixelate_rgb(uint32_t **frame_ref, uint32_t **work_ref, int mode, int level)
{
    const int32_t w = render_size.width;
    const int32_t h = render_size.height;
    int cell[256];
    byte_table(cell, mode, level & 0xFF, 1);
    const cell_floor down;
    const bool fast = w < cell_floor_limit && h < cell_floor_limit;
    const auto *src = reinterpret_cast<const uint8_t *>(*frame_ref);
    auto *dst = reinterpret_cast<uint8_t *>(*work_ref);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            const size_t at = 4 * (static_cast<size_t>(y) * w + x);
            for (int c = 0; c < 3; ++c) {
                const int b = cell[src[at + c]];
                const int32_t cx = fast ? down(x, b) : x - x % b, cy = fast ? down(y, b) : y - y % b;
                dst[at + c] = src[4 * (static_cast<size_t>(cy) * w + cx) + c];
            }
        }
    kernel_exchange_frames(frame_ref, work_ref);
}

void luma_blur(uint32_t **frame_ref, uint32_t **work_ref, int mode, int level)
{
    const int32_t w = render_size.width;
    const int32_t h = render_size.height;
    int radius[768];
    luma_table(radius, mode, level & 0xFF, 0);
    const uint32_t *src = *frame_ref;
    uint32_t *dst = *work_ref;
    const size_t n = static_cast<size_t>(w) * h;
    if (kernel_detail::ring_lanes_available()) {
        thread_local std::vector<uint32_t> q;
        thread_local std::vector<uint8_t> radii;
        // Rows of the eighths one cache line longer than the frame's, so that the many rows
        // that a run's rings reach do not crowd into a few cache sets, as rows a multiple of
        // 16 lines long (1280 pixels, say) would.
        const ptrdiff_t stride = w + 16;
        q.resize(static_cast<size_t>(stride) * h);
        radii.resize(n);
        const lit_box lit = pixel_eighths(src, w, h, stride, q.data());
        luma_radius_plane(src, n, mode, level & 0xFF, radius, radii.data());
        pixel_ring_sums(q.data(), stride, radii.data(), dst, w, h, lit, level & 0xFF);
        kernel_exchange_frames(frame_ref, work_ref);
        return;
    }
    // B, G and R of a sample shifted right by 3 are at most 31 each: eight of them add up
    // bytewise in one word without carrying into the next byte.
    constexpr uint32_t low5 = 0x001F1F1Fu;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            const size_t at = static_cast<size_t>(y) * w + x;
            const ring g(x, y, radius[luma_sum(src[at])], w, h, w, 1);
            const uint32_t sum = g.sum(src + at, [](uint32_t v) { return (v >> 3) & low5; });
            dst[at] = (dst[at] & 0xFF000000u) | sum;
        }
    kernel_exchange_frames(frame_ref, work_ref);
}

void luma_blur_rgb(uint32_t **frame_ref, uint32_t **work_ref, int mode, int level)
{
    const int32_t w = render_size.width;
    const int32_t h = render_size.height;
    int radius[256];
    byte_table(radius, mode, level & 0xFF, 0);
    if (kernel_detail::ring_lanes_available()) {
        // Each byte in planes of its own: values, then eighths and radii, then sums in place
        // of the radii. One plane of eighths serves the three bytes in turn (each is made
        // whole before its sums read it): a thread's first blur maps a third fewer pages.
        const size_t n = static_cast<size_t>(w) * h;
        thread_local ring_plane q, radii[3];
        q.resize(w, h);
        for (ring_plane &plane : radii)
            plane.resize(w, h);
        kernel_detail::split_bytes(*frame_ref, n, radii[0].data(), radii[1].data(), radii[2].data());
        for (int c = 0; c < 3; ++c) {
            byte_ring_planes(n, mode, level & 0xFF, q.data(), radii[c].data());
            kernel_detail::ring_sums({&q, &radii[c], radii[c].data(), w, h, 0, w, 0, h});
        }
        kernel_detail::merge_bytes(*work_ref, n, radii[0].data(), radii[1].data(), radii[2].data());
        kernel_exchange_frames(frame_ref, work_ref);
        return;
    }
    const auto *src = reinterpret_cast<const uint8_t *>(*frame_ref);
    auto *dst = reinterpret_cast<uint8_t *>(*work_ref);
    const ptrdiff_t row_bytes = 4 * static_cast<ptrdiff_t>(w);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            const size_t at = 4 * (static_cast<size_t>(y) * w + x);
            for (int c = 0; c < 3; ++c) {
                const ring g(x, y, radius[src[at + c]], w, h, row_bytes, 4);
                dst[at + c] = static_cast<uint8_t>(g.sum(src + at + c, [](uint8_t v) { return v >> 3; }));
            }
        }
    kernel_exchange_frames(frame_ref, work_ref);
}
