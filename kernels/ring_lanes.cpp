// Ring sums grouped by radius, and byte planes, in AVX2 registers.
#include "kernels/ring_lanes.h"

#include <algorithm>
#include <cstring>

namespace kernel_detail
{

bool ring_lanes_available()
{
    return __builtin_cpu_supports("avx2");
}

void ring_plane::resize(int32_t w, int32_t h)
{
    // The sums read up to 255 bytes (the largest radius) before a byte and 255 plus two
    // registers' width after it, also in the first and last rows.
    guard = 256 + 64;
    storage.resize(static_cast<size_t>(w) * h + 2 * guard);
}

namespace
{

__attribute__((target("avx2"))) inline __m256i load(const uint8_t *p)
{
    return _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p));
}

// The first count of 32 byte lanes, as a mask.
__attribute__((target("avx2"))) inline __m256i first_lanes(int32_t count)
{
    const __m256i lane_index = _mm256_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19,
                                                20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31);
    return _mm256_cmpgt_epi8(_mm256_set1_epi8(static_cast<char>(std::clamp(count, 0, 32))), lane_index);
}

// The smallest or the largest of 32 bytes.
template <bool Largest>
__attribute__((target("avx2"))) inline int32_t extreme(__m256i v)
{
    auto pick = [](__m128i a, __m128i b) {
        return Largest ? _mm_max_epu8(a, b) : _mm_min_epu8(a, b);
    };
    __m128i m = pick(_mm256_castsi256_si128(v), _mm256_extracti128_si256(v, 1));
    m = pick(m, _mm_srli_si128(m, 8));
    m = pick(m, _mm_srli_si128(m, 4));
    m = pick(m, _mm_srli_si128(m, 2));
    m = pick(m, _mm_srli_si128(m, 1));
    return _mm_cvtsi128_si32(m) & 0xFF;
}

__attribute__((target("avx2"))) inline int32_t smallest(__m256i v)
{
    return extreme<false>(v);
}

__attribute__((target("avx2"))) inline int32_t largest(__m256i v)
{
    return extreme<true>(v);
}

// Which lanes i (0..63) of the two registers of a chunk from byte x0 on (of a row of w) have
// side samples r to their left (x0 + i < r) or right (x0 + i + r >= w) outside the frame,
// given r in every lane, counted in saturating bytes.
struct side_lanes {
    __m256i from_one, from_33, down_from_64, down_from_32, x0v, cv;
    int32_t c;
    __attribute__((target("avx2"))) side_lanes(int32_t x0, int32_t w)
    {
        // Left: i + 1 <= r - x0. Right: 64 - i <= r - c + 1 with c = w - x0 - 63.
        from_one = _mm256_setr_epi8(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23,
                                    24, 25, 26, 27, 28, 29, 30, 31, 32);
        from_33 = _mm256_add_epi8(from_one, _mm256_set1_epi8(32));
        down_from_64 = _mm256_sub_epi8(_mm256_set1_epi8(65), from_one);
        down_from_32 = _mm256_sub_epi8(down_from_64, _mm256_set1_epi8(32));
        x0v = _mm256_set1_epi8(static_cast<char>(std::min(x0, 255)));
        c = w - x0 - 63;
        cv = _mm256_set1_epi8(static_cast<char>(std::clamp(c >= 1 ? c - 1 : 1 - c, 0, 255)));
    }
    __attribute__((target("avx2"))) void of(__m256i rv, __m256i *left, __m256i *right) const
    {
        const __m256i l = _mm256_subs_epu8(rv, x0v);
        const __m256i r = c >= 1 ? _mm256_subs_epu8(rv, cv) : _mm256_adds_epu8(rv, cv);
        left[0] = _mm256_cmpeq_epi8(_mm256_min_epu8(from_one, l), from_one);
        left[1] = _mm256_cmpeq_epi8(_mm256_min_epu8(from_33, l), from_33);
        right[0] = _mm256_cmpeq_epi8(_mm256_min_epu8(down_from_64, r), down_from_64);
        right[1] = _mm256_cmpeq_epi8(_mm256_min_epu8(down_from_32, r), down_from_32);
    }
};

// The ring sums of radius r of the 32 bytes at x, the rows above and below at up and down
// bytes from it: the sums down three columns (above, at and below), the lane's own and those
// r to its left and right, where the lanes that fall back take their own column's sum in
// place of a side's.
__attribute__((target("avx2"))) inline __m256i column_sums(const uint8_t *x, ptrdiff_t up, ptrdiff_t down, ptrdiff_t r,
                                                           __m256i own_for_left, __m256i own_for_right)
{
    const __m256i above_below = _mm256_add_epi8(load(x + up), load(x + down));
    const __m256i own = _mm256_add_epi8(above_below, load(x));
    const __m256i to_left = _mm256_add_epi8(_mm256_add_epi8(load(x + up - r), load(x - r)), load(x + down - r));
    const __m256i to_right = _mm256_add_epi8(_mm256_add_epi8(load(x + up + r), load(x + r)), load(x + down + r));
    return _mm256_add_epi8(_mm256_add_epi8(_mm256_blendv_epi8(to_left, own, own_for_left), above_below),
                           _mm256_blendv_epi8(to_right, own, own_for_right));
}

// For one plane, from at (byte x0 of row y), every radius from low to high: each lane whose
// radius it is takes its sum. Sample rows that would leave the frame fall back to row
// y, and side samples to the lane's own column. The passes do not wait on one another.
__attribute__((target("avx2"))) inline void plane_sums(const uint8_t *at, ptrdiff_t stride, int32_t w, int32_t h,
                                                       int32_t x0, int32_t y, const __m256i *radii, int32_t low,
                                                       int32_t high, __m256i *sums)
{
    const side_lanes sides(x0, w);
    const __m256i one = _mm256_set1_epi8(1);
    __m256i s0 = sums[0], s1 = sums[1];
    __m256i rv = _mm256_set1_epi8(static_cast<char>(low));
    for (ptrdiff_t r = low; r <= high; ++r, rv = _mm256_add_epi8(rv, one)) {
        const ptrdiff_t up = r <= y ? -r * stride : 0, down = y + r < h ? r * stride : 0;
        __m256i left[2], right[2];
        sides.of(rv, left, right);
        s0 = _mm256_blendv_epi8(s0, column_sums(at, up, down, r, left[0], right[0]), _mm256_cmpeq_epi8(radii[0], rv));
        s1 = _mm256_blendv_epi8(s1, column_sums(at + 32, up, down, r, left[1], right[1]),
                                _mm256_cmpeq_epi8(radii[1], rv));
    }
    sums[0] = s0;
    sums[1] = s1;
}

// The same where every side sample lies in the frame (columns x0 - high .. x0 + 63 + high)
// and the rows above and below are rows y -+ r, or, with Up or Down false, row y itself for
// all the radii: the eight sample rows move by a row or a byte from one radius to the next.
template <bool Up, bool Down>
__attribute__((target("avx2"))) inline void inner_plane_sums(const uint8_t *at, ptrdiff_t stride, const __m256i *radii,
                                                             int32_t low, int32_t high, __m256i *sums)
{
    __m256i s0 = sums[0], s1 = sums[1];
    __m256i rv = _mm256_set1_epi8(static_cast<char>(low));
    const __m256i one = _mm256_set1_epi8(1);
    const ptrdiff_t up_step = Up ? stride : 0, down_step = Down ? stride : 0;
    const uint8_t *u = at - low * up_step, *d = at + low * down_step;
    for (ptrdiff_t r = low, n = -low; r <= high; ++r, --n, u -= up_step, d += down_step) {
        const __m256i sum0 = _mm256_add_epi8(
            _mm256_add_epi8(_mm256_add_epi8(load(at + n), load(at + r)), _mm256_add_epi8(load(u), load(d))),
            _mm256_add_epi8(_mm256_add_epi8(load(u + n), load(u + r)), _mm256_add_epi8(load(d + n), load(d + r))));
        const __m256i sum1 = _mm256_add_epi8(_mm256_add_epi8(_mm256_add_epi8(load(at + 32 + n), load(at + 32 + r)),
                                                             _mm256_add_epi8(load(u + 32), load(d + 32))),
                                             _mm256_add_epi8(_mm256_add_epi8(load(u + 32 + n), load(u + 32 + r)),
                                                             _mm256_add_epi8(load(d + 32 + n), load(d + 32 + r))));
        s0 = _mm256_blendv_epi8(s0, sum0, _mm256_cmpeq_epi8(radii[0], rv));
        s1 = _mm256_blendv_epi8(s1, sum1, _mm256_cmpeq_epi8(radii[1], rv));
        rv = _mm256_add_epi8(rv, one);
    }
    sums[0] = s0;
    sums[1] = s1;
}

// Radii low .. high in stretches of the same vertical fallbacks: rows y - r exist up to
// r = y, rows y + r up to r = h - 1 - y.
__attribute__((target("avx2"))) inline void inner_sums(const uint8_t *at, ptrdiff_t stride, int32_t h, int32_t y,
                                                       const __m256i *radii, int32_t low, int32_t high, __m256i *sums)
{
    const int32_t up_last = y, down_last = h - 1 - y;
    while (low <= high) {
        const bool up = low <= up_last, down = low <= down_last;
        int32_t end = high;
        if (up)
            end = std::min(end, up_last);
        if (down)
            end = std::min(end, down_last);
        if (up && down)
            inner_plane_sums<true, true>(at, stride, radii, low, end, sums);
        else if (up)
            inner_plane_sums<true, false>(at, stride, radii, low, end, sums);
        else if (down)
            inner_plane_sums<false, true>(at, stride, radii, low, end, sums);
        else
            inner_plane_sums<false, false>(at, stride, radii, low, end, sums);
        low = end + 1;
    }
}

// Sixty-four bytes of a row of the plane, with the radii of the bytes and their sums so far.
struct ring_chunk {
    const uint8_t *row;  // row y of the plane
    ptrdiff_t stride;    // bytes per row
    int32_t w, h, x0, y; // the plane's size, the chunk's first byte and its row
    __m256i radii[2];
    __m256i sums[2];
};

__attribute__((target("avx2"))) inline void sums_for(ring_chunk &c, int32_t low, int32_t high)
{
    const uint8_t *at = c.row + c.x0;
    if (!(c.x0 >= high && c.x0 + 64 + high <= c.w))
        plane_sums(at, c.stride, c.w, c.h, c.x0, c.y, c.radii, low, high, c.sums);
    else
        inner_sums(at, c.stride, c.h, c.y, c.radii, low, high, c.sums);
}

// The 64 lane bits of the bytes of two registers.
__attribute__((target("avx2"))) inline uint64_t bits(const __m256i *m)
{
    return static_cast<uint32_t>(_mm256_movemask_epi8(m[0])) |
           static_cast<uint64_t>(static_cast<uint32_t>(_mm256_movemask_epi8(m[1]))) << 32;
}

// The sums of the first count bytes of a chunk. Its radii are taken in windows from the
// smallest left on, each window the radii up to 31 above it: a window that holds many of its
// radii is swept whole, a sparse one radius by radius.
__attribute__((target("avx2"))) void chunk_sums(ring_chunk &c, const uint8_t *radius_row, int32_t count)
{
    const __m256i ones = _mm256_set1_epi8(-1);
    __m256i left[2] = {first_lanes(count), first_lanes(count - 32)};
    while (bits(left) != 0) {
        const int32_t low = smallest(_mm256_min_epu8(_mm256_or_si256(c.radii[0], _mm256_andnot_si256(left[0], ones)),
                                                     _mm256_or_si256(c.radii[1], _mm256_andnot_si256(left[1], ones))));
        const __m256i limit = _mm256_set1_epi8(static_cast<char>(std::min(low + 31, 255)));
        __m256i window[2];
        for (int half = 0; half < 2; ++half)
            window[half] =
                _mm256_and_si256(left[half], _mm256_cmpeq_epi8(_mm256_min_epu8(c.radii[half], limit), c.radii[half]));
        const int32_t high =
            largest(_mm256_max_epu8(_mm256_and_si256(c.radii[0], window[0]), _mm256_and_si256(c.radii[1], window[1])));
        uint64_t window_bits = bits(window);
        if (high - low < 2 * __builtin_popcountll(window_bits) + 8) {
            sums_for(c, low, high);
        } else {
            while (window_bits != 0) {
                const int32_t r = radius_row[__builtin_ctzll(window_bits)];
                sums_for(c, r, r);
                const __m256i rv = _mm256_set1_epi8(static_cast<char>(r));
                const __m256i mine[2] = {_mm256_cmpeq_epi8(c.radii[0], rv), _mm256_cmpeq_epi8(c.radii[1], rv)};
                window_bits &= ~bits(mine);
            }
        }
        for (int half = 0; half < 2; ++half)
            left[half] = _mm256_andnot_si256(window[half], left[half]);
    }
}

} // namespace

__attribute__((target("avx2"))) void ring_sums(const ring_job &job)
{
    ring_chunk c;
    c.stride = job.w;
    c.w = job.w;
    c.h = job.h;
    for (int32_t y = job.y_begin; y < job.y_end; ++y) {
        const ptrdiff_t row_at = static_cast<ptrdiff_t>(y) * job.w;
        c.y = y;
        c.row = job.q->data() + row_at;
        const uint8_t *r_row = job.radius->data() + row_at;
        for (int32_t x0 = job.x_begin; x0 < job.x_end; x0 += 64) {
            c.x0 = x0;
            c.radii[0] = load(r_row + x0);
            c.radii[1] = load(r_row + x0 + 32);
            c.sums[0] = c.sums[1] = _mm256_setzero_si256();
            const int32_t count = std::min(64, job.x_end - x0);
            chunk_sums(c, r_row + x0, count);
            uint8_t *to = job.out + row_at + x0;
            if (count == 64) {
                _mm256_storeu_si256(reinterpret_cast<__m256i *>(to), c.sums[0]);
                _mm256_storeu_si256(reinterpret_cast<__m256i *>(to + 32), c.sums[1]);
            } else { // the last bytes of a row: nothing past them is touched
                alignas(32) uint8_t last[64];
                _mm256_store_si256(reinterpret_cast<__m256i *>(last), c.sums[0]);
                _mm256_store_si256(reinterpret_cast<__m256i *>(last + 32), c.sums[1]);
                std::memcpy(to, last, static_cast<size_t>(count));
            }
        }
    }
}

namespace
{

// Thirty-two pixels as their B, G and R bytes.
struct bgr32 {
    __m256i b, g, r;
};

__attribute__((target("avx2"))) inline bgr32 split32(const uint32_t *pixels)
{
    // Per pixel group of eight: bytes gathered into B0..7 G0..7 R0..7 A0..7.
    const __m256i by_byte = _mm256_setr_epi8(0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15, 0, 4, 8, 12, 1, 5, 9,
                                             13, 2, 6, 10, 14, 3, 7, 11, 15);
    const __m256i order = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
    __m256i v[4];
    for (int i = 0; i < 4; ++i)
        v[i] = _mm256_permutevar8x32_epi32(
            _mm256_shuffle_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(pixels + 8 * i)), by_byte), order);
    // [B G R A] of groups 0, 1 and 2, 3 paired by 64-bit halves: [B0 B1 R0 R1], [G0 G1 A0 A1].
    const __m256i br01 = _mm256_unpacklo_epi64(v[0], v[1]), ga01 = _mm256_unpackhi_epi64(v[0], v[1]);
    const __m256i br23 = _mm256_unpacklo_epi64(v[2], v[3]), ga23 = _mm256_unpackhi_epi64(v[2], v[3]);
    return {_mm256_permute2x128_si256(br01, br23, 0x20), _mm256_permute2x128_si256(ga01, ga23, 0x20),
            _mm256_permute2x128_si256(br01, br23, 0x31)};
}

__attribute__((target("avx2"))) inline void merge32(uint32_t *pixels, __m256i b, __m256i g, __m256i r)
{
    const __m256i zero = _mm256_setzero_si256(), alpha = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
    const __m256i bg_lo = _mm256_unpacklo_epi8(b, g), bg_hi = _mm256_unpackhi_epi8(b, g);
    const __m256i r_lo = _mm256_unpacklo_epi8(r, zero), r_hi = _mm256_unpackhi_epi8(r, zero);
    // Pixels 0-3 | 16-19, 4-7 | 20-23, 8-11 | 24-27, 12-15 | 28-31.
    const __m256i p0 = _mm256_unpacklo_epi16(bg_lo, r_lo), p1 = _mm256_unpackhi_epi16(bg_lo, r_lo);
    const __m256i p2 = _mm256_unpacklo_epi16(bg_hi, r_hi), p3 = _mm256_unpackhi_epi16(bg_hi, r_hi);
    const __m256i in_order[4] = {_mm256_permute2x128_si256(p0, p1, 0x20), _mm256_permute2x128_si256(p2, p3, 0x20),
                                 _mm256_permute2x128_si256(p0, p1, 0x31), _mm256_permute2x128_si256(p2, p3, 0x31)};
    for (int i = 0; i < 4; ++i) {
        auto *to = reinterpret_cast<__m256i *>(pixels + 8 * i);
        _mm256_storeu_si256(to, _mm256_or_si256(_mm256_and_si256(_mm256_loadu_si256(to), alpha), in_order[i]));
    }
}

} // namespace

__attribute__((target("avx2"))) void split_bytes(const uint32_t *pixels, size_t n, uint8_t *b, uint8_t *g, uint8_t *r)
{
    size_t i = 0;
    for (; i + 32 <= n; i += 32) {
        const bgr32 v = split32(pixels + i);
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(b + i), v.b);
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(g + i), v.g);
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(r + i), v.r);
    }
    for (; i < n; ++i) {
        b[i] = static_cast<uint8_t>(pixels[i]);
        g[i] = static_cast<uint8_t>(pixels[i] >> 8);
        r[i] = static_cast<uint8_t>(pixels[i] >> 16);
    }
}

__attribute__((target("avx2"))) void merge_bytes(uint32_t *pixels, size_t n, const uint8_t *b, const uint8_t *g,
                                                 const uint8_t *r)
{
    size_t i = 0;
    for (; i + 32 <= n; i += 32)
        merge32(pixels + i, _mm256_loadu_si256(reinterpret_cast<const __m256i *>(b + i)),
                _mm256_loadu_si256(reinterpret_cast<const __m256i *>(g + i)),
                _mm256_loadu_si256(reinterpret_cast<const __m256i *>(r + i)));
    for (; i < n; ++i)
        pixels[i] =
            (pixels[i] & 0xFF000000u) | b[i] | static_cast<uint32_t>(g[i]) << 8 | static_cast<uint32_t>(r[i]) << 16;
}

} // namespace kernel_detail
