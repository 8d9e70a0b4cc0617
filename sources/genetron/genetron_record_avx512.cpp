// A straight chain's stamps recorded sixteen at a time (AVX-512): the sixteen bytes of the
// second picture that move the source are read in one load, the source's positions are the
// running sums of their steps, each wrapped once into the picture, and the sixteen records
// and spans are put together in the lanes and stored in four and two steps.
#include "sources/genetron/genetron_record_avx512.h"

#include "gfx/blend_replay_tile.h"

#include <immintrin.h>

#include <algorithm>
#include <cstdlib>

// GCC 12 warns of the deliberately undefined vectors inside its own AVX-512 intrinsics,
// wherever they are inlined.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"

namespace {

// The largest size of one of the source's steps (b - rest) >> 2 over the bytes b.
int64_t largest_step(int32_t rest)
{
    return std::max(std::llabs((int64_t{0} - rest) >> 2), std::llabs((int64_t{255} - rest) >> 2));
}

#define AVX512_BODY __attribute__((target("avx512f,avx512bw,avx512vl"))) inline

// Lane k holds the sum of lanes 0 .. k of x.
AVX512_BODY __m512i running_sums(__m512i x)
{
    const __m512i zero = _mm512_setzero_si512();
    x = _mm512_add_epi32(x, _mm512_alignr_epi32(x, zero, 15)); // lane k - 1 added to lane k
    x = _mm512_add_epi32(x, _mm512_alignr_epi32(x, zero, 14));
    x = _mm512_add_epi32(x, _mm512_alignr_epi32(x, zero, 12));
    return _mm512_add_epi32(x, _mm512_alignr_epi32(x, zero, 8));
}

// t wrapped into 0 .. n - 1, for t from -2 n to 3 n - 1.
AVX512_BODY __m512i wrap_twice(__m512i t, __m512i n)
{
    const __m512i zero = _mm512_setzero_si512();
    t = _mm512_mask_add_epi32(t, _mm512_cmplt_epi32_mask(t, zero), t, n);
    t = _mm512_mask_add_epi32(t, _mm512_cmplt_epi32_mask(t, zero), t, n);
    t = _mm512_mask_sub_epi32(t, _mm512_cmpge_epi32_mask(t, n), t, n);
    return _mm512_mask_sub_epi32(t, _mm512_cmpge_epi32_mask(t, n), t, n);
}

AVX512_BODY int32_t last_lane(__m512i x)
{
    return _mm_extract_epi32(_mm512_extracti32x4_epi32(x, 3), 3);
}

#undef AVX512_BODY

} // namespace

bool genetron_sixteen_fits(const genetron_straight_chain &c)
{
    return 8 * largest_step(c.rest_x) <= c.w && 8 * largest_step(c.rest_y) <= c.h;
}

__attribute__((target("avx512f,avx512bw,avx512vl"))) void
genetron_record_sixteen_avx512(blend_replay &r, const genetron_straight_chain &c, const int32_t *ahead, genetron_straight_walk &at)
{
    const __m512i w = _mm512_set1_epi32(c.w), h = _mm512_set1_epi32(c.h);
    // The stamps' bytes, four apart: the low byte of each 32-bit lane.
    const __m512i b = _mm512_and_si512(_mm512_loadu_si512(c.p2 + at.p), _mm512_set1_epi32(0xFF));
    const __m512i step_x = _mm512_srai_epi32(_mm512_sub_epi32(b, _mm512_set1_epi32(c.rest_x)), 2);
    const __m512i step_y = _mm512_srai_epi32(_mm512_sub_epi32(b, _mm512_set1_epi32(c.rest_y)), 2);
    // Each source position is the last one plus the steps' running sum, wrapped: the same as
    // a wrap after every step, since each wrap leaves the position's remainder as it is. The
    // sums lie within two sides of the last position (genetron_sixteen_fits).
    const __m512i su = wrap_twice(_mm512_add_epi32(_mm512_set1_epi32(static_cast<int32_t>(at.su)), running_sums(step_x)), w);
    const __m512i sv = wrap_twice(_mm512_add_epi32(_mm512_set1_epi32(static_cast<int32_t>(at.sv)), running_sums(step_y)), h);
    // The columns: the last one plus (k + 1) dx wrapped, both inside the width, wrapped once.
    __m512i u = _mm512_add_epi32(_mm512_set1_epi32(at.u), _mm512_loadu_si512(ahead));
    u = _mm512_mask_sub_epi32(u, _mm512_cmpge_epi32_mask(u, w), u, w);
    const __m512i v = _mm512_set1_epi32(c.v);
    // The clip: the right end at the stamp's, the frame's and the picture's edges, the bottom
    // at the rows' end and the picture's.
    const __m512i x1 = _mm512_min_epi32(_mm512_min_epi32(_mm512_add_epi32(u, _mm512_set1_epi32(c.s)), w),
                                        _mm512_add_epi32(_mm512_sub_epi32(u, su), w));
    const __m512i y1 = _mm512_min_epi32(_mm512_set1_epi32(c.row_end), _mm512_add_epi32(_mm512_sub_epi32(v, sv), h));
    // The records' four 32-bit words: (x0, y0), (x1, y1), (sx, sy), and 0 (no colour, no fill).
    const __m512i corner = _mm512_or_si512(u, _mm512_slli_epi32(v, 16));
    const __m512i end = _mm512_or_si512(x1, _mm512_slli_epi32(y1, 16));
    const __m512i source = _mm512_or_si512(su, _mm512_slli_epi32(sv, 16));
    const __m512i zero = _mm512_setzero_si512();
    // Within each 128-bit lane (stamps 4 j .. 4 j + 3), the words to whole records ...
    const __m512i ce_lo = _mm512_unpacklo_epi32(corner, end), ce_hi = _mm512_unpackhi_epi32(corner, end);
    const __m512i sz_lo = _mm512_unpacklo_epi32(source, zero), sz_hi = _mm512_unpackhi_epi32(source, zero);
    const __m512i rec0 = _mm512_unpacklo_epi64(ce_lo, sz_lo), rec1 = _mm512_unpackhi_epi64(ce_lo, sz_lo);
    const __m512i rec2 = _mm512_unpacklo_epi64(ce_hi, sz_hi), rec3 = _mm512_unpackhi_epi64(ce_hi, sz_hi);
    // ... then the 128-bit lanes in the stamps' order: records 4 j .. 4 j + 3 in the store j.
    const __m512i t0 = _mm512_shuffle_i64x2(rec0, rec1, 0x44), t1 = _mm512_shuffle_i64x2(rec2, rec3, 0x44);
    const __m512i t2 = _mm512_shuffle_i64x2(rec0, rec1, 0xEE), t3 = _mm512_shuffle_i64x2(rec2, rec3, 0xEE);
    alignas(64) blend_replay_op ops[16];
    _mm512_store_si512(ops, _mm512_shuffle_i64x2(t0, t1, 0x88));
    _mm512_store_si512(ops + 4, _mm512_shuffle_i64x2(t0, t1, 0xDD));
    _mm512_store_si512(ops + 8, _mm512_shuffle_i64x2(t2, t3, 0x88));
    _mm512_store_si512(ops + 12, _mm512_shuffle_i64x2(t2, t3, 0xDD));
    // The spans (replay_span_of): first and last tile column in the low word, rows in the high.
    const __m512i one = _mm512_set1_epi32(1);
    const __m512i columns = _mm512_or_si512(_mm512_srli_epi32(u, replay_tile_shift),
                                            _mm512_slli_epi32(_mm512_srli_epi32(_mm512_sub_epi32(x1, one), replay_tile_shift), 16));
    const __m512i rows = _mm512_or_si512(_mm512_srli_epi32(v, replay_tile_shift),
                                         _mm512_slli_epi32(_mm512_srli_epi32(_mm512_sub_epi32(y1, one), replay_tile_shift), 16));
    const __m512i span_lo = _mm512_unpacklo_epi32(columns, rows), span_hi = _mm512_unpackhi_epi32(columns, rows);
    alignas(64) uint64_t spans[16];
    _mm512_store_si512(spans, _mm512_permutex2var_epi64(span_lo, _mm512_setr_epi64(0, 1, 8, 9, 2, 3, 10, 11), span_hi));
    _mm512_store_si512(spans + 8, _mm512_permutex2var_epi64(span_lo, _mm512_setr_epi64(4, 5, 12, 13, 6, 7, 14, 15), span_hi));
    r.ops.insert(r.ops.end(), ops, ops + 16);
    r.spans.insert(r.spans.end(), spans, spans + 16);
    // The pixels: widths times heights, in 64 bits.
    const __m512i wide = _mm512_sub_epi32(x1, u), high = _mm512_sub_epi32(y1, v);
    const __m512i even = _mm512_mul_epu32(wide, high);
    const __m512i odd = _mm512_mul_epu32(_mm512_srli_epi64(wide, 32), _mm512_srli_epi64(high, 32));
    at.pixels += _mm512_reduce_add_epi64(_mm512_add_epi64(even, odd));
    at.u = last_lane(u);
    at.su = last_lane(su);
    at.sv = last_lane(sv);
    at.p += 64;
    if (at.p >= c.span)
        at.p -= c.span;
}
