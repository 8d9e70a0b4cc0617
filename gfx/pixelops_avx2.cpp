// AVX2 bodies of the busiest pixel loops. Every function here carries the avx2 target
// itself and is called only when the processor has it.
#include "gfx/pixelops_avx2.h"

#include "gfx/vector_lanes.h"

#include <immintrin.h>

#include <algorithm>
#include <vector>

namespace pixel_avx {

namespace {

#define WIDE __attribute__((target("avx2"))) inline

WIDE __m256i load8(const uint32_t *p)
{
    return _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p));
}

WIDE void store8(uint32_t *p, __m256i v)
{
    _mm256_storeu_si256(reinterpret_cast<__m256i *>(p), v);
}

// floor(v / 127) in 16-bit lanes for v = 0 .. 127 x 255 (see div127 in pixelops_lanes.h).
WIDE __m256i div127(__m256i v)
{
    return _mm256_srli_epi16(_mm256_mulhi_epu16(v, _mm256_set1_epi16(static_cast<int16_t>(33027))), 6);
}

// The alpha lanes (3 of every four) of widened pixels.
WIDE __m256i alpha_mask16()
{
    return _mm256_set1_epi64x(static_cast<long long>(0xFFFF000000000000ull));
}

// Each widened pixel's alpha lane copied into its four lanes.
WIDE __m256i alpha_spread16(__m256i px16)
{
    return _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(px16, 0xFF), 0xFF);
}

// The two parts of the luma of eight pixels, (28 B + 151 G) >> 8 and (76 R) >> 8, in the
// two 16-bit lanes of each pixel: the bytes 28, -105, 76, 0 give 28 B - 105 G and 76 R,
// and G << 8 added to the first makes it 28 B + 151 G (below 2^16, so the shift is exact).
WIDE __m256i luma_parts(__m256i v)
{
    const __m256i weights = _mm256_set1_epi32(0x004C971C), green_high = _mm256_set1_epi32(0x0000FF00);
    return _mm256_srli_epi16(_mm256_add_epi16(_mm256_maddubs_epi16(v, weights), _mm256_and_si256(v, green_high)), 8);
}

// The low 16 bits of each 32-bit lane copied into its high 16 bits.
WIDE __m256i low_word_in_both(__m256i v)
{
    const __m256i low_word_twice = _mm256_setr_epi8(0, 1, 0, 1, 4, 5, 4, 5, 8, 9, 8, 9, 12, 13, 12, 13, 0, 1, 0, 1, 4,
                                                    5, 4, 5, 8, 9, 8, 9, 12, 13, 12, 13);
    return _mm256_shuffle_epi8(v, low_word_twice);
}

// The luma of eight pixels, one 32-bit lane each.
WIDE __m256i luma8(__m256i v)
{
    return _mm256_madd_epi16(luma_parts(v), _mm256_set1_epi16(1));
}

// B,R and G,A of eight pixels in 16-bit lanes, and back: the pair values must lie in
// 0 .. 255 on the way back, except that bits above the low byte of G,A are dropped.
WIDE __m256i blue_red(__m256i v)
{
    return _mm256_and_si256(v, _mm256_set1_epi16(0xFF));
}

WIDE __m256i green_alpha(__m256i v)
{
    return _mm256_srli_epi16(v, 8);
}

WIDE __m256i join_pairs(__m256i br, __m256i ga)
{
    return _mm256_or_si256(br, _mm256_slli_epi16(ga, 8));
}

// d + floor((s - d) f / 256) per 16-bit lane, kept to the low byte (as fade16 does).
WIDE __m256i fade_pairs(__m256i d, __m256i s, __m256i f)
{
    const __m256i t = _mm256_srli_epi16(_mm256_mullo_epi16(_mm256_sub_epi16(s, d), f), 8);
    return _mm256_and_si256(_mm256_add_epi16(t, d), _mm256_set1_epi16(0xFF));
}

// d[i] = the pair formula fn applied to the B,R and to the G,A lanes of d[i] and s[i], for
// n pixels eight at a time; fn's lanes must come out in 0 .. 255.
template <typename Pairs>
WIDE int64_t each_pair(uint32_t *d, const uint32_t *s, int64_t n, Pairs fn)
{
    int64_t i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256i dv = load8(d + i), sv = load8(s + i);
        store8(d + i, join_pairs(fn(blue_red(dv), blue_red(sv)), fn(green_alpha(dv), green_alpha(sv))));
    }
    return i;
}

// The weighted sum of the mixes in 16-bit lanes: d + floor(s w / 128) when source
// weighted, else floor(d w / 128) + s (0 .. 510).
WIDE __m256i weighted_sum(__m256i d, __m256i s, __m256i w16, bool source_weighted)
{
    return source_weighted ? _mm256_add_epi16(d, _mm256_srli_epi16(_mm256_mullo_epi16(s, w16), 7))
                           : _mm256_add_epi16(_mm256_srli_epi16(_mm256_mullo_epi16(d, w16), 7), s);
}

// floor(h s / 127) + floor((127 - h) d / 127) in the colour lanes with each pixel's row h
// (0..127) in its four lanes of h16; the alpha lane keeps d.
WIDE __m256i blend16(__m256i d16, __m256i s16, __m256i h16)
{
    const __m256i mixed =
        _mm256_add_epi16(div127(_mm256_mullo_epi16(s16, h16)),
                         div127(_mm256_mullo_epi16(d16, _mm256_sub_epi16(_mm256_set1_epi16(127), h16))));
    return _mm256_or_si256(_mm256_andnot_si256(alpha_mask16(), mixed), _mm256_and_si256(alpha_mask16(), d16));
}

// For a weight w of 1 .. 126 and every byte v, floor(w v / 127) is the high half of v m with
// m = ceil(w 65536 / 127): m over-counts w / 127 by less than 1 / 65536, so v m / 65536 lies
// less than 255 / 65536 above w v / 127, too little to reach the next whole number, which is
// at least 1 / 127 away.
inline int16_t weight_multiplier(uint32_t w)
{
    return static_cast<int16_t>((w * 65536 + 126) / 127);
}

// floor(h s / 127) + floor((127 - h) d / 127) for eight pixels at one row h of 1 .. 126, given
// the multipliers of h and 127 - h: B, R and G, A in 16-bit lanes, each sum of the two parts
// at most 254; d's alpha kept.
WIDE __m256i mix_constant8(__m256i dv, __m256i sv, __m256i mix_s, __m256i mix_d)
{
    const __m256i br = _mm256_add_epi16(_mm256_mulhi_epu16(blue_red(sv), mix_s), _mm256_mulhi_epu16(blue_red(dv), mix_d));
    const __m256i ga = _mm256_add_epi16(_mm256_mulhi_epu16(green_alpha(sv), mix_s), _mm256_mulhi_epu16(green_alpha(dv), mix_d));
    return _mm256_blendv_epi8(dv, join_pairs(br, ga), _mm256_set1_epi32(0x00FFFFFF));
}

// blend16 with the source pixel's row h from its alpha, plus the coverage when asked.
template <bool full, bool coverage>
WIDE __m256i blend_own16(__m256i d16, __m256i s16, __m256i alpha16)
{
    const __m256i a16 = alpha_spread16(s16);
    const __m256i h16 = full ? _mm256_srli_epi16(a16, 1) : _mm256_srli_epi16(_mm256_mullo_epi16(a16, alpha16), 9);
    __m256i out = blend16(d16, s16, h16);
    if (coverage) // the pack to bytes saturates the sum at 255
        out = _mm256_add_epi16(
            out, _mm256_and_si256(alpha_mask16(), _mm256_srli_epi16(_mm256_mullo_epi16(a16, alpha16), 8)));
    return out;
}

template <bool full, bool coverage>
__attribute__((target("avx2"))) int64_t blend_own_rows(uint32_t *d, const uint32_t *s, int64_t n, uint8_t alpha)
{
    const __m256i zero = _mm256_setzero_si256(), alpha16 = _mm256_set1_epi16(alpha);
    const __m256i colour = _mm256_set1_epi32(0x00FFFFFF), top_row = _mm256_set1_epi32(127);
    // Below alpha 255, eight opaque pixels (A 255) share the row (255 x alpha) >> 9 (at most
    // 126), which one multiply per term works out; at row 0 they leave d as it is.
    const uint32_t opaque_row = (255u * alpha) >> 9;
    const __m256i opaque_s = _mm256_set1_epi16(weight_multiplier(opaque_row));
    const __m256i opaque_d = _mm256_set1_epi16(weight_multiplier(127 - opaque_row));
    int64_t i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256i sv = load8(s + i);
        if (!full && !coverage && _mm256_movemask_epi8(_mm256_cmpeq_epi32(_mm256_or_si256(sv, colour),
                                                                          _mm256_set1_epi32(-1))) == -1) {
            if (opaque_row != 0)
                store8(d + i, mix_constant8(load8(d + i), sv, opaque_s, opaque_d));
            continue;
        }
        if (full && !coverage) {
            // Row 0 of the table leaves d as it is and row 127 takes s's colour: eight pixels
            // all clear (A below 2) are skipped, eight all opaque (A 254 or 255) copied.
            const __m256i h = _mm256_srli_epi32(sv, 25);
            if (_mm256_testz_si256(h, h))
                continue;
            if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(h, top_row)) == -1) {
                store8(d + i, _mm256_blendv_epi8(load8(d + i), sv, colour));
                continue;
            }
        }
        const __m256i dv = load8(d + i);
        const __m256i lo = blend_own16<full, coverage>(_mm256_unpacklo_epi8(dv, zero), _mm256_unpacklo_epi8(sv, zero), alpha16);
        const __m256i hi = blend_own16<full, coverage>(_mm256_unpackhi_epi8(dv, zero), _mm256_unpackhi_epi8(sv, zero), alpha16);
        store8(d + i, _mm256_packus_epi16(lo, hi));
    }
    return i;
}

WIDE __m256i coltab16(__m256i d16, __m256i s16)
{
    // The product held to 127 x 255 first gives the same floor as min(255, floor(s d / 127)).
    const __m256i product = _mm256_mullo_epi16(d16, s16);
    const __m256i held = _mm256_sub_epi16(product, _mm256_subs_epu16(product, _mm256_set1_epi16(127 * 255)));
    return _mm256_or_si256(_mm256_andnot_si256(alpha_mask16(), div127(held)), _mm256_and_si256(alpha_mask16(), d16));
}

// All ones in the lanes whose offset from the start of a run of eight is 0 .. 7.
WIDE __m256i in_run8(__m256i offset)
{
    return _mm256_cmpeq_epi32(_mm256_min_epu32(offset, _mm256_set1_epi32(7)), offset);
}

#undef WIDE

} // namespace

bool available()
{
    return vector_lanes::avx2_lanes();
}

bool available512()
{
    return vector_lanes::avx512_lanes();
}

// Saturation l + ((v - l) k >> 6) per byte, l = ((28 B + 151 G) >> 8) + ((76 R) >> 8), worked
// out as (v k + l (64 - k)) >> 6, the same floor since l (64 - k) is whole; both terms and
// their sum stay within signed 16 bits for k = 0 .. 127. B,R and G,A sit in 16-bit lanes
// by masking and shifting, so no widening is needed, and the pack to bytes clamps.
__attribute__((target("avx2"))) int64_t saturation(uint32_t *frame, int64_t n, int32_t k)
{
    const __m256i k16 = _mm256_set1_epi16(static_cast<int16_t>(k));
    const __m256i luma_weight16 = _mm256_set1_epi16(static_cast<int16_t>(64 - k));
    // The pack leaves B R B R .. G A G A .. in each half; this puts them back as B G R A.
    const __m256i interleave = _mm256_setr_epi8(0, 8, 1, 9, 2, 10, 3, 11, 4, 12, 5, 13, 6, 14, 7, 15, 0, 8, 1, 9, 2,
                                                10, 3, 11, 4, 12, 5, 13, 6, 14, 7, 15);
    int64_t i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256i v = load8(frame + i);
        const __m256i luma_term = low_word_in_both(_mm256_madd_epi16(luma_parts(v), luma_weight16));
        const __m256i br = _mm256_srai_epi16(_mm256_add_epi16(_mm256_mullo_epi16(blue_red(v), k16), luma_term), 6);
        const __m256i ga = _mm256_srai_epi16(_mm256_add_epi16(_mm256_mullo_epi16(green_alpha(v), k16), luma_term), 6);
        store8(frame + i, _mm256_shuffle_epi8(_mm256_packus_epi16(br, ga), interleave));
    }
    return i;
}

__attribute__((target("avx2"))) int32_t displace_luma_row(uint32_t *out, const uint32_t *displacement,
                                                          const uint32_t *src, int32_t y, int32_t w, int32_t h,
                                                          uint32_t a)
{
    // Each pixel's bytes B G R A become B G G R, whose pairs summed in 16-bit lanes are
    // B + G and G + R; their low 16-bit products with the amount, shifted by 9, are dx and
    // dy side by side. Positions are held as (sy << 16) | sx, so one unsigned 16-bit
    // minimum holds both to the frame and one multiply-add by (1, w) makes sy * w + sx.
    const __m256i bgg_r = _mm256_setr_epi32(0x02010100, 0x06050504, 0x0A090908, 0x0E0D0D0C, 0x02010100, 0x06050504,
                                            0x0A090908, 0x0E0D0D0C);
    const __m256i ones = _mm256_set1_epi8(1), amount = _mm256_set1_epi16(static_cast<int16_t>(a));
    const __m256i last = _mm256_set1_epi32(((h - 1) << 16) | (w - 1)), weights = _mm256_set1_epi32((w << 16) | 1);
    const __m256i eight = _mm256_set1_epi32(8);
    const int32_t last_start = w * h - 8;
    __m256i at_xy = _mm256_add_epi32(_mm256_set1_epi32(y << 16), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
    const __m256i moving_bytes = _mm256_set1_epi32(0x00FFFFFF);
    const uint32_t *src_row = src + int64_t{y} * w;
    int32_t x = 0;
    for (; x + 8 <= w; x += 8, at_xy = _mm256_add_epi32(at_xy, eight)) {
        const __m256i shift = load8(displacement + x);
        // Eight pixels of displacement with B, G and R at 0 move nothing: their source pixels
        // are those in the same place.
        if (_mm256_testz_si256(shift, moving_bytes)) {
            store8(out + x, load8(src_row + x));
            continue;
        }
        const __m256i bggr = _mm256_shuffle_epi8(shift, bgg_r);
        const __m256i d = _mm256_srli_epi16(_mm256_mullo_epi16(_mm256_maddubs_epi16(bggr, ones), amount), 9);
        const __m256i at = _mm256_madd_epi16(_mm256_min_epu16(_mm256_add_epi16(at_xy, d), last), weights);
        // A smooth displacement fetches eight neighbours from two runs of eight source
        // pixels, one starting at the first pixel's position and one ending at the last's:
        // one load and one permute of each serve all eight.
        const int32_t first = std::clamp(_mm256_cvtsi256_si32(at), 0, last_start);
        const int32_t second = std::clamp(_mm256_extract_epi32(at, 7) - 7, 0, last_start);
        const __m256i in_first = _mm256_sub_epi32(at, _mm256_set1_epi32(first));
        const __m256i in_second = _mm256_sub_epi32(at, _mm256_set1_epi32(second));
        const __m256i from_first = in_run8(in_first);
        // The rows of output that follow fetch from about these columns a row further down
        // each: the line four source rows below is asked for now, well before it is read.
        _mm_prefetch(reinterpret_cast<const char *>(src + std::min(first + 4 * w, last_start)), _MM_HINT_T0);
        if (_mm256_movemask_ps(_mm256_castsi256_ps(_mm256_or_si256(from_first, in_run8(in_second)))) == 0xFF) {
            const __m256i a1 = _mm256_permutevar8x32_epi32(load8(src + first), in_first);
            const __m256i a2 = _mm256_permutevar8x32_epi32(load8(src + second), in_second);
            store8(out + x, _mm256_blendv_epi8(a2, a1, from_first));
        } else {
            alignas(32) int32_t offsets[8];
            _mm256_store_si256(reinterpret_cast<__m256i *>(offsets), at);
            for (int i = 0; i < 8; ++i)
                out[x + i] = src[offsets[i]];
        }
    }
    return x;
}

namespace {

// Eight pixels of s mixed into d, each by its own alpha A at row (A x alpha) >> 9, and A >> 1
// where alpha is 255 (A x 256 >> 9); a8 holds the eight alphas.
__attribute__((target("avx2"))) inline __m256i mix_own_alpha8(__m256i dv, __m256i sv, const uint8_t *a8)
{
    const __m256i zero = _mm256_setzero_si256();
    // The factors 0 .. 254 and 256, each in the four lanes of its pixel as the unpacks below
    // widen them (pixels 0, 1, 4, 5 in the low unpack, 2, 3, 6, 7 in the high).
    __m128i f16 = _mm_cvtepu8_epi16(_mm_loadl_epi64(reinterpret_cast<const __m128i *>(a8)));
    f16 = _mm_sub_epi16(f16, _mm_cmpeq_epi16(f16, _mm_set1_epi16(255)));
    const __m256i f32 = _mm256_cvtepu16_epi32(f16);
    const __m256i twice = _mm256_or_si256(f32, _mm256_slli_epi32(f32, 16));
    const __m256i f_lo = _mm256_unpacklo_epi32(twice, twice), f_hi = _mm256_unpackhi_epi32(twice, twice);
    const __m256i d_lo = _mm256_unpacklo_epi8(dv, zero), s_lo = _mm256_unpacklo_epi8(sv, zero);
    const __m256i d_hi = _mm256_unpackhi_epi8(dv, zero), s_hi = _mm256_unpackhi_epi8(sv, zero);
    const __m256i h_lo = _mm256_srli_epi16(_mm256_mullo_epi16(alpha_spread16(s_lo), f_lo), 9);
    const __m256i h_hi = _mm256_srli_epi16(_mm256_mullo_epi16(alpha_spread16(s_hi), f_hi), 9);
    return _mm256_packus_epi16(blend16(d_lo, s_lo, h_lo), blend16(d_hi, s_hi, h_hi));
}

} // namespace

__attribute__((target("avx2"))) int64_t blend_alpha_row(uint32_t *d, const uint32_t *s, const uint8_t *alpha, int64_t n)
{
    if (n < 8)
        return 0;
    // The last eight pixels are read before the row is written, so the last step may overlap
    // the one before it: both work out the shared pixels from the same bytes.
    const __m256i last = mix_own_alpha8(load8(d + n - 8), load8(s + n - 8), alpha + n - 8);
    for (int64_t i = 0; i + 8 < n; i += 8)
        store8(d + i, mix_own_alpha8(load8(d + i), load8(s + i), alpha + i));
    store8(d + n - 8, last);
    return n;
}

__attribute__((target("avx2"))) bool blend_alpha_rows(uint32_t *d, int64_t d_pitch, const uint32_t *s, int64_t s_pitch,
                                                      const uint8_t *alpha, int32_t n, int32_t rows)
{
    if (n < 8)
        return false;
    // Where a source pixel's A is 255 its row is fixed by the column's alpha alone: 127 at
    // alpha 255, else (255 x alpha) >> 9. Each column's mix is then worked out once for all
    // rows: the multipliers of its row and of 127 - row in both 16-bit lanes of its pixel
    // (mix_constant8), with rows 127 (the source's colour) and 0 (d unchanged) picked whole.
    std::vector<uint32_t> columns(static_cast<size_t>(n) * 4);
    uint32_t *of_s = columns.data(), *of_d = of_s + n, *copy = of_d + n, *keep = copy + n;
    for (int32_t i = 0; i < n; ++i) {
        const uint32_t h = alpha[i] == 255 ? 127 : (255u * alpha[i]) >> 9;
        const bool ends = h == 0 || h == 127;
        const auto m_s = static_cast<uint16_t>(ends ? 0 : weight_multiplier(h));
        const auto m_d = static_cast<uint16_t>(ends ? 0 : weight_multiplier(127 - h));
        of_s[i] = uint32_t{m_s} * 0x10001u;
        of_d[i] = uint32_t{m_d} * 0x10001u;
        copy[i] = h == 127 ? 0x00FFFFFFu : 0;
        keep[i] = h == 0 ? 0xFFFFFFFFu : 0;
    }
    const __m256i opaque = _mm256_set1_epi32(static_cast<int32_t>(0xFF000000u));
    auto mix = [&](__m256i dv, __m256i sv, int32_t i) __attribute__((target("avx2"))) {
        if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(_mm256_and_si256(sv, opaque), opaque)) != -1)
            return mix_own_alpha8(dv, sv, alpha + i);
        __m256i out = mix_constant8(dv, sv, load8(of_s + i), load8(of_d + i));
        out = _mm256_blendv_epi8(out, sv, load8(copy + i));
        return _mm256_blendv_epi8(out, dv, load8(keep + i));
    };
    // A narrow band down many rows touches new cache lines on every row, at a pitch the
    // processor's own prefetchers do not foresee.
    for (int32_t y = 0; y < rows; ++y, d += d_pitch, s += s_pitch) {
        prefetch_row_ahead(d, d_pitch, s, s_pitch, n, y, rows);
        // The last step overlaps the one before, as in blend_alpha_row.
        const __m256i last = mix(load8(d + n - 8), load8(s + n - 8), n - 8);
        for (int32_t i = 0; i + 8 < n; i += 8)
            store8(d + i, mix(load8(d + i), load8(s + i), i));
        store8(d + n - 8, last);
    }
    return true;
}

int64_t blend_own_alpha(uint32_t *d, const uint32_t *s, int64_t n, uint8_t alpha, bool coverage)
{
    if (alpha == 255)
        return coverage ? blend_own_rows<true, true>(d, s, n, alpha) : blend_own_rows<true, false>(d, s, n, alpha);
    return coverage ? blend_own_rows<false, true>(d, s, n, alpha) : blend_own_rows<false, false>(d, s, n, alpha);
}

__attribute__((target("avx2"))) void blend_constant_rect(uint32_t *d, int64_t d_pitch, const uint32_t *s,
                                                          int64_t s_pitch, int32_t n, int32_t rows, uint32_t row)
{
    if (row == 0 || n <= 0)
        return; // floor(0 s / 127) + floor(127 d / 127) is d
    // Row 127 takes s's colour (no multipliers needed); the others follow weight_multiplier.
    const bool copy = row >= 127;
    const auto multiplier = [copy](uint32_t w) { return copy ? int16_t{0} : weight_multiplier(w); };
    const int16_t of_s = multiplier(row), of_d = multiplier(127 - row);
    if (!copy && available512()) {
        blend_constant_rect16(d, d_pitch, s, s_pitch, n, rows, of_s, of_d);
        return;
    }
    const __m256i mix_s = _mm256_set1_epi16(of_s), mix_d = _mm256_set1_epi16(of_d);
    const __m256i colour = _mm256_set1_epi32(0x00FFFFFF);
    const __m128i mix_s4 = _mm_set1_epi16(of_s), mix_d4 = _mm_set1_epi16(of_d), colour4 = _mm_set1_epi32(0x00FFFFFF);
    // The mix of eight pixels, and of four (or fewer, in the low lanes): B, R and G, A in
    // 16-bit lanes, each sum of the two parts at most 254; d's alpha kept.
    auto mix = [&](__m256i dv, __m256i sv) __attribute__((target("avx2"))) {
        return copy ? _mm256_blendv_epi8(dv, sv, colour) : mix_constant8(dv, sv, mix_s, mix_d);
    };
    auto mix4 = [&](__m128i dv, __m128i sv) __attribute__((target("avx2"))) {
        if (copy)
            return _mm_blendv_epi8(dv, sv, colour4);
        const __m128i bytes = _mm_set1_epi16(0xFF);
        const __m128i br = _mm_add_epi16(_mm_mulhi_epu16(_mm_and_si128(sv, bytes), mix_s4),
                                         _mm_mulhi_epu16(_mm_and_si128(dv, bytes), mix_d4));
        const __m128i ga = _mm_add_epi16(_mm_mulhi_epu16(_mm_srli_epi16(sv, 8), mix_s4),
                                         _mm_mulhi_epu16(_mm_srli_epi16(dv, 8), mix_d4));
        return _mm_blendv_epi8(dv, _mm_or_si128(br, _mm_slli_epi16(ga, 8)), colour4);
    };
    auto load4 = [](const uint32_t *p) { return _mm_loadu_si128(reinterpret_cast<const __m128i *>(p)); };
    auto load2 = [](const uint32_t *p) { return _mm_loadl_epi64(reinterpret_cast<const __m128i *>(p)); };
    prefetch_first_rows(d, d_pitch, s, s_pitch, n, rows);
    // The last step of a row reads its pixels before anything is written, so it may overlap
    // the step before it: both work out the shared pixels from the same bytes. Rows of any
    // length thus take whole steps, and no bytes beyond the row are touched.
    for (int32_t y = 0; y < rows; ++y, d += d_pitch, s += s_pitch) {
        prefetch_row_ahead(d, d_pitch, s, s_pitch, n, y, rows);
        if (n >= 8) {
            const __m256i last_d = load8(d + n - 8), last_s = load8(s + n - 8);
            for (int32_t i = 0; i + 8 < n; i += 8)
                store8(d + i, mix(load8(d + i), load8(s + i)));
            store8(d + n - 8, mix(last_d, last_s));
        } else if (n >= 4) {
            const __m128i last = mix4(load4(d + n - 4), load4(s + n - 4));
            _mm_storeu_si128(reinterpret_cast<__m128i *>(d), mix4(load4(d), load4(s)));
            _mm_storeu_si128(reinterpret_cast<__m128i *>(d + n - 4), last);
        } else if (n >= 2) {
            const __m128i last = mix4(load2(d + n - 2), load2(s + n - 2));
            _mm_storel_epi64(reinterpret_cast<__m128i *>(d), mix4(load2(d), load2(s)));
            _mm_storel_epi64(reinterpret_cast<__m128i *>(d + n - 2), last);
        } else {
            d[0] = static_cast<uint32_t>(_mm_cvtsi128_si32(
                mix4(_mm_cvtsi32_si128(static_cast<int32_t>(d[0])), _mm_cvtsi32_si128(static_cast<int32_t>(s[0])))));
        }
    }
}

int64_t blend_constant(uint32_t *d, const uint32_t *s, int64_t n, uint32_t row)
{
    blend_constant_rect(d, 0, s, 0, static_cast<int32_t>(n), 1, row);
    return n;
}

__attribute__((target("avx2"))) int64_t coltab_products(uint32_t *d, const uint32_t *s, int64_t n)
{
    const __m256i zero = _mm256_setzero_si256();
    int64_t i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256i dv = load8(d + i), sv = load8(s + i);
        store8(d + i, _mm256_packus_epi16(coltab16(_mm256_unpacklo_epi8(dv, zero), _mm256_unpacklo_epi8(sv, zero)),
                                          coltab16(_mm256_unpackhi_epi8(dv, zero), _mm256_unpackhi_epi8(sv, zero))));
    }
    return i;
}

__attribute__((target("avx2"))) int64_t grey(uint32_t *frame, int64_t n)
{
    const __m256i low_byte_four_times = _mm256_setr_epi8(0, 0, 0, 0, 4, 4, 4, 4, 8, 8, 8, 8, 12, 12, 12, 12, 0, 0, 0, 0,
                                                         4, 4, 4, 4, 8, 8, 8, 8, 12, 12, 12, 12);
    int64_t i = 0;
    for (; i + 8 <= n; i += 8)
        store8(frame + i, _mm256_shuffle_epi8(luma8(load8(frame + i)), low_byte_four_times));
    return i;
}

__attribute__((target("avx2"))) int64_t luma_to_alpha(uint32_t *frame, int64_t n)
{
    const __m256i colour = _mm256_set1_epi32(0x00FFFFFF);
    int64_t i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256i v = load8(frame + i);
        store8(frame + i, _mm256_or_si256(_mm256_and_si256(v, colour), _mm256_slli_epi32(luma8(v), 24)));
    }
    return i;
}

__attribute__((target("avx2"))) int64_t invert_fade(uint32_t *frame, int64_t n, int32_t f)
{
    const __m256i f16 = _mm256_set1_epi16(static_cast<int16_t>(f)), bytes = _mm256_set1_epi16(0xFF);
    int64_t i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256i v = load8(frame + i), br = blue_red(v), ga = green_alpha(v);
        store8(frame + i, join_pairs(fade_pairs(br, _mm256_xor_si256(br, bytes), f16),
                                     fade_pairs(ga, _mm256_xor_si256(ga, bytes), f16)));
    }
    return i;
}

__attribute__((target("avx2"))) int64_t add_fold_fade(uint32_t *d, const uint32_t *s, int64_t n, bool source_weighted,
                                                      int32_t weight)
{
    const __m256i w16 = _mm256_set1_epi16(static_cast<int16_t>(weight)), reflect = _mm256_set1_epi16(511);
    // The sum folded back from 255: min(v, 511 - v) is v up to 255 and 511 - v above it.
    return each_pair(d, s, n, [&](__m256i a, __m256i b) __attribute__((target("avx2"))) {
        const __m256i v = weighted_sum(a, b, w16, source_weighted);
        return _mm256_min_epi16(v, _mm256_sub_epi16(reflect, v));
    });
}

__attribute__((target("avx2"))) int64_t add_sat_fade(uint32_t *d, const uint32_t *s, int64_t n, bool source_weighted,
                                                     int32_t weight)
{
    const __m256i w16 = _mm256_set1_epi16(static_cast<int16_t>(weight)), top = _mm256_set1_epi16(255);
    return each_pair(d, s, n, [&](__m256i a, __m256i b) __attribute__((target("avx2"))) {
        return _mm256_min_epi16(weighted_sum(a, b, w16, source_weighted), top);
    });
}

__attribute__((target("avx2"))) int64_t sub_fold_fade(uint32_t *d, const uint32_t *s, int64_t n, bool source_weighted,
                                                      int32_t weight)
{
    const __m256i w16 = _mm256_set1_epi16(static_cast<int16_t>(weight));
    // d - floor(s w / 128) or floor(d w / 128) - s (-255 .. 255); a negative v becomes
    // -1 - v, its complement.
    return each_pair(d, s, n, [&](__m256i a, __m256i b) __attribute__((target("avx2"))) {
        const __m256i v = source_weighted ? _mm256_sub_epi16(a, _mm256_srli_epi16(_mm256_mullo_epi16(b, w16), 7))
                                          : _mm256_sub_epi16(_mm256_srli_epi16(_mm256_mullo_epi16(a, w16), 7), b);
        return _mm256_xor_si256(v, _mm256_srai_epi16(v, 15));
    });
}

__attribute__((target("avx2"))) int64_t crossfade_mask(uint32_t *d, const uint32_t *s, int64_t n, const uint8_t *mask,
                                                       const uint8_t *table)
{
    int64_t i = 0;
    for (; i + 8 <= n; i += 8) {
        uint64_t factors = 0;
        for (int j = 0; j < 8; ++j)
            factors |= uint64_t{table[mask[i + j]]} << (8 * j);
        const __m256i f32 = _mm256_cvtepu8_epi32(_mm_cvtsi64_si128(static_cast<long long>(factors)));
        const __m256i f16 = _mm256_or_si256(f32, _mm256_slli_epi32(f32, 16));
        const __m256i dv = load8(d + i), sv = load8(s + i);
        store8(d + i, join_pairs(fade_pairs(blue_red(dv), blue_red(sv), f16), fade_pairs(green_alpha(dv), green_alpha(sv), f16)));
    }
    return i;
}

__attribute__((target("avx2"))) int64_t crossfade(uint32_t *d, const uint32_t *s, int64_t n, int32_t f)
{
    const __m256i f16 = _mm256_set1_epi16(static_cast<int16_t>(f));
    return each_pair(d, s, n, [&](__m256i a, __m256i b) __attribute__((target("avx2"))) { return fade_pairs(a, b, f16); });
}

__attribute__((target("avx2"))) int64_t multiply_fade(uint32_t *d, const uint32_t *s, int64_t n, bool towards_product,
                                                      int32_t f)
{
    const __m256i f16 = _mm256_set1_epi16(static_cast<int16_t>(f));
    return each_pair(d, s, n, [&](__m256i a, __m256i b) __attribute__((target("avx2"))) {
        const __m256i m = _mm256_srli_epi16(_mm256_mullo_epi16(a, b), 8);
        return towards_product ? fade_pairs(a, m, f16) : fade_pairs(m, b, f16);
    });
}

__attribute__((target("avx2"))) int64_t luma_plane(uint8_t *plane, const uint32_t *frame, int64_t n)
{
    // The packs work within each 128-bit half: the permute puts the four runs of four
    // bytes back in pixel order.
    const __m256i order = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
    int64_t i = 0;
    for (; i + 16 <= n; i += 16) {
        const __m256i words = _mm256_packs_epi32(luma8(load8(frame + i)), luma8(load8(frame + i + 8)));
        const __m256i bytes = _mm256_permutevar8x32_epi32(_mm256_packus_epi16(words, words), order);
        _mm_storeu_si128(reinterpret_cast<__m128i *>(plane + i), _mm256_castsi256_si128(bytes));
    }
    return i;
}

__attribute__((target("avx2"))) int64_t threshold_two_colour(uint32_t *frame, int64_t n, int32_t t, uint32_t below,
                                                             uint32_t above)
{
    const __m256i sum_weights = _mm256_set1_epi32(0x00010101), ones = _mm256_set1_epi16(1);
    const __m256i tv = _mm256_set1_epi32(t);
    const __m256i lo = _mm256_set1_epi32(static_cast<int32_t>(below)), hi = _mm256_set1_epi32(static_cast<int32_t>(above));
    int64_t i = 0;
    for (; i + 8 <= n; i += 8) {
        // B + G and R in 16-bit lanes, then their sum in the pixel's 32-bit lane.
        const __m256i sum = _mm256_madd_epi16(_mm256_maddubs_epi16(load8(frame + i), sum_weights), ones);
        store8(frame + i, _mm256_blendv_epi8(lo, hi, _mm256_cmpgt_epi32(sum, tv)));
    }
    return i;
}

} // namespace pixel_avx
