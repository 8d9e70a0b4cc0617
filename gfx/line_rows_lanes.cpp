// The antialiased walks' pixel pairs in AVX2 and AVX-512 lanes. A horizontal walk gives every
// position the same two weights (its row and the row below), so whole runs of eight or sixteen
// pixels of each row are mixed in 16-bit lanes with one weight; the other walks along x take
// sixteen positions at a time on the rows they reach, or gathered, and the walks along y their
// pairs gathered. Which body draws a walk is chosen in line_dispatch.h.
//
// GCC 12 warns of the deliberately undefined vectors inside its own AVX-512 intrinsics; the
// header is taken here first, so that the warnings stay off wherever its functions are inlined.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"
#include <immintrin.h>
#pragma GCC diagnostic pop

#include "gfx/line_rows_lanes.h"
#include "gfx/line_blend_avx512.h"

#include <algorithm>

namespace {

// Eight pixels mixed with the colour at one keep weight, their A bytes kept.
__attribute__((target("avx2"))) inline __m256i mix_eight(__m256i px, __m256i colour_part, __m256i keep)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i low = _mm256_add_epi16(colour_part, _mm256_mulhi_epu16(_mm256_unpacklo_epi8(px, zero), keep));
    const __m256i high = _mm256_add_epi16(colour_part, _mm256_mulhi_epu16(_mm256_unpackhi_epi8(px, zero), keep));
    return _mm256_blendv_epi8(px, _mm256_packus_epi16(low, high), _mm256_set1_epi32(0x00FFFFFF));
}

} // namespace

__attribute__((target("avx2"))) int32_t blend_rows_avx2(uint32_t *px, int32_t count, int64_t pitch,
                                                       __m128i colour_pair, uint32_t keep_row, uint32_t keep_below)
{
    const __m256i colour16 = _mm256_broadcastsi128_si256(colour_pair);
    const __m256i row_keep = _mm256_set1_epi16(static_cast<int16_t>(keep_row));
    const __m256i below_keep = _mm256_set1_epi16(static_cast<int16_t>(keep_below));
    // The colour's share is the same for every pixel of a row.
    const __m256i row_colour = _mm256_mulhi_epu16(colour16, _mm256_xor_si256(row_keep, _mm256_set1_epi16(-1)));
    const __m256i below_colour = _mm256_mulhi_epu16(colour16, _mm256_xor_si256(below_keep, _mm256_set1_epi16(-1)));
    int32_t i = 0;
    for (; i + 8 <= count; i += 8) {
        auto *row = reinterpret_cast<__m256i *>(px + i);
        auto *below = reinterpret_cast<__m256i *>(px + i + pitch);
        _mm256_storeu_si256(row, mix_eight(_mm256_loadu_si256(row), row_colour, row_keep));
        _mm256_storeu_si256(below, mix_eight(_mm256_loadu_si256(below), below_colour, below_keep));
    }
    return i;
}

#define WL_AVX512 __attribute__((target("avx2,avx512f,avx512bw,avx512vl")))

namespace {

// mix_eight on sixteen pixels.
WL_AVX512 inline __m512i mix_sixteen(__m512i px, __m512i colour_part, __m512i keep)
{
    const __m512i zero = _mm512_setzero_si512();
    const __m512i low = _mm512_add_epi16(colour_part, _mm512_mulhi_epu16(_mm512_unpacklo_epi8(px, zero), keep));
    const __m512i high = _mm512_add_epi16(colour_part, _mm512_mulhi_epu16(_mm512_unpackhi_epi8(px, zero), keep));
    return _mm512_mask_mov_epi8(px, 0x7777777777777777ull, _mm512_packus_epi16(low, high));
}

} // namespace

WL_AVX512 int32_t blend_row_avx512(uint32_t *px, int32_t count, __m128i colour_pair, uint32_t keep)
{
    const __m512i colour16 = _mm512_broadcast_i32x4(colour_pair);
    const __m512i row_keep = _mm512_set1_epi16(static_cast<int16_t>(keep));
    const __m512i row_colour = _mm512_mulhi_epu16(colour16, _mm512_xor_si512(row_keep, _mm512_set1_epi16(-1)));
    int32_t i = 0;
    for (; i + 16 <= count; i += 16) {
        uint32_t *at = px + i;
        _mm512_storeu_si512(at, mix_sixteen(_mm512_loadu_si512(at), row_colour, row_keep));
    }
    if (i + 8 <= count) {
        auto *at = reinterpret_cast<__m256i *>(px + i);
        const __m256i out = mix_eight(_mm256_loadu_si256(at), _mm512_castsi512_si256(row_colour),
                                      _mm512_castsi512_si256(row_keep));
        _mm256_storeu_si256(at, out);
        i += 8;
    }
    return i;
}

__attribute__((target("avx2"))) int32_t blend_row_avx2(uint32_t *px, int32_t count, __m128i colour_pair, uint32_t keep)
{
    const __m256i colour16 = _mm256_broadcastsi128_si256(colour_pair);
    const __m256i row_keep = _mm256_set1_epi16(static_cast<int16_t>(keep));
    const __m256i row_colour = _mm256_mulhi_epu16(colour16, _mm256_xor_si256(row_keep, _mm256_set1_epi16(-1)));
    int32_t i = 0;
    for (; i + 8 <= count; i += 8) {
        auto *at = reinterpret_cast<__m256i *>(px + i);
        _mm256_storeu_si256(at, mix_eight(_mm256_loadu_si256(at), row_colour, row_keep));
    }
    return i;
}

namespace {

// line_blend_avx512 taken blends times over: the bytes that as many blends of the pixels,
// each stored and loaded again, leave (the blend reads nothing but the pixel it changes).
template <int blends>
WL_AVX512 inline __m512i blend_sixteen_times(__m512i px, __m512i keeps, __m512i colour16)
{
    for (int k = 0; k < blends; ++k)
        px = line_blend_avx512(px, keeps, colour16);
    return px;
}

// The steps of sixteen positions from the first one: lane i's i x step.
WL_AVX512 inline __m512i lane_steps_of(int64_t step)
{
    return _mm512_mullo_epi32(_mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15),
                              _mm512_set1_epi32(static_cast<int32_t>(step)));
}

// Sixteen positions from the one whose minor coordinate is m: each lane's sum (m's fraction
// plus its steps, whose bits from 16 up give the lane's row or column from m's), and the keep
// weights of its pair's first and second pixel, f + (a g >> 8) and g + (a f >> 8) for the
// lane's fraction f and g = 0xFFFF - f; at alpha 255 (a 0) the fractions themselves.
struct sixteen_positions {
    __m512i sum, keep_first, keep_second;
};

WL_AVX512 inline sixteen_positions sixteen_positions_at(int64_t m, __m512i lane_steps, __m512i av, uint32_t a)
{
    const __m512i frac = _mm512_set1_epi32(0xFFFF);
    const __m512i sum = _mm512_add_epi32(_mm512_set1_epi32(static_cast<int32_t>(m & 0xFFFF)), lane_steps);
    const __m512i f = _mm512_and_si512(sum, frac);
    const __m512i g = _mm512_sub_epi32(frac, f);
    if (a == 0)
        return {sum, f, g};
    return {sum, _mm512_add_epi32(f, _mm512_srli_epi32(_mm512_mullo_epi32(av, g), 8)),
            _mm512_add_epi32(g, _mm512_srli_epi32(_mm512_mullo_epi32(av, f), 8))};
}

// Sixteen positions at a time, from row r of the first one: lane i's minor coordinate is r x
// 65536 + (m & 0xFFFF) + i x step for the first one's m, so its fraction is that sum's low
// bits, and its row r or (with 16 |step| below 65536) the next row the walk reaches, as the sum
// leaves 0..65535. The pixels of the lanes on one row lie next to one another along it and the
// row below; when the sixteen take two rows, the middle of the three rows they reach takes
// every lane's pixel, the second pixel of the lanes on the upper row and the first of the
// others. The last positions are drawn under a mask of the lanes up to last.
template <int blends>
WL_AVX512 int32_t row_positions_times(uint32_t *dst, int32_t w, int32_t major0, int64_t m0, int64_t step, int32_t p,
                                       int32_t last, __m128i colour_pair, uint32_t a)
{
    const __m512i colour16 = _mm512_broadcast_i32x4(colour_pair);
    const __m512i av = _mm512_set1_epi32(static_cast<int32_t>(a));
    const __m512i lane_steps = lane_steps_of(step);
    // A lane lies on the upper of two rows when its sum is below 65536 (the walk going down)
    // or below 0 (going up).
    const __m512i upper_below = _mm512_set1_epi32(step > 0 ? 65536 : 0);
    for (; p <= last; p += 16) {
        const int32_t left = last - p + 1;
        const __mmask16 lanes = left >= 16 ? __mmask16{0xFFFF} : static_cast<__mmask16>((1u << left) - 1);
        const int64_t m = m0 + p * step, row = m >> 16;
        const int64_t end_row = (m0 + (p + std::min(left, 16) - 1) * step) >> 16;
        const sixteen_positions at_m = sixteen_positions_at(m, lane_steps, av, a);
        const __m512i sum = at_m.sum, k1 = at_m.keep_first, k2 = at_m.keep_second;
        if (end_row == row && left >= 16) {
            uint32_t *upper = dst + row * w + major0 + p;
            _mm512_storeu_si512(upper, blend_sixteen_times<blends>(_mm512_loadu_si512(upper), k1, colour16));
            _mm512_storeu_si512(upper + w, blend_sixteen_times<blends>(_mm512_loadu_si512(upper + w), k2, colour16));
            continue;
        }
        const __mmask16 on_upper = end_row == row ? lanes : lanes & _mm512_cmplt_epi32_mask(sum, upper_below);
        const __mmask16 on_lower = lanes & static_cast<__mmask16>(~on_upper);
        uint32_t *top = dst + std::min(row, end_row) * w + major0 + p, *middle = top + w, *bottom = middle + w;
        _mm512_mask_storeu_epi32(top, on_upper,
                                 blend_sixteen_times<blends>(_mm512_maskz_loadu_epi32(on_upper, top), k1, colour16));
        const __m512i middle_keeps = _mm512_mask_blend_epi32(on_upper, k1, k2);
        _mm512_mask_storeu_epi32(middle, lanes,
                                 blend_sixteen_times<blends>(_mm512_maskz_loadu_epi32(lanes, middle), middle_keeps, colour16));
        if (on_lower != 0)
            _mm512_mask_storeu_epi32(bottom, on_lower,
                                     blend_sixteen_times<blends>(_mm512_maskz_loadu_epi32(on_lower, bottom), k2, colour16));
    }
    return last + 1;
}

// The sixteen positions of a walk along x from position p, up to last: the lanes that lie on
// the walk, the first one's row, each lane's row relative to it and the rows of the first and
// last lane (top and bottom, relative to that row: the walk's rows are monotone).
struct slanted_sixteen {
    __mmask16 lanes;
    int64_t row;
    sixteen_positions at_m;
    __m512i rows;
    int32_t top, bottom;
};

WL_AVX512 inline slanted_sixteen slanted_sixteen_at(int64_t m0, int64_t step, int32_t p, int32_t last,
                                                    __m512i lane_steps, __m512i av, uint32_t a)
{
    const int32_t left = last - p + 1, count = std::min(left, 16);
    const __mmask16 lanes = left >= 16 ? __mmask16{0xFFFF} : static_cast<__mmask16>((1u << left) - 1);
    const int64_t m = m0 + p * step;
    const auto start = static_cast<int32_t>(m & 0xFFFF);
    const sixteen_positions at_m = sixteen_positions_at(m, lane_steps, av, a);
    const int32_t end = static_cast<int32_t>((int64_t{start} + (count - 1) * step) >> 16);
    return {lanes, m >> 16, at_m, _mm512_srai_epi32(at_m.sum, 16), std::min(0, end), std::max(0, end)};
}

// Sixteen positions at a time of a walk along x that may move a row at every position (|step|
// below 65536): lane i lies on row r + ((m & 0xFFFF) + i x step >> 16) of the first one's row r,
// the shift arithmetic, so that with m = r x 65536 + that sum its row and fraction are those of
// m >> 16 and m & 0xFFFF. Each row from the sixteen's top row to the row below their bottom one
// is blended under a mask of the lanes whose pixel it holds: the first pixel of the lanes on it
// and the second of those on the row above. One walk takes no pixel twice, so the rows' order
// does not change a byte. The last positions are drawn under a mask of the lanes up to last.
template <int blends>
WL_AVX512 int32_t slanted_rows_times(uint32_t *dst, int32_t w, int32_t major0, int64_t m0, int64_t step, int32_t p,
                                       int32_t last, __m128i colour_pair, uint32_t a)
{
    const __m512i colour16 = _mm512_broadcast_i32x4(colour_pair);
    const __m512i av = _mm512_set1_epi32(static_cast<int32_t>(a));
    const __m512i lane_steps = lane_steps_of(step);
    for (; p <= last; p += 16) {
        const slanted_sixteen c = slanted_sixteen_at(m0, step, p, last, lane_steps, av, a);
        const __mmask16 lanes = c.lanes;
        const __m512i rows = c.rows, k1 = c.at_m.keep_first, k2 = c.at_m.keep_second;
        uint32_t *at = dst + (c.row + c.top) * w + major0 + p;
        for (int32_t t = c.top; t <= c.bottom + 1; ++t, at += w) {
            const __mmask16 first = lanes & _mm512_cmpeq_epi32_mask(rows, _mm512_set1_epi32(t));
            const __mmask16 second = lanes & _mm512_cmpeq_epi32_mask(rows, _mm512_set1_epi32(t - 1));
            const __mmask16 both = first | second;
            const __m512i keeps = _mm512_mask_blend_epi32(second, k1, k2);
            _mm512_mask_storeu_epi32(at, both, blend_sixteen_times<blends>(_mm512_maskz_loadu_epi32(both, at), keeps, colour16));
        }
    }
    return last + 1;
}

// slanted_rows_times with the blends run in lanes: each row from the sixteen's top row to the
// row below their bottom one holds the first pixel of the lanes on it and the second of those
// on the row above; it is read under a mask of those lanes, and each lane takes its two pixels
// from the rows that hold them, so that the blends run once on the sixteen first pixels and once
// on the sixteen second ones rather than on every row. The rows are written back under the same
// masks. One walk takes no pixel twice, so no two writes meet. The last positions are drawn
// under a mask of the lanes up to last.
template <int blends>
WL_AVX512 int32_t slanted_lanes_times(uint32_t *dst, int32_t w, int32_t major0, int64_t m0, int64_t step, int32_t p,
                                        int32_t last, __m128i colour_pair, uint32_t a)
{
    const __m512i colour16 = _mm512_broadcast_i32x4(colour_pair);
    const __m512i av = _mm512_set1_epi32(static_cast<int32_t>(a));
    const __m512i lane_steps = lane_steps_of(step);
    for (; p <= last; p += 16) {
        const slanted_sixteen c = slanted_sixteen_at(m0, step, p, last, lane_steps, av, a);
        const __mmask16 lanes = c.lanes;
        const __m512i rows = c.rows;
        const sixteen_positions &at_m = c.at_m;
        const int32_t top = c.top, bottom = c.bottom;
        uint32_t *const top_row = dst + (c.row + top) * w + major0 + p;
        __m512i firsts = _mm512_setzero_si512(), seconds = _mm512_setzero_si512();
        __mmask16 above = 0; // the lanes on the row above row t
        uint32_t *at = top_row;
        for (int32_t t = top; t <= bottom + 1; ++t, at += w) {
            const __mmask16 on = lanes & _mm512_cmpeq_epi32_mask(rows, _mm512_set1_epi32(t));
            const __m512i px = _mm512_maskz_loadu_epi32(on | above, at);
            firsts = _mm512_mask_mov_epi32(firsts, on, px);
            seconds = _mm512_mask_mov_epi32(seconds, above, px);
            above = on;
        }
        firsts = blend_sixteen_times<blends>(firsts, at_m.keep_first, colour16);
        seconds = blend_sixteen_times<blends>(seconds, at_m.keep_second, colour16);
        above = 0;
        at = top_row;
        for (int32_t t = top; t <= bottom + 1; ++t, at += w) {
            const __mmask16 on = lanes & _mm512_cmpeq_epi32_mask(rows, _mm512_set1_epi32(t));
            _mm512_mask_storeu_epi32(at, on | above, _mm512_mask_blend_epi32(above, firsts, seconds));
            above = on;
        }
    }
    return last + 1;
}

// Sixteen positions at a time of a walk along x that moves a row every one to three positions:
// lane i's pair is the pixel on column major0 + p + i and row r + ((m & 0xFFFF) + i x step >> 16)
// of the first one's row r (as in slanted_rows_times), and the pixel below it, gathered,
// blended and scattered. The lanes' pixels lie in columns of their own, so no two lanes meet at
// a pixel and the scatter writes each pixel once, whatever its order. The last positions are
// drawn under a mask of the lanes up to last.
template <int blends>
WL_AVX512 int32_t steep_positions_times(uint32_t *dst, int32_t w, int32_t major0, int64_t m0, int64_t step, int32_t p,
                                         int32_t last, __m128i colour_pair, uint32_t a)
{
    const __m512i colour16 = _mm512_broadcast_i32x4(colour_pair);
    const __m512i av = _mm512_set1_epi32(static_cast<int32_t>(a));
    const __m512i lane = _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    const __m512i lane_steps = lane_steps_of(step);
    const __m512i width = _mm512_set1_epi32(w);
    for (; p <= last; p += 16) {
        const int32_t left = last - p + 1;
        const __mmask16 lanes = left >= 16 ? __mmask16{0xFFFF} : static_cast<__mmask16>((1u << left) - 1);
        const int64_t m = m0 + p * step;
        const sixteen_positions at_m = sixteen_positions_at(m, lane_steps, av, a);
        const __m512i sum = at_m.sum, k1 = at_m.keep_first, k2 = at_m.keep_second;
        // Each lane's upper pixel from the first position's one on, and its lower one a row on.
        const __m512i upper = _mm512_add_epi32(_mm512_mullo_epi32(_mm512_srai_epi32(sum, 16), width), lane);
        const __m512i lower = _mm512_add_epi32(upper, width);
        uint32_t *origin = dst + (m >> 16) * w + major0 + p;
        const __m512i zero = _mm512_setzero_si512();
        const __m512i firsts = _mm512_mask_i32gather_epi32(zero, lanes, upper, origin, 4);
        const __m512i seconds = _mm512_mask_i32gather_epi32(zero, lanes, lower, origin, 4);
        _mm512_mask_i32scatter_epi32(origin, lanes, upper, blend_sixteen_times<blends>(firsts, k1, colour16), 4);
        _mm512_mask_i32scatter_epi32(origin, lanes, lower, blend_sixteen_times<blends>(seconds, k2, colour16), 4);
    }
    return last + 1;
}

// Sixteen positions at a time of an upright walk (along y: position q on row major0 + q and
// column (m0 + q x step) >> 16, its pair that pixel and the one right of it): lane i's pair lies
// on row major0 + p + i at column r + ((m & 0xFFFF) + i x step >> 16) of the first one's column
// r, its two pixels next to one another, so each pair is gathered and scattered as one 64-bit
// element, eight pairs a time. The lanes' pairs lie on rows of their own, so no two lanes meet
// at a pixel. The last positions are drawn under a mask of the lanes up to last.
template <int blends>
WL_AVX512 int32_t upright_positions_times(uint32_t *dst, int32_t w, int32_t major0, int64_t m0, int64_t step, int32_t p,
                                           int32_t last, __m128i colour_pair, uint32_t a)
{
    const __m512i colour16 = _mm512_broadcast_i32x4(colour_pair);
    const __m512i av = _mm512_set1_epi32(static_cast<int32_t>(a));
    const __m512i lane = _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    const __m512i lane_steps = lane_steps_of(step);
    const __m512i lane_rows = _mm512_mullo_epi32(lane, _mm512_set1_epi32(w));
    // The keep weights of lanes 0..7 and of 8..15, each pair's first and second in turn.
    const __m512i low_pairs = _mm512_setr_epi32(0, 16, 1, 17, 2, 18, 3, 19, 4, 20, 5, 21, 6, 22, 7, 23);
    const __m512i high_pairs = _mm512_setr_epi32(8, 24, 9, 25, 10, 26, 11, 27, 12, 28, 13, 29, 14, 30, 15, 31);
    for (; p <= last; p += 16) {
        const int32_t left = last - p + 1;
        const __mmask16 lanes = left >= 16 ? __mmask16{0xFFFF} : static_cast<__mmask16>((1u << left) - 1);
        const int64_t m = m0 + p * step;
        const sixteen_positions at_m = sixteen_positions_at(m, lane_steps, av, a);
        const __m512i sum = at_m.sum, k1 = at_m.keep_first, k2 = at_m.keep_second;
        const __m512i at = _mm512_add_epi32(lane_rows, _mm512_srai_epi32(sum, 16));
        uint32_t *origin = dst + int64_t{major0 + p} * w + (m >> 16);
        const __m256i at_low = _mm512_castsi512_si256(at), at_high = _mm512_extracti64x4_epi64(at, 1);
        const auto mask_low = static_cast<__mmask8>(lanes & 0xFF), mask_high = static_cast<__mmask8>(lanes >> 8);
        const __m512i zero = _mm512_setzero_si512();
        const __m512i pairs_low = _mm512_mask_i32gather_epi64(zero, mask_low, at_low, origin, 4);
        const __m512i out_low =
            blend_sixteen_times<blends>(pairs_low, _mm512_permutex2var_epi32(k1, low_pairs, k2), colour16);
        _mm512_mask_i32scatter_epi64(origin, mask_low, at_low, out_low, 4);
        if (mask_high == 0)
            continue;
        const __m512i pairs_high = _mm512_mask_i32gather_epi64(zero, mask_high, at_high, origin, 4);
        const __m512i out_high =
            blend_sixteen_times<blends>(pairs_high, _mm512_permutex2var_epi32(k1, high_pairs, k2), colour16);
        _mm512_mask_i32scatter_epi64(origin, mask_high, at_high, out_high, 4);
    }
    return last + 1;
}

// Positions t0..t1 (major coordinates) of a pair of walks A and B along the same axis, drawn
// as A B A B one after another would draw them, sixteen major coordinates at a time. At major
// coordinate t each walk takes the pixel on minor coordinate r = m(t) >> 16 and the one after it
// (r + 1), A's m(t) = ma + (t - t0) x sa and B's mb + (t - t0) x sb; pixel (t, r) lies at
// dst + t x major_pitch + r x minor_pitch. Along one axis the two walks meet only at a common
// t, so each lane holds all that both walks do to its four pixel places: A's two blended, any
// of B's that are the same pixels taken over, B's two blended, taken back, twice over. Places
// that are the same pixel hold the same bytes at the end, so the four scatters may write them
// in any order.
WL_AVX512 void pair_positions_body(uint32_t *dst, int64_t major_pitch, int64_t minor_pitch, int32_t t0, int32_t t1,
                                     int64_t ma, int64_t sa, int64_t mb, int64_t sb, __m128i colour_pair, uint32_t a)
{
    const __m512i colour16 = _mm512_broadcast_i32x4(colour_pair);
    const __m512i av = _mm512_set1_epi32(static_cast<int32_t>(a));
    const __m512i lane = _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    const __m512i lane_major = _mm512_mullo_epi32(lane, _mm512_set1_epi32(static_cast<int32_t>(major_pitch)));
    const __m512i minor = _mm512_set1_epi32(static_cast<int32_t>(minor_pitch));
    const __m512i steps_a = lane_steps_of(sa), steps_b = lane_steps_of(sb);
    const __m512i zero = _mm512_setzero_si512(), one = _mm512_set1_epi32(1);
    for (int32_t t = t0; t <= t1; t += 16) {
        const int32_t left = t1 - t + 1;
        const __mmask16 lanes = left >= 16 ? __mmask16{0xFFFF} : static_cast<__mmask16>((1u << left) - 1);
        const int64_t m_a = ma + (t - t0) * sa, m_b = mb + (t - t0) * sb;
        const sixteen_positions at_a = sixteen_positions_at(m_a, steps_a, av, a);
        const sixteen_positions at_b = sixteen_positions_at(m_b, steps_b, av, a);
        // Each lane's minor coordinate of A's and B's first pixel, from A's first lane's.
        const __m512i row_a = _mm512_srai_epi32(at_a.sum, 16);
        const __m512i row_b = _mm512_add_epi32(_mm512_set1_epi32(static_cast<int32_t>((m_b >> 16) - (m_a >> 16))),
                                               _mm512_srai_epi32(at_b.sum, 16));
        const __mmask16 same = _mm512_cmpeq_epi32_mask(row_a, row_b);                          // B1 = A1, B2 = A2
        const __mmask16 b_below = _mm512_cmpeq_epi32_mask(_mm512_add_epi32(row_a, one), row_b); // B1 = A2
        const __mmask16 b_above = _mm512_cmpeq_epi32_mask(row_a, _mm512_add_epi32(row_b, one)); // B2 = A1
        uint32_t *origin = dst + t * major_pitch + (m_a >> 16) * minor_pitch;
        const __m512i at_a1 = _mm512_add_epi32(lane_major, _mm512_mullo_epi32(row_a, minor));
        const __m512i at_a2 = _mm512_add_epi32(at_a1, minor);
        const __m512i at_b1 = _mm512_add_epi32(lane_major, _mm512_mullo_epi32(row_b, minor));
        const __m512i at_b2 = _mm512_add_epi32(at_b1, minor);
        __m512i a1 = _mm512_mask_i32gather_epi32(zero, lanes, at_a1, origin, 4);
        __m512i a2 = _mm512_mask_i32gather_epi32(zero, lanes, at_a2, origin, 4);
        __m512i b1 = _mm512_mask_i32gather_epi32(zero, lanes, at_b1, origin, 4);
        __m512i b2 = _mm512_mask_i32gather_epi32(zero, lanes, at_b2, origin, 4);
        for (int turn = 0; turn < 2; ++turn) {
            a1 = line_blend_avx512(a1, at_a.keep_first, colour16);
            a2 = line_blend_avx512(a2, at_a.keep_second, colour16);
            b1 = _mm512_mask_mov_epi32(_mm512_mask_mov_epi32(b1, same, a1), b_below, a2);
            b2 = _mm512_mask_mov_epi32(_mm512_mask_mov_epi32(b2, same, a2), b_above, a1);
            b1 = line_blend_avx512(b1, at_b.keep_first, colour16);
            b2 = line_blend_avx512(b2, at_b.keep_second, colour16);
            a1 = _mm512_mask_mov_epi32(_mm512_mask_mov_epi32(a1, same, b1), b_above, b2);
            a2 = _mm512_mask_mov_epi32(_mm512_mask_mov_epi32(a2, same, b2), b_below, b1);
        }
        _mm512_mask_i32scatter_epi32(origin, lanes, at_a1, a1, 4);
        _mm512_mask_i32scatter_epi32(origin, lanes, at_a2, a2, 4);
        _mm512_mask_i32scatter_epi32(origin, lanes, at_b1, b1, 4);
        _mm512_mask_i32scatter_epi32(origin, lanes, at_b2, b2, 4);
    }
}

// Positions p .. p + count - 1 of a walk along x that all lie on one row, the pixel of each
// pair on the row drawn (row_px: that pixel of position p) and its other pixel left alone:
// sixteen at a time, the last ones under a mask. The keep weight is the pair's first (second
// false) or second one; m: the minor coordinate of position p.
template <int blends>
WL_AVX512 void row_side_times(uint32_t *row_px, int64_t m, int64_t step, int32_t count, bool second,
                               __m128i colour_pair, uint32_t a)
{
    const __m512i colour16 = _mm512_broadcast_i32x4(colour_pair);
    const __m512i frac = _mm512_set1_epi32(0xFFFF), av = _mm512_set1_epi32(static_cast<int32_t>(a));
    const __m512i lane_steps = lane_steps_of(step);
    for (int32_t i = 0; i < count; i += 16, m += 16 * step) {
        const __mmask16 lanes = count - i >= 16 ? __mmask16{0xFFFF} : static_cast<__mmask16>((1u << (count - i)) - 1);
        const __m512i f = _mm512_and_si512(
            _mm512_add_epi32(_mm512_set1_epi32(static_cast<int32_t>(m & 0xFFFF)), lane_steps), frac);
        const __m512i g = _mm512_sub_epi32(frac, f);
        // keep_first: f + (a g >> 8); keep_second: g + (a f >> 8).
        const __m512i own = second ? g : f, other = second ? f : g;
        const __m512i keep = _mm512_add_epi32(own, _mm512_srli_epi32(_mm512_mullo_epi32(av, other), 8));
        uint32_t *at = row_px + i;
        _mm512_mask_storeu_epi32(at, lanes, blend_sixteen_times<blends>(_mm512_maskz_loadu_epi32(lanes, at), keep, colour16));
    }
}

} // namespace

int32_t row_positions_avx512(uint32_t *dst, int32_t w, int32_t major0, int64_t m0, int64_t step, int32_t p,
                             int32_t last, __m128i colour16, uint32_t a, int32_t blends)
{
    return blends == 2 ? row_positions_times<2>(dst, w, major0, m0, step, p, last, colour16, a)
                       : row_positions_times<1>(dst, w, major0, m0, step, p, last, colour16, a);
}

int32_t slanted_positions_avx512(uint32_t *dst, int32_t w, int32_t major0, int64_t m0, int64_t step, int32_t p,
                                 int32_t last, __m128i colour16, uint32_t a, int32_t blends)
{
    // A walk blended twice takes its blends in lanes, where they run once for the sixteen
    // positions; one blended once, by rows, where each row's single blend costs less than
    // picking the lanes' pixels out of the rows and putting them back.
    return blends == 2 ? slanted_lanes_times<2>(dst, w, major0, m0, step, p, last, colour16, a)
                       : slanted_rows_times<1>(dst, w, major0, m0, step, p, last, colour16, a);
}

int32_t steep_positions_avx512(uint32_t *dst, int32_t w, int32_t major0, int64_t m0, int64_t step, int32_t p,
                               int32_t last, __m128i colour16, uint32_t a, int32_t blends)
{
    return blends == 2 ? steep_positions_times<2>(dst, w, major0, m0, step, p, last, colour16, a)
                       : steep_positions_times<1>(dst, w, major0, m0, step, p, last, colour16, a);
}

int32_t upright_positions_avx512(uint32_t *dst, int32_t w, int32_t major0, int64_t m0, int64_t step, int32_t p,
                                 int32_t last, __m128i colour16, uint32_t a, int32_t blends)
{
    return blends == 2 ? upright_positions_times<2>(dst, w, major0, m0, step, p, last, colour16, a)
                       : upright_positions_times<1>(dst, w, major0, m0, step, p, last, colour16, a);
}

void row_side_positions_avx512(uint32_t *row_px, int64_t m, int64_t step, int32_t count, bool second,
                               __m128i colour16, uint32_t a, int32_t blends)
{
    if (blends == 2)
        row_side_times<2>(row_px, m, step, count, second, colour16, a);
    else
        row_side_times<1>(row_px, m, step, count, second, colour16, a);
}

void pair_positions_avx512(uint32_t *dst, int64_t major_pitch, int64_t minor_pitch, int32_t t0, int32_t t1, int64_t ma,
                           int64_t sa, int64_t mb, int64_t sb, __m128i colour16, uint32_t a)
{
    pair_positions_body(dst, major_pitch, minor_pitch, t0, t1, ma, sa, mb, sb, colour16, a);
}
