// Line walks, the antialiased pixel pair and the segment clipper.
#include "gfx/line.h"
#include "gfx/line_blend_avx2.h"
#include "gfx/line_dispatch.h"
#include "gfx/line_repeated.h"
#include "gfx/line_rows_lanes.h"
#include "gfx/line_seen_columns.h"
#include "gfx/line_seen_rows.h"
#include "gfx/line_turned.h"
#include "gfx/line_weak.h"

#include "gfx/picture.h"
#include "gfx/tables.h"

#include <immintrin.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

namespace {

int region_code(int32_t x, int32_t y, int32_t w, int32_t h)
{
    int code = 0;
    if (x < 0)
        code += 8;
    if (x >= w)
        code += 4;
    if (y < 0)
        code += 1;
    if (y >= h)
        code += 2;
    return code;
}

// other + distance / delta_set * delta_other in single precision, truncated toward zero and
// held to 0..last. Clamping before the conversion keeps huge or non-finite values defined.
int32_t edge_cut(int64_t distance, float delta_set, float delta_other, int32_t other, int32_t last)
{
    float t = static_cast<float>(distance) / delta_set * delta_other + static_cast<float>(other);
    if (!(t >= 0.0f))
        return 0;
    if (t > static_cast<float>(last))
        return last;
    int32_t v = static_cast<int32_t>(t);
    return v > last ? last : v;
}

// Moves a point onto the frame, once for each bit of its code in the order right, left,
// top, bottom, each move starting from where the previous one left the point.
void move_point(int code, int32_t &x, int32_t &y, float dx, float dy, int32_t w, int32_t h)
{
    if (code & 4) {
        y = edge_cut(int64_t{w} - 1 - x, dx, dy, y, h - 1);
        x = w - 1;
    }
    if (code & 8) {
        y = edge_cut(-int64_t{x}, dx, dy, y, h - 1);
        x = 0;
    }
    if (code & 1) {
        x = edge_cut(-int64_t{y}, dy, dx, x, w - 1);
        y = 0;
    }
    if (code & 2) {
        x = edge_cut(int64_t{h} - 1 - y, dy, dx, x, w - 1);
        y = h - 1;
    }
}

// The walk along the major axis: position p (0..d) lies at major0 + p with the minor
// coordinate (m0 + p * step) >> 16.
struct line_walk {
    bool x_major;
    int32_t major0;
    int32_t d;
    int64_t m0;
    int64_t step;
};

line_walk walk_of(int32_t x0, int32_t y0, int32_t x1, int32_t y1)
{
    int32_t dx = x1 - x0;
    int32_t dy = y1 - y0;
    line_walk wk{};
    wk.x_major = std::abs(dx) > std::abs(dy);
    int32_t a0 = wk.x_major ? x0 : y0, a1 = wk.x_major ? x1 : y1; // major coordinates
    int32_t b0 = wk.x_major ? y0 : x0, b1 = wk.x_major ? y1 : x1; // minor coordinates
    if (a0 > a1) {
        std::swap(a0, a1);
        std::swap(b0, b1);
    }
    wk.major0 = a0;
    wk.d = a1 - a0;
    wk.m0 = int64_t{b0} * 65536;
    // The 32-bit division gives the same quotient wherever the difference fits, and takes a
    // fraction of the time of the 64-bit one on the short lines that curves are made of.
    const int64_t minor_delta = int64_t{b1} - b0;
    if (wk.d == 0)
        wk.step = 0;
    else if (minor_delta > -32768 && minor_delta < 32768)
        wk.step = static_cast<int32_t>(minor_delta) * 65536 / wk.d;
    else
        wk.step = (int64_t{b1} * 65536 - wk.m0) / wk.d;
    return wk;
}

struct position {
    int32_t x, y;    // the pixel on the minor coordinate
    uint32_t f;      // fraction of the minor coordinate, 0..0xFFFF
};

position position_at(const line_walk &wk, int32_t p)
{
    int64_t m = wk.m0 + p * wk.step;
    int32_t minor = static_cast<int32_t>(m >> 16);
    int32_t major = wk.major0 + p;
    position pos{};
    pos.x = wk.x_major ? major : minor;
    pos.y = wk.x_major ? minor : major;
    pos.f = static_cast<uint32_t>(m & 0xFFFF);
    return pos;
}

uint32_t packed(const uint8_t *rgb)
{
    return (uint32_t{rgb[0]} << 16) | (uint32_t{rgb[1]} << 8) | rgb[2];
}

// Blends B, G, R of px with the colour (cb, cg, cr) at colour weight cw and keep weight q
// (both out of 0x10000); byte 3 stays.
inline uint32_t blend_weighted(uint32_t px, uint32_t cb, uint32_t cg, uint32_t cr, uint32_t cw, uint32_t q)
{
    uint32_t b = ((cb * cw) >> 16) + (((px & 0xFF) * q) >> 16);
    uint32_t g = ((cg * cw) >> 16) + ((((px >> 8) & 0xFF) * q) >> 16);
    uint32_t r = ((cr * cw) >> 16) + ((((px >> 16) & 0xFF) * q) >> 16);
    return (px & 0xFF000000u) | (r << 16) | (g << 8) | b;
}

// True when the blend table row maps every value to itself.
bool table_row_is_identity(const uint8_t *row)
{
    for (int v = 0; v < 256; ++v)
        if (row[v] != v)
            return false;
    return true;
}

// Clips copies of the end points; false when nothing is left.
bool clipped(int32_t &x0, int32_t &y0, int32_t &x1, int32_t &y1)
{
    return line_clip(&x0, &y0, &x1, &y1) == 0;
}

// True when both ends already lie where line_clip and limit_for_pairs leave every point
// as it is: columns 0..W-2 and rows 0..H-2.
bool inside_for_pairs(int32_t x0, int32_t y0, int32_t x1, int32_t y1)
{
    const int32_t last_x = render_size.width - 2, last_y = render_size.height - 2;
    return x0 >= 0 && x1 >= 0 && y0 >= 0 && y1 >= 0 && x0 <= last_x && x1 <= last_x && y0 <= last_y && y1 <= last_y;
}

// The antialiased lines keep both pixels of a pair inside: no coordinate beyond W-2 or H-2.
bool limit_for_pairs(int32_t &x0, int32_t &y0, int32_t &x1, int32_t &y1)
{
    int32_t w = render_size.width, h = render_size.height;
    if (w < 2 || h < 2)
        return false;
    auto lim = [](int32_t &v, int32_t m) {
        if (v > m)
            v = m;
    };
    lim(x0, w - 2);
    lim(x1, w - 2);
    lim(y0, h - 2);
    lim(y1, h - 2);
    return true;
}

// The colour weights of one pixel pair, four 16-bit lanes per pixel (B, G, R, A): the first
// pixel's in the low half, the second's in the high half.
struct pair_weights {
    __m128i colour; // 0xFFFF - keep
    __m128i keep;
};

inline pair_weights weights_of(uint32_t keep_first, uint32_t keep_second)
{
    const __m128i keep = _mm_unpacklo_epi64(_mm_set1_epi16(static_cast<int16_t>(keep_first)),
                                            _mm_set1_epi16(static_cast<int16_t>(keep_second)));
    return {_mm_xor_si128(keep, _mm_set1_epi16(-1)), keep};
}

// The keep weights of the pair's first and second pixel at a position with minor fraction f,
// for a = 255 - alpha.
inline uint32_t keep_first(uint32_t f, uint32_t a)
{
    return f + ((a * (0xFFFFu - f)) >> 8);
}

inline uint32_t keep_second(uint32_t f, uint32_t a)
{
    return (0xFFFFu - f) + ((a * f) >> 8);
}

inline pair_weights weights_at(uint32_t f, uint32_t a)
{
    return weights_of(keep_first(f, a), keep_second(f, a));
}

// blend_weighted on both pixels of a pair at once (pair: the two pixels in the low 64 bits),
// colour16 holding B, G, R, 0 of the colour for each: the 16-bit high products are the
// products shifted right by 16, and byte 3 is taken back from the pixels.
inline __m128i blend_pair(__m128i pair, __m128i colour16, const pair_weights &wt)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i px16 = _mm_unpacklo_epi8(pair, zero);
    const __m128i mixed = _mm_add_epi16(_mm_mulhi_epu16(colour16, wt.colour), _mm_mulhi_epu16(px16, wt.keep));
    const __m128i rgb_bytes = _mm_set1_epi32(0x00FFFFFF);
    return _mm_or_si128(_mm_and_si128(_mm_packus_epi16(mixed, zero), rgb_bytes), _mm_andnot_si128(rgb_bytes, pair));
}

// blend_pair taken blends times over (the pair in the low 64 bits, as blend_pair leaves it).
[[gnu::always_inline]] inline __m128i blend_pair_times(__m128i pair, __m128i colour16, const pair_weights &wt,
                                                       int32_t blends)
{
    for (int32_t k = 0; k < blends; ++k)
        pair = blend_pair(pair, colour16, wt);
    return pair;
}

// Blends the pixel at px and the one next to it (next pixels further) with the colour at the
// pair's weights, blends times over; each is written back only where first_in, second_in say
// (a pair with a pixel outside the band of rows being drawn).
[[gnu::always_inline]] inline void blend_pair_at(uint32_t *px, int64_t next, __m128i colour16, const pair_weights &wt,
                                                int32_t blends = 1, bool first_in = true, bool second_in = true)
{
    const __m128i pair = _mm_unpacklo_epi32(_mm_cvtsi32_si128(static_cast<int32_t>(px[0])),
                                            _mm_cvtsi32_si128(static_cast<int32_t>(px[next])));
    const __m128i out = blend_pair_times(pair, colour16, wt, blends);
    if (first_in)
        px[0] = static_cast<uint32_t>(_mm_cvtsi128_si32(out));
    if (second_in)
        px[next] = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(out, 4)));
}

// B, G, R, 0 of the colour for each pixel of a pair, in 16-bit lanes.
inline __m128i colour_lanes(const uint8_t *rgb)
{
    return _mm_set_epi16(0, rgb[0], rgb[1], rgb[2], 0, rgb[0], rgb[1], rgb[2]);
}

// ---- Eight positions at a time (AVX2) ---------------------------------------------------------

// line_blend_avx2 taken blends times over: the bytes that as many blends of the pixels, each
// stored and loaded again, leave (the blend reads nothing but the pixel it changes).
template <int blends>
__attribute__((target("avx2"))) inline __m256i blend_eight_times(__m256i px, __m256i keeps, __m256i colour16)
{
    for (int k = 0; k < blends; ++k)
        px = line_blend_avx2(px, keeps, colour16);
    return px;
}

// Draws positions first.. of a walk eight at a time in AVX2 lanes while eight are left before
// last, with the bytes of aa_positions, each pixel taking its blend blends times in a row (the
// walk drawn that many times over): every pair must lie in the frame (and in the rows being
// drawn), and the frame's pixel indices and the walk's minor coordinates must fit 32 bits
// (lanes_fit). One walk never takes a pixel twice, so the eight pairs lie apart. Returns the
// first position not drawn.
template <int blends>
__attribute__((target("avx2"))) int32_t aa_eights_avx2(uint32_t *dst, const line_walk &wk, int32_t first, int32_t last,
                                                        const uint8_t *rgb, uint32_t a)
{
    const int32_t w = render_size.width;
    const __m256i colour16 = _mm256_setr_epi16(rgb[2], rgb[1], rgb[0], 0, rgb[2], rgb[1], rgb[0], 0, rgb[2], rgb[1],
                                               rgb[0], 0, rgb[2], rgb[1], rgb[0], 0);
    const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const __m256i step = _mm256_set1_epi32(static_cast<int32_t>(wk.step));
    const __m256i width = _mm256_set1_epi32(w), frac = _mm256_set1_epi32(0xFFFF), av = _mm256_set1_epi32(static_cast<int32_t>(a));
    // The pixels are loaded one by one: eight loads cost less than a gather on the processors
    // measured, and the lines that cross the frame spend most of their time here.
    auto pixel = [dst](int32_t i) { return static_cast<int32_t>(dst[i]); };
    auto pair = [dst](int32_t i) {
        long long v;
        std::memcpy(&v, dst + i, 8);
        return v;
    };
    int32_t p = first;
    for (; p + 7 <= last; p += 8) {
        const __m256i pv = _mm256_add_epi32(_mm256_set1_epi32(p), lane);
        const __m256i m = _mm256_add_epi32(_mm256_set1_epi32(static_cast<int32_t>(wk.m0)), _mm256_mullo_epi32(pv, step));
        const __m256i minor = _mm256_srai_epi32(m, 16), major = _mm256_add_epi32(_mm256_set1_epi32(wk.major0), pv);
        const __m256i f = _mm256_and_si256(m, frac), g = _mm256_sub_epi32(frac, f);
        const __m256i k1 = _mm256_add_epi32(f, _mm256_srli_epi32(_mm256_mullo_epi32(av, g), 8));
        const __m256i k2 = _mm256_add_epi32(g, _mm256_srli_epi32(_mm256_mullo_epi32(av, f), 8));
        alignas(32) int32_t at[8];
        if (wk.x_major && (wk.m0 + p * wk.step) >> 16 == (wk.m0 + (p + 7) * wk.step) >> 16) {
            // The eight positions lie on one row (the minor coordinate is monotone): their
            // upper pixels follow one another, and so do the ones below.
            uint32_t *upper = dst + ((wk.m0 + p * wk.step) >> 16) * w + wk.major0 + p;
            auto *row = reinterpret_cast<__m256i *>(upper), *below = reinterpret_cast<__m256i *>(upper + w);
            _mm256_storeu_si256(row, blend_eight_times<blends>(_mm256_loadu_si256(row), k1, colour16));
            _mm256_storeu_si256(below, blend_eight_times<blends>(_mm256_loadu_si256(below), k2, colour16));
        } else if (wk.x_major) {
            // The pair is a pixel and the one below it.
            const __m256i index = _mm256_add_epi32(_mm256_mullo_epi32(minor, width), major);
            _mm256_store_si256(reinterpret_cast<__m256i *>(at), index);
            const __m256i upper = _mm256_setr_epi32(pixel(at[0]), pixel(at[1]), pixel(at[2]), pixel(at[3]),
                                                    pixel(at[4]), pixel(at[5]), pixel(at[6]), pixel(at[7]));
            const __m256i lower = _mm256_setr_epi32(pixel(at[0] + w), pixel(at[1] + w), pixel(at[2] + w),
                                                    pixel(at[3] + w), pixel(at[4] + w), pixel(at[5] + w),
                                                    pixel(at[6] + w), pixel(at[7] + w));
            alignas(32) uint32_t out_upper[8], out_lower[8];
            _mm256_store_si256(reinterpret_cast<__m256i *>(out_upper), blend_eight_times<blends>(upper, k1, colour16));
            _mm256_store_si256(reinterpret_cast<__m256i *>(out_lower), blend_eight_times<blends>(lower, k2, colour16));
            for (int i = 0; i < 8; ++i) {
                dst[at[i]] = out_upper[i];
                dst[at[i] + w] = out_lower[i];
            }
        } else {
            // The pair is a pixel and the one right of it: two pixels at one index.
            const __m256i index = _mm256_add_epi32(_mm256_mullo_epi32(major, width), minor);
            _mm256_store_si256(reinterpret_cast<__m256i *>(at), index);
            for (int half = 0; half < 2; ++half) {
                const int32_t *q = at + 4 * half;
                const __m256i pairs = _mm256_set_epi64x(pair(q[3]), pair(q[2]), pair(q[1]), pair(q[0]));
                // Keep weights in the pixels' order: k1, k2 of each of the four positions.
                const __m128i k1h = half ? _mm256_extracti128_si256(k1, 1) : _mm256_castsi256_si128(k1);
                const __m128i k2h = half ? _mm256_extracti128_si256(k2, 1) : _mm256_castsi256_si128(k2);
                const __m256i keeps = _mm256_set_m128i(_mm_unpackhi_epi32(k1h, k2h), _mm_unpacklo_epi32(k1h, k2h));
                alignas(32) uint64_t out[4];
                _mm256_store_si256(reinterpret_cast<__m256i *>(out), blend_eight_times<blends>(pairs, keeps, colour16));
                for (int i = 0; i < 4; ++i)
                    std::memcpy(dst + at[4 * half + i], &out[i], 8);
            }
        }
    }
    return p;
}

// Blends count pairs (a pixel and the one right of it) that lie stride pixels apart from px on,
// every pair with the keep weights k1 and k2, four pairs at a time while four are left.
// Returns the number of pairs drawn.
__attribute__((target("avx2"))) int32_t aa_fours_avx2(uint32_t *px, int64_t stride, int32_t count, const uint8_t *rgb,
                                                       uint32_t k1, uint32_t k2)
{
    const __m256i colour16 = _mm256_setr_epi16(rgb[2], rgb[1], rgb[0], 0, rgb[2], rgb[1], rgb[0], 0, rgb[2], rgb[1],
                                               rgb[0], 0, rgb[2], rgb[1], rgb[0], 0);
    const auto first = static_cast<int32_t>(k1), second = static_cast<int32_t>(k2);
    const __m256i keeps = _mm256_setr_epi32(first, second, first, second, first, second, first, second);
    auto load = [](const uint32_t *at) { return _mm_loadl_epi64(reinterpret_cast<const __m128i *>(at)); };
    auto store = [](uint32_t *at, __m128i v) { _mm_storel_epi64(reinterpret_cast<__m128i *>(at), v); };
    int32_t i = 0;
    for (; i + 4 <= count; i += 4, px += 4 * stride) {
        const __m128i low = _mm_unpacklo_epi64(load(px), load(px + stride));
        const __m128i high = _mm_unpacklo_epi64(load(px + 2 * stride), load(px + 3 * stride));
        const __m256i out = line_blend_avx2(_mm256_set_m128i(high, low), keeps, colour16);
        const __m128i out_low = _mm256_castsi256_si128(out), out_high = _mm256_extracti128_si256(out, 1);
        store(px, out_low);
        store(px + stride, _mm_unpackhi_epi64(out_low, out_low));
        store(px + 2 * stride, out_high);
        store(px + 3 * stride, _mm_unpackhi_epi64(out_high, out_high));
    }
    return i;
}

// True when the walk's positions first..last may go to the lanes (positions_in_lanes): enough
// of them, and their pixel indices and minor coordinates within 32 bits.
bool lanes_fit(const line_walk &wk, int32_t first, int32_t last)
{
    if (last - first + 1 < fewest_lanes_positions)
        return false;
    const int64_t frame = int64_t{render_size.width} * render_size.height;
    const int64_t m_first = wk.m0 + first * wk.step, m_last = wk.m0 + last * wk.step;
    return frame < (int64_t{1} << 31) && std::min(m_first, m_last) >= 0 && std::max(m_first, m_last) < (int64_t{1} << 31);
}

// Draws positions first..last of a walk (lanes_fit) with body, as walk_body_for chooses it,
// each pixel taking its blend blends times in a row (1 or 2); returns the first position not
// drawn, which the plain walk then takes.
int32_t positions_with(walk_body body, uint32_t *dst, const line_walk &wk, int32_t first, int32_t last,
                       const uint8_t *rgb, uint32_t a, int32_t blends)
{
    const int32_t w = render_size.width;
    switch (body) {
    case walk_body::rows_avx512:
        return row_positions_avx512(dst, w, wk.major0, wk.m0, wk.step, first, last, colour_lanes(rgb), a, blends);
    case walk_body::slanted_avx512:
        return slanted_positions_avx512(dst, w, wk.major0, wk.m0, wk.step, first, last, colour_lanes(rgb), a, blends);
    case walk_body::steep_avx512:
        return steep_positions_avx512(dst, w, wk.major0, wk.m0, wk.step, first, last, colour_lanes(rgb), a, blends);
    case walk_body::upright_avx512:
        return upright_positions_avx512(dst, w, wk.major0, wk.m0, wk.step, first, last, colour_lanes(rgb), a, blends);
    case walk_body::eights_avx2:
        return blends == 2 ? aa_eights_avx2<2>(dst, wk, first, last, rgb, a) : aa_eights_avx2<1>(dst, wk, first, last, rgb, a);
    case walk_body::pairs:
        break;
    }
    return first;
}

// positions_with the body walk_body_for gives the walk and the lanes.
inline int32_t positions_in_lanes(uint32_t *dst, const line_walk &wk, int32_t first, int32_t last, const uint8_t *rgb,
                                  uint32_t a, int32_t blends, line_lanes lanes)
{
    return positions_with(walk_body_for(wk.x_major, wk.step, lanes), dst, wk, first, last, rgb, a, blends);
}

// Blends four pixels of a row with one weight.
inline void blend_four(uint32_t *at, __m128i colour16, const pair_weights &wt)
{
    const __m128i four = _mm_loadu_si128(reinterpret_cast<const __m128i *>(at));
    const __m128i low = blend_pair(four, colour16, wt);
    const __m128i high = blend_pair(_mm_srli_si128(four, 8), colour16, wt);
    _mm_storeu_si128(reinterpret_cast<__m128i *>(at), _mm_unpacklo_epi64(low, high));
}

// Blends count pixels of a row from px at keep weight k1 and the pixels below them at k2,
// eight of each at a time with AVX2, then four, then pair by pair: the positions of a row walk,
// whose weights are the same all along.
void blend_row_pairs(uint32_t *px, int32_t count, __m128i colour16, uint32_t k1, uint32_t k2, line_lanes lanes)
{
    const int32_t w = render_size.width;
    const pair_weights row_weights = weights_of(k1, k1), below_weights = weights_of(k2, k2);
    int32_t i = lanes != line_lanes::sse2 ? blend_rows_avx2(px, count, w, colour16, k1, k2) : 0;
    for (; i + 4 <= count; i += 4) {
        blend_four(px + i, colour16, row_weights);
        blend_four(px + i + w, colour16, below_weights);
    }
    const pair_weights pair = weights_of(k1, k2);
    for (; i < count; ++i)
        blend_pair_at(px + i, w, colour16, pair);
}

// Draws the antialiased pairs of positions first, first + n, ... up to last (at most d).
void aa_positions(uint32_t *dst, const line_walk &wk, int32_t first, int32_t last, int32_t n, const uint8_t *rgb,
                  uint8_t alpha, line_lanes lanes)
{
    const int32_t w = render_size.width;
    const uint32_t a = 255u - alpha;
    const __m128i colour16 = colour_lanes(rgb);
    const int64_t next = wk.x_major ? w : 1; // the second pixel lies one step along the minor axis
    if (wk.x_major && wk.step == 0 && n == 1) {
        // A row: every pair takes the same weights.
        const position pos = position_at(wk, first);
        blend_row_pairs(dst + int64_t{pos.y} * w + pos.x, last - first + 1, colour16, keep_first(pos.f, a),
                        keep_second(pos.f, a), lanes);
        return;
    }
    if (n == 1 && lanes_fit(wk, first, last))
        first = positions_in_lanes(dst, wk, first, last, rgb, a, 1, lanes);
    for (int32_t p = first; p <= last; p += n) {
        const position pos = position_at(wk, p);
        blend_pair_at(dst + int64_t{pos.y} * w + pos.x, next, colour16, weights_at(pos.f, a));
        if (p > last - n)
            break; // the next position would pass last (and p + n could overflow)
    }
}

} // namespace

int line_clip(int32_t *x0, int32_t *y0, int32_t *x1, int32_t *y1)
{
    const int32_t w = render_size.width, h = render_size.height;
    if (w < 1 || h < 1)
        return -1;
    int32_t ax = *x0, ay = *y0, bx = *x1, by = *y1;
    const float dx = static_cast<float>(int64_t{bx} - ax);
    const float dy = static_cast<float>(int64_t{by} - ay);
    for (int pass = 0; pass < 3; ++pass) {
        int c0 = region_code(ax, ay, w, h), c1 = region_code(bx, by, w, h);
        if ((c0 | c1) == 0)
            break;
        if (c0 & c1)
            return -1;
        if (c0 != 0)
            move_point(c0, ax, ay, dx, dy, w, h);
        c0 = region_code(ax, ay, w, h);
        c1 = region_code(bx, by, w, h);
        if ((c0 | c1) == 0)
            break;
        if (c0 & c1)
            return -1;
        if (c1 != 0)
            move_point(c1, bx, by, dx, dy, w, h);
        if (pass == 2)
            return -1;
    }
    *x0 = ax;
    *y0 = ay;
    *x1 = bx;
    *y1 = by;
    return 0;
}

void line_solid(uint32_t *dst, int32_t x0, int32_t y0, int32_t x1, int32_t y1, const uint8_t *rgb)
{
    line_solid_dotted(dst, x0, y0, x1, y1, 1, rgb);
}

void line_solid_dotted(uint32_t *dst, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t n,
                       const uint8_t *rgb)
{
    if (n < 1 || !clipped(x0, y0, x1, y1))
        return;
    const line_walk wk = walk_of(x0, y0, x1, y1);
    const uint32_t c = packed(rgb);
    const int32_t w = render_size.width;
    for (int32_t p = 0; p <= wk.d; p += n) {
        position pos = position_at(wk, p);
        dst[int64_t{pos.y} * w + pos.x] = c;
        if (p > wk.d - n)
            break;
    }
}

namespace {

// A piece that is a single point and leaves out its first position draws nothing, on the
// frame or off it. The curve drawers hand over many such pieces, so this is tested before
// any other work.
inline bool nothing_drawn(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint8_t skip_first)
{
    return skip_first && x0 == x1 && y0 == y1;
}

// Pieces of a strip taken at a time.
constexpr size_t strip_chunk = 256;

// The indices i of the pieces points[i - 1]-points[i] from i = from on that are not single
// points, at most strip_chunk of them; from moves past the pieces looked at. The curve
// drawers hand over strips in which single points and longer pieces follow each other with
// no pattern, so they are told apart without a branch on each.
size_t drawn_pieces(std::span<const line_point> points, size_t &from, size_t *out)
{
    const size_t end = std::min(points.size(), from + strip_chunk);
    size_t count = 0;
    for (size_t i = from; i < end; ++i) {
        out[count] = i;
        count += (points[i].x != points[i - 1].x) | (points[i].y != points[i - 1].y);
    }
    from = end;
    return count;
}

// An antialiased piece that is not a skipped single point.
inline void aa_piece(uint32_t *dst, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t n, const uint8_t *rgb,
                     uint8_t alpha, uint8_t skip_first, line_lanes lanes)
{
    if (!inside_for_pairs(x0, y0, x1, y1) && (!clipped(x0, y0, x1, y1) || !limit_for_pairs(x0, y0, x1, y1)))
        return;
    const line_walk wk = walk_of(x0, y0, x1, y1);
    aa_positions(dst, wk, skip_first ? 1 : 0, wk.d, n, rgb, alpha, lanes);
}

[[gnu::noinline]] void aa_line(uint32_t *dst, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t n,
                               const uint8_t *rgb, uint8_t alpha, uint8_t skip_first)
{
    aa_piece(dst, x0, y0, x1, y1, n, rgb, alpha, skip_first, line_lanes_allowed());
}

// ---- Batches drawn band by band --------------------------------------------------------------

// Rows per band of the widened batch: 32 rows of a 1280-pixel frame (160 KB) stay in the
// second-level cache while every segment of a batch passes over them, and a column's rows of a
// band fit the 32-bit masks of its seen pixels.
constexpr int32_t batch_band_rows = 32;

// Rows per band of the plain batch. Each walk that reaches a band is looked at and set up once
// for it: with many lines crossing the frame, that work per walk and band costs more than the
// band's rows, 64 rows of a 1280-pixel frame (320 KB, and as much again for its turned copy)
// staying in the second-level cache all the same.
constexpr int32_t plain_batch_band_rows = 64;
// Rows per band of a plain batch whose bands will mostly be turned (batch_draw_band_turned):
// there the blends run down the turned copy alone, which 128 rows of a 1280-pixel frame (640 KB)
// still leave in the second-level cache, and each walk crossing the frame is set up half as
// often. Bands of walks along x do better at 64 rows.
constexpr int32_t turned_batch_band_rows = 128;

int64_t floor_div(int64_t a, int64_t b) // b > 0
{
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

// The positions p (0..d, first..last) of an x-major walk whose minor pixel row (m0 + p step)
// >> 16 lies in lo_row..hi_row; first > last when there are none.
void positions_of_rows(const line_walk &wk, int32_t lo_row, int32_t hi_row, int32_t &first, int32_t &last)
{
    const int64_t lo = int64_t{lo_row} * 65536, hi = (int64_t{hi_row} + 1) * 65536; // lo <= m < hi
    int64_t a = 0, b = wk.d;
    if (wk.step > 0) {
        a = -floor_div(wk.m0 - lo, wk.step); // ceil((lo - m0) / step)
        b = floor_div(hi - 1 - wk.m0, wk.step);
    } else if (wk.step < 0) {
        a = floor_div(wk.m0 - hi, -wk.step) + 1;
        b = floor_div(wk.m0 - lo, -wk.step);
    } else if (wk.m0 < lo || wk.m0 >= hi) {
        a = 1;
        b = 0;
    }
    first = static_cast<int32_t>(std::max<int64_t>(a, 0));
    last = static_cast<int32_t>(std::min<int64_t>(b, wk.d));
}

// Blends a run of count pixels at keep weight keep: sixteen at a time with AVX-512 or eight with
// AVX2, then four at a time and then singly.
void blend_run(uint32_t *px, int32_t count, __m128i colour16, uint32_t keep, line_lanes lanes)
{
    const pair_weights wt = weights_of(keep, keep);
    int32_t i = lanes == line_lanes::avx512 ? blend_row_avx512(px, count, colour16, keep)
                : lanes == line_lanes::avx2 ? blend_row_avx2(px, count, colour16, keep)
                                            : 0;
    for (; i + 4 <= count; i += 4)
        blend_four(px + i, colour16, wt);
    for (; i < count; ++i) {
        const __m128i one = _mm_cvtsi32_si128(static_cast<int32_t>(px[i]));
        px[i] = static_cast<uint32_t>(_mm_cvtsi128_si32(blend_pair(one, colour16, wt)));
    }
}

// Draws positions first..last (none when first > last) of a walk along x that lie on one row
// outside a band of rows lo..: on row lo - 1, whose pixel below is the band's, or on the band's
// last row, whose pixel below is not. Needs AVX-512 lanes.
void draw_band_edge_run(uint32_t *dst, const line_walk &wk, int32_t lo, int32_t first, int32_t last, __m128i colour16,
                        uint32_t a, int32_t blends)
{
    if (first > last)
        return;
    const int64_t m = wk.m0 + first * wk.step, row = m >> 16;
    const bool below = row < lo;
    uint32_t *px = dst + (row + (below ? 1 : 0)) * render_size.width + wk.major0 + first;
    row_side_positions_avx512(px, m, wk.step, last - first + 1, below, colour16, a, blends);
}

// The positions of a walk whose pairs reach a band of rows, first..last, and of those the ones
// with both pixels in it, inner_first..inner_last (none when first > last, and so on).
struct band_positions {
    int32_t first, last;
    int32_t inner_first, inner_last;
};

// The positions of a walk that reach rows lo..hi. Along y the pair lies in the position's row,
// major0 + p; along x it is the pixel on row y and the one below it, so positions whose row y
// lies in lo - 1..hi reach the band and those whose row lies in lo..hi - 1 have both pixels in
// it (the minor coordinate is monotone: the others lie before and after them, on row lo - 1 or
// on row hi).
band_positions positions_in_rows(const line_walk &wk, int32_t lo, int32_t hi)
{
    band_positions at{};
    if (!wk.x_major) {
        at.first = at.inner_first = std::max(0, lo - wk.major0);
        at.last = at.inner_last = std::min(wk.d, hi - wk.major0);
        return at;
    }
    positions_of_rows(wk, lo - 1, hi, at.first, at.last);
    if (at.first <= at.last)
        positions_of_rows(wk, lo, hi - 1, at.inner_first, at.inner_last);
    else
        at = {1, 0, 1, 0};
    return at;
}

// The band's positions that lie in from..to.
band_positions positions_within(band_positions at, int32_t from, int32_t to)
{
    return {std::max(at.first, from), std::min(at.last, to), std::max(at.inner_first, from), std::min(at.inner_last, to)};
}

// Draws the pixels that a walk's positions at (n 1, from positions_in_rows and perhaps
// positions_within) give rows lo..hi: the same blends as aa_positions gives those pixels, each
// taken blends times in a row (1 or 2: as the walk drawn that many times over gives them).
void aa_band_positions(uint32_t *dst, const line_walk &wk, band_positions at, int32_t blends, int32_t lo, int32_t hi,
                       line_lanes lanes, const uint8_t *rgb, __m128i colour16, uint32_t a)
{
    const int32_t w = render_size.width;
    int32_t first = at.first, last = at.last;
    if (first > last)
        return;
    if (!wk.x_major) {
        if (wk.step % 65536 == 0 && blends == 1) {
            // Upright or at 45 degrees: the minor coordinate moves by whole pixels, so every
            // pair lies on its pixel with fraction 0 and takes the same weights, and the pairs
            // follow one another at a fixed distance.
            const int32_t minor_step = static_cast<int32_t>(wk.step / 65536);
            const int64_t stride = int64_t{w} + minor_step;
            uint32_t *px = dst + int64_t{wk.major0 + first} * w + (wk.m0 >> 16) + int64_t{first} * minor_step;
            const int32_t count = last - first + 1;
            const uint32_t k1 = keep_first(0, a), k2 = keep_second(0, a);
            const int32_t done = upright_fours(count, lanes) ? aa_fours_avx2(px, stride, count, rgb, k1, k2) : 0;
            const pair_weights wt = weights_of(k1, k2);
            for (int32_t i = done; i < count; ++i)
                blend_pair_at(px + i * stride, 1, colour16, wt);
            return;
        }
        const int32_t rest = lanes_fit(wk, first, last) ? positions_in_lanes(dst, wk, first, last, rgb, a, blends, lanes) : first;
        for (int32_t p = rest; p <= last; ++p) {
            const position pos = position_at(wk, p);
            uint32_t *px = dst + int64_t{pos.y} * w + pos.x;
            const __m128i pair = _mm_loadl_epi64(reinterpret_cast<const __m128i *>(px));
            _mm_storel_epi64(reinterpret_cast<__m128i *>(px),
                             blend_pair_times(pair, colour16, weights_at(pos.f, a), blends));
        }
        return;
    }
    if (wk.step == 0 && blends == 1) {
        const position pos = position_at(wk, first);
        uint32_t *px = dst + int64_t{pos.y} * w + pos.x;
        if (pos.y >= lo)
            blend_run(px, last - first + 1, colour16, keep_first(pos.f, a), lanes);
        if (pos.y + 1 <= hi)
            blend_run(px + w, last - first + 1, colour16, keep_second(pos.f, a), lanes);
        return;
    }
    // Positions inner_first..inner_last have both pixels in the band.
    const int32_t inner_first = at.inner_first, inner_last = at.inner_last;
    if (inner_first <= inner_last && band_edge_runs(lanes)) {
        // Before and after the positions with both pixels in the band, the walk lies on row
        // lo - 1 or on row hi (the minor coordinate is monotone): those runs take one pixel.
        draw_band_edge_run(dst, wk, lo, first, inner_first - 1, colour16, a, blends);
        draw_band_edge_run(dst, wk, lo, inner_last + 1, last, colour16, a, blends);
        first = inner_first;
        last = inner_last;
    }
    for (int32_t p = first; p <= last; ++p) {
        if (p == inner_first && lanes_fit(wk, inner_first, inner_last))
            p = positions_in_lanes(dst, wk, inner_first, inner_last, rgb, a, blends, lanes);
        if (p > last)
            break;
        const position pos = position_at(wk, p);
        blend_pair_at(dst + int64_t{pos.y} * w + pos.x, w, colour16, weights_at(pos.f, a), blends, pos.y >= lo,
                      pos.y + 1 <= hi);
    }
}

// Draws the pixels of a walk (n 1, every position) that lie in rows lo..hi: the same blends
// as aa_positions gives those pixels.
void aa_positions_in_rows(uint32_t *dst, const line_walk &wk, int32_t lo, int32_t hi, const uint8_t *rgb, __m128i colour16,
                          uint32_t a, line_lanes lanes)
{
    aa_band_positions(dst, wk, positions_in_rows(wk, lo, hi), 1, lo, hi, lanes, rgb, colour16, a);
}

// How the plain batch draws one of its walks.
enum class walk_role : uint8_t {
    alone,       // by itself, times times over in a row
    pair_first,  // with the next walk: the two, A and B, stand for A B A B one after another
    pair_second, // B of such a pair, drawn with the walk before it (no band lists it)
};

// The positions first..last of a walk (none when first > last).
struct position_span {
    int32_t first, last;
};

// Allocates storage that starts on a 64-byte cache line (a large allocation of its own starts
// 16 bytes into one): a band of the turned copy whose height is a multiple of 16 rows then
// starts each of its columns on a line, and the 16 places a walk's chunk blends from the
// band's start on lie in one line rather than across two.
template <typename T>
struct cache_line_allocator {
    using value_type = T;
    cache_line_allocator() = default;
    template <typename U>
    cache_line_allocator(const cache_line_allocator<U> &)
    {
    }
    T *allocate(size_t n) { return static_cast<T *>(::operator new(n * sizeof(T), std::align_val_t{64})); }
    void deallocate(T *p, size_t) { ::operator delete(p, std::align_val_t{64}); }
    bool operator==(const cache_line_allocator &) const = default;
};

// The bytes a table holds (its capacity), and those of a table of tables.
template <typename V>
size_t held_bytes(const V &v)
{
    return v.capacity() * sizeof(typename V::value_type);
}
template <typename V>
size_t held_bytes_nested(const std::vector<V> &v)
{
    size_t bytes = held_bytes(v);
    for (const V &inner : v)
        bytes += held_bytes(inner);
    return bytes;
}

// The walks of a batch and, band by band, the walks that reach the band, in batch order.
struct batch_work {
    int32_t band_rows = batch_band_rows; // rows per band, the last band of the frame shorter
    std::vector<line_walk> walks;
    std::vector<int32_t> times; // per walk: how many equal walks in a row it stands for (2 in a pair)
    std::vector<walk_role> roles;
    std::vector<position_span> shared; // per walk of a pair: its positions that may take a pixel the other takes
    std::vector<int32_t> band_start; // band b's walks: entries[band_start[b] .. band_start[b + 1])
    std::vector<int32_t> entries;
    std::vector<int32_t> next_entry; // per band, while the entries are written
    std::vector<int64_t> upright_positions; // per band, the positions of its walks along y in its rows
    std::vector<int32_t> upright_starts;    // per row: walks along y starting on it less those ending on the row above
    line_lanes lanes = line_lanes::sse2;    // the lanes of the batch being drawn
    std::vector<turned_walk_of> turned_list; // a turned band's walks as turned_walks takes them
    // The turned copy of a band. It only grows: band_turn writes each of its pixels that the
    // walks take, so a copy left longer by an earlier band needs no clearing, and the short last
    // band of a frame does not shrink it for the next batch's first band to fill with zeros again.
    std::vector<uint32_t, cache_line_allocator<uint32_t>> turned_copy;

    size_t bytes() const
    {
        return held_bytes(walks) + held_bytes(times) + held_bytes(roles) + held_bytes(shared) + held_bytes(band_start) +
               held_bytes(entries) + held_bytes(next_entry) + held_bytes(upright_positions) +
               held_bytes(upright_starts) + held_bytes(turned_list) + held_bytes(turned_copy);
    }
};

thread_local batch_work batch;

// The rows of a walk's pixels: its major range, or its minor range and the row below.
void rows_of(const line_walk &wk, int32_t &top, int32_t &bottom)
{
    const int32_t a = position_at(wk, 0).y, b = position_at(wk, wk.d).y;
    top = std::min(a, b);
    bottom = std::max(a, b) + (wk.x_major ? 1 : 0);
}

bool same_walk(const line_walk &a, const line_walk &b)
{
    return a.x_major == b.x_major && a.major0 == b.major0 && a.d == b.d && a.m0 == b.m0 && a.step == b.step;
}

// Equal walks in a row from which the plain batch keeps one walk, drawn that many times over
// by repeated_walk. The cut pulls lines from far beyond the frame onto the same line along an
// edge or between corners, thousands of them in a row; short runs cost less drawn walk by walk.
constexpr int32_t folded_run = 16;

// The positions of walks a and b that may take a pixel the other one takes, in_a and in_b; the
// whole of both when one runs along x and the other along y.
//
// Two walks along the same axis take, at major coordinate t, the pixels on minor coordinates
// r and r + 1 with r = m(t) >> 16 and m(t) = m0 + (t - major0) x step. A pixel both take lies
// on a t both reach, with |ra - rb| <= 1, and as r <= m(t) / 65536 < r + 1 that needs |ma(t) -
// mb(t)| < 2 x 65536. That difference is c + t x s, with c and s below: linear in t, so the t
// where it holds form one interval, found with two divisions. Positions outside it take no
// pixel of the other walk.
void shared_spans(const line_walk &a, const line_walk &b, position_span &in_a, position_span &in_b)
{
    in_a = {0, a.d};
    in_b = {0, b.d};
    if (a.x_major != b.x_major)
        return;
    constexpr int64_t near = 2 * 65536;
    int64_t c = (a.m0 - a.major0 * a.step) - (b.m0 - b.major0 * b.step), s = a.step - b.step;
    if (s < 0) { // the same interval: -near < -(c + t s) < near
        c = -c;
        s = -s;
    }
    int64_t t_first = INT32_MIN, t_last = INT32_MAX; // the t with -near < c + t s < near
    if (s == 0) {
        if (c <= -near || c >= near) { // no t
            t_first = 1;
            t_last = 0;
        }
    } else {
        t_first = floor_div(-near - c, s) + 1; // the least t with c + t s > -near
        t_last = -floor_div(c - near, s) - 1;  // ceil((near - c) / s) - 1: the most with c + t s < near
    }
    auto within = [&](const line_walk &wk) -> position_span {
        const int64_t first = std::max<int64_t>(0, t_first - wk.major0), last = std::min<int64_t>(wk.d, t_last - wk.major0);
        if (first > last)
            return {0, -1};
        return {static_cast<int32_t>(first), static_cast<int32_t>(last)};
    };
    in_a = within(a);
    in_b = within(b);
}

// Folds the last four walks into a pair when they are A B A B of two different walks, each
// alone and drawn once: the lines of a mesh pulled onto a common end by the cut come so, a
// corner's two lines drawn again by the next cell. The pair is drawn as A B A B would be
// (batch_draw_pair), its pixels taken by one walk alone blended twice in a row.
void fold_pair_repeat()
{
    const size_t n = batch.walks.size();
    if (n < 4 || !same_walk(batch.walks[n - 3], batch.walks[n - 1]))
        return;
    for (size_t i = n - 4; i < n; ++i)
        if (batch.roles[i] != walk_role::alone || batch.times[i] != 1)
            return;
    const line_walk &a = batch.walks[n - 4], &b = batch.walks[n - 3];
    if (same_walk(a, b) || !same_walk(a, batch.walks[n - 2]))
        return;
    batch.walks.resize(n - 2);
    batch.times.resize(n - 2);
    batch.roles.resize(n - 2);
    batch.shared.resize(n - 2);
    batch.times[n - 4] = batch.times[n - 3] = 2;
    batch.roles[n - 4] = walk_role::pair_first;
    batch.roles[n - 3] = walk_role::pair_second;
    shared_spans(batch.walks[n - 4], batch.walks[n - 3], batch.shared[n - 4], batch.shared[n - 3]);
}

// The walks of a batch's segments (see batch_work). With fold_runs, each run of at least
// folded_run equal walks one after another is kept as one walk standing for all of them, and
// each A B A B of two walks as a pair (fold_pair_repeat).
void batch_walks(std::span<const line_segment> segments, bool fold_runs)
{
    batch.walks.clear();
    batch.times.clear();
    batch.roles.clear();
    batch.shared.clear();
    size_t run_start = 0; // the first walk of the run that the last walk ends
    for (line_segment s : segments) {
        if (!inside_for_pairs(s.x0, s.y0, s.x1, s.y1) &&
            (!clipped(s.x0, s.y0, s.x1, s.y1) || !limit_for_pairs(s.x0, s.y0, s.x1, s.y1)))
            continue;
        const line_walk wk = walk_of(s.x0, s.y0, s.x1, s.y1);
        if (fold_runs && !batch.walks.empty() && batch.roles.back() == walk_role::alone &&
            same_walk(batch.walks.back(), wk)) {
            if (batch.times.back() > 1) {
                ++batch.times.back();
                continue;
            }
            if (batch.walks.size() + 1 - run_start == static_cast<size_t>(folded_run)) {
                batch.walks.resize(run_start + 1);
                batch.times.resize(run_start + 1);
                batch.roles.resize(run_start + 1);
                batch.shared.resize(run_start + 1);
                batch.times.back() = folded_run;
                continue;
            }
        } else {
            run_start = batch.walks.size();
        }
        batch.walks.push_back(wk);
        batch.times.push_back(1);
        batch.roles.push_back(walk_role::alone);
        batch.shared.push_back({0, wk.d});
        if (fold_runs)
            fold_pair_repeat();
    }
}

// The rows that band entry i of the batch reaches: those of its walk, and of a pair's both.
[[gnu::always_inline]] inline void entry_rows(size_t i, int32_t &top, int32_t &bottom)
{
    rows_of(batch.walks[i], top, bottom);
    if (batch.roles[i] == walk_role::pair_first) {
        int32_t second_top, second_bottom;
        rows_of(batch.walks[i + 1], second_top, second_bottom);
        top = std::min(top, second_top);
        bottom = std::max(bottom, second_bottom);
    }
}

// Sorts the batch's walks into bands of band_rows rows; returns the number of bands.
int32_t batch_bands(int32_t band_rows)
{
    const int32_t h = render_size.height;
    batch.band_rows = band_rows;
    const int32_t bands = (h + band_rows - 1) / band_rows;
    batch.band_start.assign(static_cast<size_t>(bands) + 1, 0);
    for (size_t i = 0; i < batch.walks.size(); ++i) {
        if (batch.roles[i] == walk_role::pair_second)
            continue;
        int32_t top, bottom;
        entry_rows(i, top, bottom);
        for (int32_t b = top / band_rows; b <= bottom / band_rows; ++b)
            ++batch.band_start[static_cast<size_t>(b) + 1];
    }
    for (int32_t b = 0; b < bands; ++b)
        batch.band_start[static_cast<size_t>(b) + 1] += batch.band_start[static_cast<size_t>(b)];
    batch.entries.resize(static_cast<size_t>(batch.band_start[static_cast<size_t>(bands)]));
    batch.next_entry.assign(batch.band_start.begin(), batch.band_start.end() - 1);
    for (size_t i = 0; i < batch.walks.size(); ++i) {
        if (batch.roles[i] == walk_role::pair_second)
            continue;
        int32_t top, bottom;
        entry_rows(i, top, bottom);
        for (int32_t b = top / band_rows; b <= bottom / band_rows; ++b)
            batch.entries[static_cast<size_t>(batch.next_entry[static_cast<size_t>(b)]++)] = static_cast<int32_t>(i);
    }
    return bands;
}

// Fills batch.upright_positions: each band's positions of walks along y (one a row) from the
// number of them on each of its rows, summed down the rows from where walks start and end,
// without a pass over each band's walks. Each walk of a pair counts twice, as it is drawn
// twice; a run kept as one walk counts once.
void count_upright_positions(int32_t bands)
{
    const int32_t h = render_size.height;
    batch.upright_starts.assign(static_cast<size_t>(h) + 1, 0);
    for (size_t i = 0; i < batch.walks.size(); ++i)
        if (const line_walk &wk = batch.walks[i]; !wk.x_major) {
            const int32_t drawn = batch.roles[i] == walk_role::alone ? 1 : 2;
            batch.upright_starts[static_cast<size_t>(wk.major0)] += drawn;
            batch.upright_starts[static_cast<size_t>(wk.major0 + wk.d) + 1] -= drawn;
        }
    batch.upright_positions.assign(static_cast<size_t>(bands), 0);
    int64_t crossing = 0;
    for (int32_t y = 0; y < h; ++y) {
        crossing += batch.upright_starts[static_cast<size_t>(y)];
        batch.upright_positions[static_cast<size_t>(y / batch.band_rows)] += crossing;
    }
}

// The rows per band of the plain batch's walks: turned_batch_band_rows where the bands will
// mostly be turned, as batch_draw_band_turned judges a band but over the whole frame: the walks
// along y take at least as many positions as the frame has pixels, those along x (with AVX-512
// lanes only) at most half as many; plain_batch_band_rows otherwise. Either way every band
// takes its walks in batch order, so only the time changes.
int32_t plain_band_rows()
{
    int64_t upright = 0, across = 0;
    for (size_t i = 0; i < batch.walks.size(); ++i)
        (batch.walks[i].x_major ? across : upright) += int64_t{batch.walks[i].d + 1} * batch.times[i];
    const int64_t pixels = int64_t{render_size.width} * render_size.height;
    return band_turned(upright, across, pixels, batch.lanes) ? turned_batch_band_rows : plain_batch_band_rows;
}

// The major coordinates where pair_positions_avx512 draws the shared positions of a pair of
// walks A and B (at, bt: their positions in the band that may share a pixel): those where both
// have a position whose pair lies whole in the band, when both walks are drawn by gathering
// their pixels (along y, or along x moving a row at least every third position; flatter walks
// are drawn by rows, for less) and at least sixteen are left; none (first > last) otherwise.
position_span pair_columns(const line_walk &wa, const line_walk &wb, const band_positions &at, const band_positions &bt,
                           int32_t w)
{
    if (wa.x_major != wb.x_major || !pair_gathered(wa.x_major, wa.step, batch.lanes) ||
        !pair_gathered(wb.x_major, wb.step, batch.lanes))
        return {0, -1};
    const int32_t first = std::max(wa.major0 + at.inner_first, wb.major0 + bt.inner_first);
    const int32_t last = std::min(wa.major0 + at.inner_last, wb.major0 + bt.inner_last);
    // Pixel indices from A's first pixel: at most 16 major steps and a few minor ones apart.
    if (last - first + 1 < pair_shared_positions || int64_t{w} * render_size.height >= (int64_t{1} << 30))
        return {0, -1};
    return {first, last};
}

// Draws the pair of walks i and i + 1, A and B, in rows lo..hi with the bytes of A B A B one
// after another. A walk never takes a pixel twice, so a pixel that A takes and B does not
// takes A's blend twice, nothing between; one that B alone takes, B's twice; and one that both
// take lies on the positions of each that shared_spans gives, drawn A, B, A, B. Every pixel
// takes its blends in the order of the four walks, whatever the order of the pixels.
void batch_draw_pair(uint32_t *dst, size_t i, int32_t lo, int32_t hi, const uint8_t *rgb, __m128i colour16, uint32_t a)
{
    const int32_t w = render_size.width;
    const line_walk &first = batch.walks[i], &second = batch.walks[i + 1];
    const position_span shared_first = batch.shared[i], shared_second = batch.shared[i + 1];
    const band_positions in_first = positions_in_rows(first, lo, hi), in_second = positions_in_rows(second, lo, hi);
    auto twice = [&](const line_walk &wk, band_positions at) {
        if (at.first <= at.last)
            aa_band_positions(dst, wk, at, 2, lo, hi, batch.lanes, rgb, colour16, a);
    };
    auto alone_twice = [&](const line_walk &wk, band_positions at, position_span shared) {
        if (shared.first > shared.last) {
            twice(wk, at);
            return;
        }
        twice(wk, positions_within(at, 0, shared.first - 1));
        twice(wk, positions_within(at, shared.last + 1, wk.d));
    };
    alone_twice(first, in_first, shared_first);
    const band_positions both_first = positions_within(in_first, shared_first.first, shared_first.last);
    const band_positions both_second = positions_within(in_second, shared_second.first, shared_second.last);
    // The major coordinates where both walks' pairs lie whole in the band are drawn A B A B at
    // once; the positions before and after them in turn, as the four walks would.
    const position_span together = pair_columns(first, second, both_first, both_second, w);
    if (together.first <= together.last)
        pair_positions_avx512(dst, first.x_major ? 1 : w, first.x_major ? w : 1, together.first, together.last,
                               first.m0 + (together.first - first.major0) * first.step, first.step,
                               second.m0 + (together.first - second.major0) * second.step, second.step,
                               colour16, a);
    const band_positions parts[4] = {
        positions_within(both_first, 0, together.first - first.major0 - 1),
        positions_within(both_first, together.last - first.major0 + 1, first.d),
        positions_within(both_second, 0, together.first - second.major0 - 1),
        positions_within(both_second, together.last - second.major0 + 1, second.d),
    };
    for (int turn = 0; turn < 2; ++turn)
        for (int k = 0; k < 4; ++k)
            if (parts[k].first <= parts[k].last)
                aa_band_positions(dst, k < 2 ? first : second, parts[k], 1, lo, hi, batch.lanes, rgb, colour16, a);
    alone_twice(second, in_second, shared_second);
}

// Draws every walk's pixels in band b's rows, in batch order.
void batch_draw_band(uint32_t *dst, int32_t b, const uint8_t *rgb, __m128i colour16, uint32_t a)
{
    const int32_t lo = b * batch.band_rows, hi = std::min(render_size.height, lo + batch.band_rows) - 1;
    for (int32_t e = batch.band_start[static_cast<size_t>(b)]; e < batch.band_start[static_cast<size_t>(b) + 1]; ++e) {
        const auto i = static_cast<size_t>(batch.entries[static_cast<size_t>(e)]);
        const line_walk &wk = batch.walks[i];
        if (batch.roles[i] == walk_role::pair_first) {
            batch_draw_pair(dst, i, lo, hi, rgb, colour16, a);
            continue;
        }
        if (batch.times[i] == 1) {
            aa_positions_in_rows(dst, wk, lo, hi, rgb, colour16, a, batch.lanes);
            continue;
        }
        // The positions that reach the band: rows lo..hi along y, rows lo - 1..hi along x.
        int32_t first = std::max(0, lo - wk.major0), last = std::min(wk.d, hi - wk.major0);
        if (wk.x_major)
            positions_of_rows(wk, lo - 1, hi, first, last);
        repeated_walk(dst, render_size.width, wk.x_major, wk.major0, wk.m0, wk.step, first, last, lo, hi, colour16, a,
                      batch.times[i]);
    }
}

// Adds a walk taken times times over in a row (a run of equal walks kept as one) to the list of
// a band of rows lo..hi that batch_draw_band_turned hands to turned_walks, and its positions
// along x to across_positions.
[[gnu::always_inline]] inline void list_turned_walk(std::vector<turned_walk_of> &walks, int64_t &across_positions,
                                                    const line_walk &wk, int32_t times, int32_t lo, int32_t hi)
{
    if (!wk.x_major) {
        // turned_walks takes each upright walk once: a run is handed over walk by walk.
        walks.insert(walks.end(), static_cast<size_t>(times), {wk.major0, wk.d, wk.m0, wk.step, false, 1});
        return;
    }
    // The walk from its position first on: position p of it is position first + p of the
    // whole walk, with the same minor coordinate m0 + (first + p) x step.
    int32_t first, last;
    positions_of_rows(wk, lo - 1, hi, first, last);
    if (first > last)
        return;
    across_positions += int64_t{last - first + 1} * times;
    // Equal walks along x one after another in the band (the cut pulls many lines from far
    // beyond two corners onto the same corner-to-corner line) are one walk taken that many
    // times over: what the band's pixels take from them does not change.
    const turned_walk_of across{wk.major0 + first, last - first, wk.m0 + first * wk.step, wk.step, true, times};
    if (!walks.empty() && walks.back().across && walks.back().major0 == across.major0 &&
        walks.back().d == across.d && walks.back().m0 == across.m0 && walks.back().step == across.step)
        walks.back().times += times;
    else
        walks.push_back(across);
}

// Draws band b as batch_draw_band does, on a copy of the band turned on its side, when the
// walks along y that reach it take at least as many positions in it as it has pixels, and
// walks along x (with AVX-512 lanes only) at most half as many: the upright walks' pairs then
// lie next to one another down the turned rows, and the two copies cost less than the
// scattered rows spared. A walk along x is drawn in the turned copy, in the batch's order,
// over its positions that reach the band: those whose row lies in lo - 1..hi, the ones that
// aa_positions_in_rows takes. Returns false (nothing drawn) otherwise.
bool batch_draw_band_turned(uint32_t *dst, int32_t b, __m128i colour16, uint32_t a)
{
    const int32_t w = render_size.width;
    const int32_t lo = b * batch.band_rows, hi = std::min(render_size.height, lo + batch.band_rows) - 1;
    const int32_t rows = hi - lo + 1;
    const int32_t begin = batch.band_start[static_cast<size_t>(b)], end = batch.band_start[static_cast<size_t>(b) + 1];
    const int64_t positions = batch.upright_positions[static_cast<size_t>(b)];
    if (positions < int64_t{w} * rows)
        return false;
    // The band's walks as the turned copy takes them, with the positions of those along x
    // counted as they are listed: when they are too many, the list is dropped.
    std::vector<turned_walk_of> &walks = batch.turned_list;
    walks.clear();
    int64_t across_positions = 0;
    // They only grow, so the list is dropped as soon as they are too many: a band that many
    // lines along x cross is not listed whole for nothing.
    for (int32_t e = begin; e < end; ++e) {
        const auto i = static_cast<size_t>(batch.entries[static_cast<size_t>(e)]);
        if (batch.roles[i] != walk_role::pair_first) {
            list_turned_walk(walks, across_positions, batch.walks[i], batch.times[i], lo, hi);
        } else {
            // A pair A B is handed over as the four walks A B A B it stands for.
            for (int turn = 0; turn < 2; ++turn) {
                list_turned_walk(walks, across_positions, batch.walks[i], 1, lo, hi);
                list_turned_walk(walks, across_positions, batch.walks[i + 1], 1, lo, hi);
            }
        }
        if (!band_turned(positions, across_positions, 0, batch.lanes))
            return false;
    }
    std::vector<uint32_t, cache_line_allocator<uint32_t>> &turned = batch.turned_copy;
    const size_t turned_pixels = static_cast<size_t>(w) * static_cast<size_t>(rows);
    if (turned.size() < turned_pixels)
        turned.resize(turned_pixels);
    band_turn(dst, w, lo, rows, turned.data(), batch.lanes);
    turned_walks(turned.data(), rows, lo, hi, walks.data(), walks.size(), colour16, a, batch.lanes);
    band_turn_back(turned.data(), w, lo, rows, dst, batch.lanes);
    return true;
}

// ---- A batch and the widening pass --------------------------------------------------------------
//
// The widening pass turns every pixel whose left neighbour is not 0 white, so the blends of
// such a pixel are lost. With a colour byte c of 255 at alpha 255, a weak blend is one whose
// colour weight is at most 257 (it adds nothing to the byte). Over all byte values v and
// weights, a blend of c = 255 lowers min(v, 127) only when it is weak, and then by at most
// one; and a blend at colour weight 0x7FFF or more leaves the byte at 127 or more, whatever it
// was. The heavier pixel of every pair takes such a weight. So a pixel is sure not to end at 0
// when byte 3 is set (no blend touches it), when such a byte v of the pixel has min(v, 127)
// above the number of weak blends the pixel will take, or when the pixel is some position's
// heavier pixel and takes fewer than 127 weak blends. Blends are then drawn only where they
// can show: on pixels whose left neighbour is not sure, on those that are not sure themselves
// (the pass reads them) and in the first column. The weak blends are counted band by band,
// into arrays of one band that stay in the cache; those of walks along a column or at 45
// degrees as running sums down the columns and diagonals. Heavier pixels are marked only for
// walks along a row or column or at 45 degrees, whose pairs sit on whole pixels: each is a
// span or a run along a column or diagonal, and on a cleared frame they alone leave few
// pixels unsure.

// A heavier pixel's byte of 255 is left at least this, which as many weak blends could undo.
constexpr int32_t heavy_floor = 127;

// A change of one of the band's running sums (line_sums) where a walk starts or ends.
struct line_sum_change {
    int32_t index;
    int32_t value;
};

// The running sums of widening_work::line_sums: columns, then diagonals, then anti-diagonals.
struct line_sum_layout {
    int32_t w;
    int32_t columns() const { return 0; }
    int32_t diagonals() const { return w; } // x - row + batch_band_rows
    int32_t anti_diagonals() const { return 2 * w + batch_band_rows; } // x + row
    int32_t size() const { return 3 * w + 2 * batch_band_rows; }
};

// The columns of a walk's pixels, first to last.
struct column_span {
    int32_t left, right;
};

struct widening_work {
    // The weak blends of sloped walks, by band: the pixel of each as its index in its band's
    // rows ((y - band's first row) x width + x), one entry per weak blend. Sloped walks take few
    // weak blends, so each walk is looked at once, whole, and its weak pixels handed to their
    // bands.
    std::vector<std::vector<int32_t>> sloped_weak_in_band;
    std::vector<int32_t> weak_positions; // one sloped walk's positions with a weak blend (line_weak_positions)
    // The walks along a row or column or at 45 degrees, by band: the indices of those that
    // reach the band, in batch order, so that counting a band's weak blends reads only them.
    std::vector<std::vector<int32_t>> whole_pixel_walks_in_band;
    // The columns of each walk's pixels in the batch's order of walks: a band's walks that
    // reach none of its columns with a seen pixel are passed over by these alone.
    std::vector<column_span> walk_columns;
    std::vector<int32_t> hits;     // a walk's columns with a seen pixel that its pairs touch
    std::vector<uint32_t> before;  // a row as it was before the widening pass
    std::vector<int16_t> weak;       // the band's weak blends per pixel, but those of columns and diagonals
    std::vector<uint8_t> heavy;      // the band's heavier pixels of rows, when marked
    // The weak blends (low 16 bits) and heavier pixels (high 16 bits) of the walks along a
    // column or at 45 degrees, as running sums down each column, each down-right diagonal
    // (x - row constant) and each down-left one (x + row constant), from the band's first row.
    std::vector<int32_t> line_sums;
    std::vector<std::vector<line_sum_change>> changes_at_row; // per row of the band: what the sums take there
    bool heavy_all_zero = false;     // heavy holds no mark (a band counted without marking left it so)
    std::vector<uint8_t> sure;       // the band's pixels sure not to end at 0
    std::vector<uint32_t> seen_in_column; // per column of the band, bit r: its pixel in the band's row r is seen
    std::vector<int32_t> seen_columns;    // the columns with a seen pixel, from left to right
    std::vector<uint64_t> seen_rows;      // per such column, seen_in_column shifted up by one (bit 0: the row above the band)
    std::vector<int32_t> seen_before;    // per column x (0..width), the number of those left of x

    size_t bytes() const
    {
        return held_bytes_nested(sloped_weak_in_band) + held_bytes(weak_positions) +
               held_bytes_nested(whole_pixel_walks_in_band) + held_bytes(walk_columns) + held_bytes(hits) +
               held_bytes(before) + held_bytes(weak) + held_bytes(heavy) + held_bytes(line_sums) +
               held_bytes_nested(changes_at_row) + held_bytes(sure) + held_bytes(seen_in_column) +
               held_bytes(seen_columns) + held_bytes(seen_rows) + held_bytes(seen_before);
    }
};

thread_local widening_work widening;


// One weak blend of a sloped walk on pixel (x, y).
inline void add_sloped_weak(int32_t w, int32_t x, int32_t y)
{
    widening.sloped_weak_in_band[static_cast<size_t>(y / batch_band_rows)].push_back((y % batch_band_rows) * w + x);
}

// The weak blends of a walk whose fraction is not fixed: the second pixel of a pair where
// f <= weak_weight, else the first.
void collect_sloped_weak_blends(const line_walk &wk, int32_t w)
{
    std::vector<int32_t> &found = widening.weak_positions;
    if (found.size() < static_cast<size_t>(wk.d) + 33)
        found.resize(static_cast<size_t>(wk.d) + 33);
    const int32_t count = line_weak_positions(wk.m0, wk.step, wk.d, found.data(), batch.lanes);
    for (int32_t k = 0; k < count; ++k) {
        const int32_t p = found[static_cast<size_t>(k)];
        const int64_t m = wk.m0 + p * wk.step;
        const auto minor = static_cast<int32_t>((m >> 16) + ((m & 0xFFFF) <= weak_weight ? 1 : 0));
        const int32_t major = wk.major0 + p;
        add_sloped_weak(w, wk.x_major ? major : minor, wk.x_major ? minor : major);
    }
}


// Hands the weak blends of every sloped walk to their bands, and the other walks to the lists
// of the bands they reach; notes the columns of every walk.
void collect_weak_blends(int32_t w, int32_t bands)
{
    widening.sloped_weak_in_band.resize(static_cast<size_t>(bands));
    for (std::vector<int32_t> &in_band : widening.sloped_weak_in_band)
        in_band.clear();
    widening.whole_pixel_walks_in_band.resize(static_cast<size_t>(bands));
    for (std::vector<int32_t> &in_band : widening.whole_pixel_walks_in_band)
        in_band.clear();
    widening.walk_columns.resize(batch.walks.size());
    for (size_t i = 0; i < batch.walks.size(); ++i) {
        const line_walk &wk = batch.walks[i];
        const position first = position_at(wk, 0), last = position_at(wk, wk.d);
        widening.walk_columns[i] = {std::min(first.x, last.x), std::max(first.x, last.x) + (wk.x_major ? 0 : 1)};
        if (wk.step % 65536 != 0) {
            collect_sloped_weak_blends(wk, w);
            continue;
        }
        int32_t top, bottom;
        rows_of(wk, top, bottom);
        for (int32_t b = top / batch_band_rows; b <= bottom / batch_band_rows; ++b)
            widening.whole_pixel_walks_in_band[static_cast<size_t>(b)].push_back(static_cast<int32_t>(i));
    }
}

// The band whose weak blends are being counted: rows lo..hi of a frame w pixels wide, and
// whether its heavier pixels are marked too.
struct counted_band {
    int32_t lo, hi, w;
    bool heavy;
};

// The index of pixel (x, y) of the band's rows in the band's arrays.
inline size_t band_index(const counted_band &band, int32_t x, int32_t y)
{
    return static_cast<size_t>(y - band.lo) * band.w + x;
}

// The weak blends, and with heavy the heavier pixels, of the positions of a walk along a row
// or column or at 45 degrees that reach the band. Such walks keep f = 0 everywhere: the first
// pixel of each pair is the heavier and the second is weak.
void count_whole_pixel_walk(const line_walk &wk, const counted_band &band)
{
    const auto minor0 = static_cast<int32_t>(wk.m0 >> 16);
    if (wk.x_major) { // a row: it reaches the band, so the row below lies at lo or later
        if (minor0 + 1 <= band.hi) {
            int16_t *below = widening.weak.data() + band_index(band, wk.major0, minor0 + 1);
            for (int32_t p = 0; p <= wk.d; ++p)
                ++below[p];
        }
        if (band.heavy && minor0 >= band.lo)
            std::memset(widening.heavy.data() + band_index(band, wk.major0, minor0), 1, static_cast<size_t>(wk.d) + 1);
        return;
    }
    const int32_t first = std::max(0, band.lo - wk.major0), last = std::min(wk.d, band.hi - wk.major0);
    if (first > last)
        return;
    // The heavier pixels lie along one column or diagonal and the weak ones along the next to
    // the right: each run is a change of its running sum where it starts in the band and the
    // opposite change in the row after it ends, when that row lies in the band.
    const auto minor_step = static_cast<int32_t>(wk.step / 65536);
    const int32_t row_first = wk.major0 + first - band.lo, row_end = wk.major0 + last + 1 - band.lo;
    const int32_t x_first = minor0 + first * minor_step;
    const line_sum_layout layout{band.w};
    const int32_t line = minor_step == 0  ? layout.columns() + x_first
                         : minor_step > 0 ? layout.diagonals() + x_first - row_first + batch_band_rows
                                          : layout.anti_diagonals() + x_first + row_first;
    auto add = [&](int32_t row, int32_t index, int32_t change) {
        widening.changes_at_row[static_cast<size_t>(row)].push_back({index, change});
    };
    if (band.heavy)
        add(row_first, line, 65536);
    add(row_first, line + 1, 1);
    if (row_end <= band.hi - band.lo) {
        if (band.heavy)
            add(row_end, line, -65536);
        add(row_end, line + 1, -1);
    }
}

// Counts the weak blends of band b (rows lo..hi) into the band's arrays, and with heavy marks
// the heavier pixels of the walks whose pairs sit on whole pixels.
void count_band_weak_blends(int32_t b, int32_t lo, int32_t hi, bool heavy)
{
    const int32_t w = render_size.width;
    const size_t pixels = static_cast<size_t>(hi - lo + 1) * w;
    widening.weak.assign(pixels, 0);
    widening.changes_at_row.resize(static_cast<size_t>(batch_band_rows));
    for (std::vector<line_sum_change> &changes : widening.changes_at_row)
        changes.clear();
    if (!widening.heavy_all_zero || widening.heavy.size() != pixels)
        widening.heavy.assign(pixels, 0);
    widening.heavy_all_zero = !heavy;
    const counted_band band{lo, hi, w, heavy};
    for (const int32_t i : widening.whole_pixel_walks_in_band[static_cast<size_t>(b)])
        count_whole_pixel_walk(batch.walks[static_cast<size_t>(i)], band);
    for (const int32_t at : widening.sloped_weak_in_band[static_cast<size_t>(b)])
        ++widening.weak[static_cast<size_t>(at)];
}

// One row of mark_sure_pixels, with the running sums of the columns and of the diagonals
// through each pixel of the row: each pixel sure when byte 3 is set, when its largest byte of
// full_bytes, at most 127, is above its weak blends, or when it is a heavier pixel with fewer
// than 127 weak blends.
[[gnu::always_inline]] inline void mark_sure_row(uint8_t *__restrict sure, const int32_t *__restrict columns,
                                                 const int32_t *__restrict diagonals,
                                                 const int32_t *__restrict anti_diagonals,
                                                 const uint32_t *__restrict px, const int16_t *__restrict weak,
                                                 const uint8_t *__restrict heavy, uint32_t full_bytes, int32_t w)
{
    for (int32_t x = 0; x < w; ++x) {
        const int32_t c = columns[x], d = diagonals[x], a = anti_diagonals[x];
        const uint32_t bytes = px[x] & full_bytes;
        const uint32_t v = std::min(127u, std::max(std::max(bytes & 0xFF, (bytes >> 8) & 0xFF), bytes >> 16));
        const int32_t weak_blends = (c & 0xFFFF) + (d & 0xFFFF) + (a & 0xFFFF) + weak[x];
        const bool heavier = (heavy[x] != 0) | ((c | d | a) > 0xFFFF);
        sure[x] = static_cast<uint8_t>(((px[x] >> 24) != 0) | (static_cast<int32_t>(v) > weak_blends) |
                                       (heavier & (weak_blends < heavy_floor)));
    }
}

// One row's pixels whose blends can show (the first column, those right of one not sure, and
// those not sure but in the last column, which the pass does not read), gathered into the
// band's columns as bit row of each; returns their number. The row is at least 2 pixels wide.
[[gnu::always_inline]] inline int32_t mark_seen_row(uint32_t *__restrict in_column, const uint8_t *__restrict sure,
                                                    int32_t row, int32_t w)
{
    in_column[0] |= 1u << row;
    int32_t count = 1;
    for (int32_t x = 1; x < w - 1; ++x) {
        const uint8_t shows = static_cast<uint8_t>((sure[x] & sure[x - 1]) ^ 1);
        in_column[x] |= static_cast<uint32_t>(shows) << row;
        count += shows;
    }
    const uint8_t last_shows = static_cast<uint8_t>(sure[w - 2] ^ 1);
    in_column[w - 1] |= static_cast<uint32_t>(last_shows) << row;
    return count + last_shows;
}

// Adds the number of pixels of a row that are not 0 to count.
[[gnu::always_inline]] inline void count_not_zero(const uint32_t *__restrict row, int32_t w, int64_t *__restrict count)
{
    int32_t in_row = 0;
    for (int32_t x = 0; x < w; ++x)
        in_row += row[x] != 0 ? 1 : 0;
    *count += in_row;
}

// True when at least three pixels in four are not 0 before the lines, judged from every
// fourth row: on a frame mostly 0 (a cleared one) the pixels' own bytes make few of them sure.
// The answer only picks the cheaper way to the same bytes.
bool mostly_not_zero(const uint32_t *dst, int32_t w, int32_t h)
{
    constexpr int32_t row_step = 4;
    int64_t count = 0, rows = 0;
    for (int32_t y = 0; y < h; y += row_step, ++rows)
        run_rows<count_not_zero>(batch.lanes, dst + int64_t{y} * w, w, &count);
    return count * 4 >= int64_t{w} * rows * 3;
}

// Marks the pixels of rows lo..hi that are sure not to end at 0 and those whose blends can
// show, from the band's counts; false when so many can show that drawing the band whole costs
// less.
bool mark_sure_pixels(const uint32_t *dst, int32_t lo, int32_t hi, uint32_t full_bytes)
{
    const int32_t w = render_size.width;
    const int32_t rows = hi - lo + 1;
    widening.seen_in_column.assign(static_cast<size_t>(w), 0);
    const line_sum_layout layout{w};
    widening.line_sums.assign(static_cast<size_t>(layout.size()), 0);
    int32_t *sums = widening.line_sums.data();
    int64_t seen_count = 0;
    for (int32_t y = lo; y <= hi; ++y) {
        const size_t row = static_cast<size_t>(y - lo) * w;
        for (const line_sum_change &change : widening.changes_at_row[static_cast<size_t>(y - lo)])
            sums[change.index] += change.value;
        uint8_t *sure_row = widening.sure.data() + row;
        run_rows<mark_sure_row>(batch.lanes, sure_row, static_cast<const int32_t *>(sums + layout.columns()),
                                                    static_cast<const int32_t *>(sums + layout.diagonals() + batch_band_rows - (y - lo)),
                                                    static_cast<const int32_t *>(sums + layout.anti_diagonals() + (y - lo)),
                                                    dst + int64_t{y} * w,
                                                    static_cast<const int16_t *>(widening.weak.data() + row),
                                                    static_cast<const uint8_t *>(widening.heavy.data() + row),
                                                    full_bytes, w);
        seen_count += mark_seen_row(widening.seen_in_column.data(), sure_row, y - lo, w);
    }
    widening.seen_columns.clear();
    widening.seen_rows.clear();
    widening.seen_before.resize(static_cast<size_t>(w) + 1);
    for (int32_t x = 0; x < w; ++x) {
        widening.seen_before[static_cast<size_t>(x)] = static_cast<int32_t>(widening.seen_columns.size());
        if (const uint32_t rows_seen = widening.seen_in_column[static_cast<size_t>(x)]) {
            widening.seen_columns.push_back(x);
            widening.seen_rows.push_back(uint64_t{rows_seen} << 1);
        }
    }
    widening.seen_before[static_cast<size_t>(w)] = static_cast<int32_t>(widening.seen_columns.size());
    return seen_count * 4 <= int64_t{rows} * w;
}

// True when some column of first..last (within the frame) has a seen pixel.
inline bool seen_in_columns(int32_t first, int32_t last)
{
    return widening.seen_before[static_cast<size_t>(last) + 1] > widening.seen_before[static_cast<size_t>(first)];
}

// Draws the pairs of a walk in rows lo..hi that touch a seen pixel, with the blends
// aa_positions_in_rows gives them; the pairs' other pixels in the band may take their blends
// too (their values cannot show). A walk along a column or at 45 degrees that reaches a column
// with a seen pixel is drawn whole in the band, by the quicker fixed-stride body.
void draw_where_seen(uint32_t *dst, const line_walk &wk, int32_t lo, int32_t hi, const uint8_t *rgb, __m128i colour16,
                     uint32_t a)
{
    const int32_t w = render_size.width;
    if (!wk.x_major) {
        const int32_t first = std::max(0, lo - wk.major0), last = std::min(wk.d, hi - wk.major0);
        if (first > last)
            return;
        const auto minor_first = static_cast<int32_t>((wk.m0 + first * wk.step) >> 16);
        const auto minor_last = static_cast<int32_t>((wk.m0 + last * wk.step) >> 16);
        const int32_t left = std::min(minor_first, minor_last), right = std::max(minor_first, minor_last) + 1;
        if (!seen_in_columns(left, right))
            return;
        // Only the walk's rows in which one of its columns has a seen pixel can hold a pair
        // that touches one. The pair of row y lies on columns x and x + 1: seen when bit
        // y - lo of either column's seen rows is set.
        uint32_t rows = seen_rows_in_columns(widening.seen_before.data(), widening.seen_rows.data(), left, right) &
                        row_bits(wk.major0 + first - lo, wk.major0 + last - lo);
        // A walk along a column or at 45 degrees with many such rows (the first column is seen
        // on every row) is drawn whole in the band by the quicker fixed-stride body.
        constexpr int few_rows = 8;
        if (wk.step % 65536 == 0 && __builtin_popcount(rows) > few_rows) {
            aa_positions_in_rows(dst, wk, lo, hi, rgb, colour16, a, batch.lanes);
            return;
        }
        const uint32_t *rows_seen = widening.seen_in_column.data();
        for (; rows != 0; rows &= rows - 1) {
            const int32_t row = __builtin_ctz(rows);
            const position pos = position_at(wk, lo + row - wk.major0);
            if ((((rows_seen[pos.x] | rows_seen[pos.x + 1]) >> row) & 1) == 0)
                continue;
            uint32_t *px = dst + int64_t{pos.y} * w + pos.x;
            const __m128i pair = _mm_loadl_epi64(reinterpret_cast<const __m128i *>(px));
            _mm_storel_epi64(reinterpret_cast<__m128i *>(px), blend_pair(pair, colour16, weights_at(pos.f, a)));
        }
        return;
    }
    // The walk's columns with a seen pixel; when there are more than a few, only those of the
    // positions whose pairs reach the band (worked out by two divisions).
    int32_t first_column = wk.major0, last_column = wk.major0 + wk.d;
    if (!seen_in_columns(first_column, last_column))
        return;
    constexpr int32_t few_columns = 16;
    const int32_t seen_columns = widening.seen_before[static_cast<size_t>(last_column) + 1] -
                                 widening.seen_before[static_cast<size_t>(first_column)];
    if (seen_columns > few_columns) {
        int32_t first, last;
        positions_of_rows(wk, lo - 1, hi, first, last);
        if (first > last)
            return;
        first_column = wk.major0 + first;
        last_column = wk.major0 + last;
    }
    // A pair on rows y, y + 1 touches a seen pixel when bit y - lo + 1 or the one above it of
    // its column's seen rows is set; rows outside the band have no bit.
    const int32_t *columns = widening.seen_columns.data();
    const uint64_t *rows_seen = widening.seen_rows.data();
    std::vector<int32_t> &hits = widening.hits;
    hits.resize(widening.seen_columns.size());
    const int32_t hit_count = line_seen_columns_hit(
        columns, rows_seen, widening.seen_before[static_cast<size_t>(first_column)],
        widening.seen_before[static_cast<size_t>(last_column) + 1], wk.major0, wk.m0, wk.step, lo, hits.data(), batch.lanes);
    for (int32_t i = 0; i < hit_count; ++i) {
        const int32_t x = columns[hits[static_cast<size_t>(i)]];
        const position pos = position_at(wk, x - wk.major0);
        blend_pair_at(dst + int64_t{pos.y} * w + x, w, colour16, weights_at(pos.f, a), 1, pos.y >= lo, pos.y + 1 <= hi);
    }
}

// The most a thread keeps in its batches' tables between calls: a 1280 x 720 frame's batches
// of tens of thousands of lines keep a few megabytes; a batch that leaves more lets them go.
constexpr size_t kept_work_bytes = size_t{16} << 20;

void keep_work_bounded()
{
    if (batch.bytes() + widening.bytes() > kept_work_bytes)
        line_release_work();
}

// One row of the widening pass, before holding the row as it was: every pixel whose left
// neighbour is not 0, or is marked sure not to end at 0, turns white with alpha 0.
[[gnu::always_inline]] inline void widen_row_sure(uint32_t *__restrict row, const uint32_t *__restrict before,
                                                  const uint8_t *__restrict sure, int32_t w)
{
    for (int32_t x = 1; x < w; ++x)
        row[x] = (before[x - 1] != 0) | (sure[x - 1] != 0) ? 0x00FFFFFFu : row[x];
}

// The widening pass over a row: the neighbours are taken from the row as it was, so a pixel
// turned white does not spread further.
void widen_row_after(uint32_t *row, const uint8_t *sure, int32_t w)
{
    std::vector<uint32_t> &before = widening.before;
    before.assign(row, row + w);
    run_rows<widen_row_sure>(batch.lanes, row, static_cast<const uint32_t *>(before.data()), sure, w);
}

} // namespace

void line_aa(uint32_t *dst, int32_t x0, int32_t y0, int32_t x1, int32_t y1, const uint8_t *rgb,
             uint8_t alpha, uint8_t skip_first)
{
    if (!nothing_drawn(x0, y0, x1, y1, skip_first))
        aa_line(dst, x0, y0, x1, y1, 1, rgb, alpha, skip_first);
}

void line_aa_row(uint32_t *dst, int32_t x0, int32_t x1, int32_t y, const uint8_t *rgb, uint8_t alpha)
{
    // A row walk keeps fraction 0 at every position: the weights of aa_positions' row case.
    const uint32_t a = 255u - alpha;
    blend_row_pairs(dst + int64_t{y} * render_size.width + x0, x1 - x0 + 1, colour_lanes(rgb), keep_first(0, a),
                    keep_second(0, a), line_lanes_allowed());
}

void line_aa_dotted(uint32_t *dst, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t n,
                    const uint8_t *rgb, uint8_t alpha, uint8_t skip_first)
{
    if (n >= 1 && !nothing_drawn(x0, y0, x1, y1, skip_first))
        aa_line(dst, x0, y0, x1, y1, n, rgb, alpha, skip_first);
}

namespace {

// The colour of a strip's piece: its bytes and their 16-bit lanes.
struct strip_colour {
    uint8_t rgb[3];
    __m128i lanes;
};

strip_colour strip_colour_of(uint8_t r, uint8_t g, uint8_t b)
{
    strip_colour c{{r, g, b}, {}};
    c.lanes = colour_lanes(c.rgb);
    return c;
}

// The pieces of a strip in order, piece points[i - 1]-points[i] in colour_of(i).
template <class colour_fn>
void draw_strip(uint32_t *dst, std::span<const line_point> points, uint8_t alpha, colour_fn colour_of)
{
    const int32_t w = render_size.width;
    const pair_weights whole = weights_at(0, 255u - alpha);
    const line_lanes lanes = line_lanes_allowed();
    size_t drawn[strip_chunk];
    for (size_t from = 1; from < points.size();) {
        const size_t count = drawn_pieces(points, from, drawn);
        for (size_t k = 0; k < count; ++k) {
            const line_point a = points[drawn[k] - 1], b = points[drawn[k]];
            const strip_colour colour = colour_of(drawn[k]);
            // A piece one step long that needs no clipping draws only the pair at its end with
            // the larger major coordinate (x when it is a step along x alone, else y), on a
            // whole pixel: that pair is blended without setting up a walk.
            const int64_t dx = int64_t{b.x} - a.x, dy = int64_t{b.y} - a.y;
            if (dx >= -1 && dx <= 1 && dy >= -1 && dy <= 1 && inside_for_pairs(a.x, a.y, b.x, b.y)) {
                const bool x_major = dy == 0;
                const line_point end = (x_major ? dx : dy) > 0 ? b : a;
                blend_pair_at(dst + int64_t{end.y} * w + end.x, x_major ? w : 1, colour.lanes, whole);
                continue;
            }
            aa_piece(dst, a.x, a.y, b.x, b.y, 1, colour.rgb, alpha, 1, lanes);
        }
    }
}

} // namespace

void line_aa_strip(uint32_t *dst, std::span<const line_point> points, const uint8_t *rgb, uint8_t alpha)
{
    const strip_colour colour = strip_colour_of(rgb[0], rgb[1], rgb[2]);
    draw_strip(dst, points, alpha, [&](size_t) { return colour; });
}

void line_aa_strip_greys(uint32_t *dst, std::span<const line_point> points, std::span<const uint8_t> greys,
                         uint8_t alpha)
{
    if (greys.size() + 1 < points.size())
        points = points.first(greys.size() + 1); // no grey, no piece
    draw_strip(dst, points, alpha, [&](size_t i) {
        const uint8_t g = greys[i - 1];
        return strip_colour_of(g, g, g);
    });
}

void line_aa_batch(uint32_t *dst, std::span<const line_segment> segments, const uint8_t *rgb, uint8_t alpha)
{
    if (render_size.width < 2 || render_size.height < 2)
        return; // no pair fits
    batch.lanes = line_lanes_allowed();
    batch_walks(segments, true);
    const int32_t bands = batch_bands(plain_band_rows());
    count_upright_positions(bands);
    const uint32_t a = 255u - alpha;
    const __m128i colour16 = colour_lanes(rgb);
    for (int32_t b = 0; b < bands; ++b)
        if (!batch_draw_band_turned(dst, b, colour16, a))
            batch_draw_band(dst, b, rgb, colour16, a);
    keep_work_bounded();
}

void line_aa_batch_widened(uint32_t *dst, std::span<const line_segment> segments, const uint8_t *rgb, uint8_t alpha)
{
    const int32_t w = render_size.width, h = render_size.height;
    batch.lanes = line_lanes_allowed();
    if (w < 2 || h < 2) { // no pair fits: the pass alone
        widening.sure.assign(static_cast<size_t>(std::max(w, 0)), 0);
        for (int32_t y = 0; w >= 2 && y < h; ++y)
            widen_row_after(dst + int64_t{y} * w, widening.sure.data(), w);
        return;
    }
    batch_walks(segments, false);
    const int32_t bands = batch_bands(batch_band_rows);
    const uint32_t a = 255u - alpha;
    const __m128i colour16 = colour_lanes(rgb);
    // Blends are left out only where the rule of weak blends holds (an opaque colour with a
    // byte of 255, counts that fit 16 bits) and where the lines blend more pixels than the
    // frame has, so that looking costs less than drawing. On a frame mostly 0 (a cleared one)
    // the pixels' own bytes make few pixels sure: there the heavier pixels are marked, when
    // the walks whose pairs sit on whole pixels could cover the frame, and otherwise the
    // lines are drawn whole.
    const uint32_t full_bytes = (rgb[2] == 255 ? 0xFFu : 0u) | (rgb[1] == 255 ? 0xFF00u : 0u) | (rgb[0] == 255 ? 0xFF0000u : 0u);
    int64_t pairs = 0, whole_pixel_pairs = 0;
    for (const line_walk &wk : batch.walks) {
        pairs += wk.d + 1;
        whole_pixel_pairs += wk.step % 65536 == 0 ? wk.d + 1 : 0;
    }
    const int64_t frame_pixels = int64_t{w} * h;
    bool may_skip = alpha == 255 && full_bytes != 0 && batch.walks.size() < 30000 && pairs > frame_pixels;
    const bool mark_heavy = may_skip && !mostly_not_zero(dst, w, h);
    if (mark_heavy && whole_pixel_pairs < frame_pixels)
        may_skip = false;
    if (may_skip)
        collect_weak_blends(w, bands);
    std::vector<uint8_t> &sure = widening.sure;
    sure.assign(static_cast<size_t>(batch_band_rows) * w, 0);
    for (int32_t b = 0; b < bands; ++b) {
        const int32_t lo = b * batch_band_rows, hi = std::min(h, lo + batch_band_rows) - 1;
        if (may_skip)
            count_band_weak_blends(b, lo, hi, mark_heavy);
        if (!may_skip || !mark_sure_pixels(dst, lo, hi, full_bytes)) {
            std::fill(sure.begin(), sure.end(), 0);
            batch_draw_band(dst, b, rgb, colour16, a);
        } else {
            for (int32_t e = batch.band_start[static_cast<size_t>(b)]; e < batch.band_start[static_cast<size_t>(b) + 1]; ++e) {
                const auto walk = static_cast<size_t>(batch.entries[static_cast<size_t>(e)]);
                if (seen_in_columns(widening.walk_columns[walk].left, widening.walk_columns[walk].right))
                    draw_where_seen(dst, batch.walks[walk], lo, hi, rgb, colour16, a);
            }
        }
        for (int32_t y = lo; y <= hi; ++y)
            widen_row_after(dst + int64_t{y} * w, sure.data() + static_cast<size_t>(y - lo) * w, w);
    }
    keep_work_bounded();
}

void line_aa_forced(uint32_t *dst, int32_t x0, int32_t y0, int32_t x1, int32_t y1, const uint8_t *rgb, uint8_t alpha,
                    walk_body body, int32_t blends)
{
    if (!inside_for_pairs(x0, y0, x1, y1) && (!clipped(x0, y0, x1, y1) || !limit_for_pairs(x0, y0, x1, y1)))
        return;
    const line_walk wk = walk_of(x0, y0, x1, y1);
    const int32_t w = render_size.width;
    const uint32_t a = 255u - alpha;
    const int32_t first = lanes_fit(wk, 0, wk.d) ? positions_with(body, dst, wk, 0, wk.d, rgb, a, blends) : 0;
    const __m128i colour16 = colour_lanes(rgb);
    for (int32_t p = first; p <= wk.d; ++p) {
        const position pos = position_at(wk, p);
        blend_pair_at(dst + int64_t{pos.y} * w + pos.x, wk.x_major ? w : 1, colour16, weights_at(pos.f, a), blends);
    }
}

void line_release_work()
{
    batch = batch_work{};
    widening = widening_work{};
}

void line_aa_callback(uint32_t *dst, int32_t x0, int32_t y0, int32_t x1, int32_t y1, line_colour_fn fn,
                      void *user, uint8_t user_byte, uint8_t skip_first)
{
    if (!clipped(x0, y0, x1, y1))
        return;
    const line_walk wk = walk_of(x0, y0, x1, y1);
    const int32_t w = render_size.width;
    const int64_t last = int64_t{w} * render_size.height; // pixels of the frame
    const int64_t next = wk.x_major ? w : 1;
    for (int32_t p = skip_first ? 1 : 0; p <= wk.d; ++p) {
        position pos = position_at(wk, p);
        const int64_t at = int64_t{pos.y} * w + pos.x;
        const uint32_t colour = fn(static_cast<int32_t>(at * 4), pos.x, pos.y, user, user_byte);
        const uint32_t ca = colour >> 24, a = 255u - ca;
        const uint32_t cb = colour & 0xFF, cg = (colour >> 8) & 0xFF, cr = (colour >> 16) & 0xFF;
        const uint32_t g = 0xFFFFu - pos.f;
        const uint32_t k1 = pos.f + ((a * g) >> 8);
        const uint32_t k2 = g + ((a * pos.f) >> 8);
        // The x-major first pixel takes its colour weight with the product rounded up.
        const uint32_t w1 = wk.x_major ? g - ((a * g + 255) >> 8) : 0xFFFFu - k1;
        const uint32_t w2 = 0xFFFFu - k2;
        auto put = [&](uint32_t &px, uint32_t cw, uint32_t q) {
            uint32_t v = blend_weighted(px, cb, cg, cr, cw, q);
            uint32_t alpha = (px >> 24) + ((cw * ca) >> 16);
            if (alpha > 255)
                alpha = 255;
            px = (v & 0x00FFFFFFu) | (alpha << 24);
        };
        put(dst[at], w1, k1);
        if (at + next < last)
            put(dst[at + next], w2, k2);
    }
}

void line_coltab(uint32_t *dst, int32_t x0, int32_t y0, int32_t x1, int32_t y1, const uint8_t *rgb,
                 uint8_t k)
{
    if (k > 127 || !clipped(x0, y0, x1, y1))
        return;
    const uint8_t *keep = coltab[127 - k];
    const uint8_t *add = coltab[k];
    const uint32_t tb = add[rgb[2]], tg = add[rgb[1]], tr = add[rgb[0]];
    // A weight that adds nothing and keeps every value leaves every pixel as it was.
    if (tb == 0 && tg == 0 && tr == 0 && table_row_is_identity(keep))
        return;
    auto mix = [&](uint32_t &px) {
        uint32_t b = (keep[px & 0xFF] + tb) & 0xFF;
        uint32_t g = (keep[(px >> 8) & 0xFF] + tg) & 0xFF;
        uint32_t r = (keep[(px >> 16) & 0xFF] + tr) & 0xFF;
        px = (px & 0xFF000000u) | (r << 16) | (g << 8) | b;
    };
    const line_walk wk = walk_of(x0, y0, x1, y1);
    const int32_t w = render_size.width;
    if (wk.step == 0) { // a row or a column: the pixels follow at a fixed distance
        const position first = position_at(wk, 0);
        uint32_t *px = dst + int64_t{first.y} * w + first.x;
        const int64_t stride = wk.x_major ? 1 : w;
        for (int32_t p = 0; p <= wk.d; ++p, px += stride)
            mix(*px);
        return;
    }
    for (int32_t p = 0; p <= wk.d; ++p) {
        position pos = position_at(wk, p);
        mix(dst[int64_t{pos.y} * w + pos.x]);
    }
}
