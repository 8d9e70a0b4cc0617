// A band of frame rows turned on its side. Near-upright lines crossing the frame take one pixel
// pair per row, each in a cache line of its own; in the turned band the positions of such a
// line that stay in one column lie next to one another, and sixteen of them (AVX-512) or eight
// (AVX2) are blended with two loads and two stores.
//
// GCC 12 warns of the deliberately undefined vectors inside its own AVX-512 intrinsics; the
// header is taken here first, so that the warnings stay off wherever its functions are inlined.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"
#include <immintrin.h>
#pragma GCC diagnostic pop

#include "gfx/line_turned.h"
#include "gfx/line_blend_avx2.h"
#include "gfx/line_blend_avx512.h"

#include "gfx/line_dispatch.h"

namespace {

// Tiles of 8 x 8 pixels, so that both the rows read and the rows written stay few at a time.
constexpr int32_t tile = 8;
// Rows of src turned together, a tile of each at every step along them: their sixteen 32-bit
// pixels fill a 64-byte cache line of each row of dst, written whole in one go. Tile by tile
// down the rows, each step along a band of 1280 pixels half-wrote 1280 lines of dst, more than
// the first-level cache holds, and the next pass along fetched each of them again for its
// other half.
constexpr int32_t stripe = 16;

// Writes the 8 x 8 pixels from src (rows pitch_in apart) to dst (rows pitch_out apart) turned:
// src's row i, pixel j goes to dst's row j, pixel i.
__attribute__((target("avx2"))) void turn_tile_avx2(const uint32_t *src, int64_t pitch_in, uint32_t *dst, int64_t pitch_out)
{
    __m256i r[8], t[8];
    for (int i = 0; i < 8; ++i)
        r[i] = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(src + i * pitch_in));
    for (int i = 0; i < 8; i += 2) {
        t[i] = _mm256_unpacklo_epi32(r[i], r[i + 1]);
        t[i + 1] = _mm256_unpackhi_epi32(r[i], r[i + 1]);
    }
    for (int i = 0; i < 8; i += 4) {
        r[i] = _mm256_unpacklo_epi64(t[i], t[i + 2]);
        r[i + 1] = _mm256_unpackhi_epi64(t[i], t[i + 2]);
        r[i + 2] = _mm256_unpacklo_epi64(t[i + 1], t[i + 3]);
        r[i + 3] = _mm256_unpackhi_epi64(t[i + 1], t[i + 3]);
    }
    // r[0..3] hold columns 0..3 (low half) and 4..7 (high half) of rows 0..3, r[4..7] of rows 4..7.
    for (int i = 0; i < 4; ++i) {
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(dst + i * pitch_out), _mm256_permute2x128_si256(r[i], r[i + 4], 0x20));
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(dst + (i + 4) * pitch_out),
                            _mm256_permute2x128_si256(r[i], r[i + 4], 0x31));
    }
}

// Turns the rows x rows pixels (width w, rows pitch_in apart) into dst (rows pitch_out apart):
// pixel x of src's row r goes to pixel r of dst's row x. Each pixel is copied once, whatever
// the order of the tiles.
void turn_pixels(const uint32_t *src, int64_t pitch_in, int32_t w, int32_t rows, uint32_t *dst, int64_t pitch_out,
                 line_lanes lanes)
{
    const bool tiles_avx2 = lanes != line_lanes::sse2;
    for (int32_t s0 = 0; s0 < rows; s0 += stripe) {
        const int32_t s1 = s0 + stripe < rows ? s0 + stripe : rows;
        for (int32_t x0 = 0; x0 < w; x0 += tile) {
            const int32_t x1 = x0 + tile < w ? x0 + tile : w;
            for (int32_t r0 = s0; r0 < s1; r0 += tile) {
                const int32_t r1 = r0 + tile < s1 ? r0 + tile : s1;
                if (tiles_avx2 && r1 - r0 == tile && x1 - x0 == tile) {
                    turn_tile_avx2(src + r0 * pitch_in + x0, pitch_in, dst + x0 * pitch_out + r0, pitch_out);
                    continue;
                }
                for (int32_t x = x0; x < x1; ++x)
                    for (int32_t r = r0; r < r1; ++r)
                        dst[x * pitch_out + r] = src[r * pitch_in + x];
            }
        }
    }
}

__attribute__((target("avx2"))) int32_t turned_run_avx2(uint32_t *px, int32_t count, int64_t pitch, __m128i colour_pair,
                                                         uint32_t m, uint32_t step, uint32_t a)
{
    const __m256i colour16 = _mm256_broadcastsi128_si256(colour_pair);
    const __m256i frac = _mm256_set1_epi32(0xFFFF), av = _mm256_set1_epi32(static_cast<int32_t>(a));
    const __m256i eight_steps = _mm256_set1_epi32(static_cast<int32_t>(8 * step));
    // The minor coordinate of each lane, kept to 32 bits: only its low 16 bits are used.
    __m256i mv = _mm256_add_epi32(_mm256_set1_epi32(static_cast<int32_t>(m)),
                                  _mm256_mullo_epi32(_mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7),
                                                     _mm256_set1_epi32(static_cast<int32_t>(step))));
    int32_t i = 0;
    for (; i + 8 <= count; i += 8, mv = _mm256_add_epi32(mv, eight_steps)) {
        const __m256i f = _mm256_and_si256(mv, frac), g = _mm256_sub_epi32(frac, f);
        const __m256i k1 = _mm256_add_epi32(f, _mm256_srli_epi32(_mm256_mullo_epi32(av, g), 8));
        const __m256i k2 = _mm256_add_epi32(g, _mm256_srli_epi32(_mm256_mullo_epi32(av, f), 8));
        auto *column = reinterpret_cast<__m256i *>(px + i);
        auto *right = reinterpret_cast<__m256i *>(px + i + pitch);
        _mm256_storeu_si256(column, line_blend_avx2(_mm256_loadu_si256(column), k1, colour16));
        _mm256_storeu_si256(right, line_blend_avx2(_mm256_loadu_si256(right), k2, colour16));
    }
    return i;
}

#define WL_AVX512 __attribute__((target("avx2,avx512f,avx512bw,avx512vl")))

// line_blend_avx512 applied times times over: the blends that a run of that many equal walks
// gives the pixels. Each walk of the run blends each of its pixels once (one walk never takes a
// pixel twice) with the same keep weight, and nothing blends them between two walks of the
// run, so pixel v becomes mix(mix(... mix(v))): gathered and scattered once. The mix is a
// function of the pixel alone for a given keep and colour, so once it leaves all sixteen as
// they are, every further one does too and the rest of the run is left out.
WL_AVX512 inline __m512i mix_sixteen_pixels_times(__m512i px, __m512i keeps, __m512i colour16, int32_t times)
{
    __m512i out = line_blend_avx512(px, keeps, colour16);
    for (int32_t i = 1; i < times; ++i) {
        const __m512i again = line_blend_avx512(out, keeps, colour16);
        if (_mm512_cmpeq_epi32_mask(again, out) == 0xFFFF)
            break;
        out = again;
    }
    return out;
}

// Draws positions first..last of a walk whose column moves by less than a pixel over fifteen
// positions, sixteen positions at a time: the sixteen then lie in one column or in two
// neighbouring ones. The rows of the turned band for the lower column, the one after it and
// (when some positions have moved on) the one after that are blended, each lane on a row only
// where its position puts a pixel: the first pixel of a pair in its own column, the second in
// the next.
[[gnu::always_inline]] WL_AVX512 inline void turned_chunks(uint32_t *turned, int32_t rows, int32_t row0, int32_t first, int32_t last,
                                    int64_t m0, int64_t step, __m128i colour_pair, uint32_t a)
{
    const __m512i colour16 = _mm512_broadcast_i32x4(colour_pair);
    const __m512i frac = _mm512_set1_epi32(0xFFFF), av = _mm512_set1_epi32(static_cast<int32_t>(a));
    const __m512i lane = _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    const __m512i lane_steps = _mm512_mullo_epi32(lane, _mm512_set1_epi32(static_cast<int32_t>(step)));
    for (int32_t p = first; p <= last; p += 16) {
        const int32_t n = last - p + 1 < 16 ? last - p + 1 : 16;
        const auto valid = static_cast<__mmask16>((1u << n) - 1);
        const int64_t m = m0 + p * step;
        const __m512i mr = _mm512_add_epi32(_mm512_set1_epi32(static_cast<int32_t>(m & 0xFFFF)), lane_steps);
        const __m512i f = _mm512_and_si512(mr, frac), g = _mm512_sub_epi32(frac, f);
        const __m512i k1 = _mm512_add_epi32(f, _mm512_srli_epi32(_mm512_mullo_epi32(av, g), 8));
        const __m512i k2 = _mm512_add_epi32(g, _mm512_srli_epi32(_mm512_mullo_epi32(av, f), 8));
        const int32_t low_shift = step < 0 ? static_cast<int32_t>(((m & 0xFFFF) + (n - 1) * step) >> 16) : 0;
        const __mmask16 in_low = _mm512_mask_cmpeq_epi32_mask(valid, _mm512_srai_epi32(mr, 16), _mm512_set1_epi32(low_shift));
        const auto in_high = static_cast<__mmask16>(valid & ~in_low);
        uint32_t *px = turned + ((m >> 16) + low_shift) * rows + row0 + p;
        if (valid == 0xFFFF && in_high == 0) {
            _mm512_storeu_si512(px, line_blend_avx512(_mm512_loadu_si512(px), k1, colour16));
            _mm512_storeu_si512(px + rows, line_blend_avx512(_mm512_loadu_si512(px + rows), k2, colour16));
            continue;
        }
        _mm512_mask_storeu_epi32(px, in_low, line_blend_avx512(_mm512_maskz_loadu_epi32(in_low, px), k1, colour16));
        _mm512_mask_storeu_epi32(px + rows, valid,
                                 line_blend_avx512(_mm512_maskz_loadu_epi32(valid, px + rows),
                                                    _mm512_mask_blend_epi32(in_low, k1, k2), colour16));
        if (in_high)
            _mm512_mask_storeu_epi32(px + 2 * rows, in_high,
                                     line_blend_avx512(_mm512_maskz_loadu_epi32(in_high, px + 2 * rows), k2, colour16));
    }
}

// Draws positions first..last of an upright walk whose column moves by a pixel or more over
// fifteen positions (but by less than one a position), sixteen positions at a time: their pairs
// then lie on the turned band's rows of the columns from the chunk's first one to one past its
// last, each lane on a place of its own along them (the positions of one walk lie on frame rows
// of their own, so no two lanes take the same pixel). Each of those rows is read by two loads,
// masked to the lanes whose first and whose second pixel lie on it, into the chunk's first and
// second pixels; each is blended once (keep k1, k2), and each row is written back by one store
// masked to the lanes that read it. So a chunk takes two blends however many columns it crosses,
// and reads and writes whole rows rather than single pixels.
[[gnu::always_inline]] WL_AVX512 inline void turned_chunks_spread(uint32_t *turned, int32_t rows, int32_t row0,
                                                                   int32_t first, int32_t last, int64_t m0,
                                                                   int64_t step, __m128i colour_pair, uint32_t a)
{
    const __m512i colour16 = _mm512_broadcast_i32x4(colour_pair);
    const __m512i frac = _mm512_set1_epi32(0xFFFF), av = _mm512_set1_epi32(static_cast<int32_t>(a));
    const __m512i lane = _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    const __m512i lane_steps = _mm512_mullo_epi32(lane, _mm512_set1_epi32(static_cast<int32_t>(step)));
    for (int32_t p = first; p <= last; p += 16) {
        const int32_t n = last - p + 1 < 16 ? last - p + 1 : 16;
        const auto valid = static_cast<__mmask16>((1u << n) - 1);
        const int64_t m = m0 + p * step;
        // Each lane's minor coordinate from the chunk's first column on: its column there and
        // its fraction (the low 16 bits, as those of m0 + (p + lane) x step).
        const __m512i mr = _mm512_add_epi32(_mm512_set1_epi32(static_cast<int32_t>(m & 0xFFFF)), lane_steps);
        const __m512i f = _mm512_and_si512(mr, frac), g = _mm512_sub_epi32(frac, f);
        const __m512i k1 = _mm512_add_epi32(f, _mm512_srli_epi32(_mm512_mullo_epi32(av, g), 8));
        const __m512i k2 = _mm512_add_epi32(g, _mm512_srli_epi32(_mm512_mullo_epi32(av, f), 8));
        const __m512i column = _mm512_srai_epi32(mr, 16);
        const auto end_column = static_cast<int32_t>(((m & 0xFFFF) + (n - 1) * step) >> 16);
        const int32_t low = step < 0 ? end_column : 0, high = step < 0 ? 0 : end_column;
        uint32_t *const px = turned + ((m >> 16) + low) * rows + row0 + p;
        __m512i firsts = _mm512_setzero_si512(), seconds = _mm512_setzero_si512();
        __mmask16 left = 0; // the lanes whose first pixel lies on the row before
        uint32_t *at = px;
        for (int32_t c = low; c <= high + 1; ++c, at += rows) {
            const __mmask16 own = _mm512_mask_cmpeq_epi32_mask(valid, column, _mm512_set1_epi32(c));
            // Zeroing loads joined by or: the lanes are apart, and loads merged into the
            // vectors would wait for one another.
            firsts = _mm512_or_si512(firsts, _mm512_maskz_loadu_epi32(own, at));
            seconds = _mm512_or_si512(seconds, _mm512_maskz_loadu_epi32(left, at));
            left = own;
        }
        const __m512i firsts_out = line_blend_avx512(firsts, k1, colour16);
        const __m512i seconds_out = line_blend_avx512(seconds, k2, colour16);
        left = 0;
        at = px;
        for (int32_t c = low; c <= high + 1; ++c, at += rows) {
            const __mmask16 own = _mm512_mask_cmpeq_epi32_mask(valid, column, _mm512_set1_epi32(c));
            _mm512_mask_storeu_epi32(at, static_cast<__mmask16>(own | left),
                                     _mm512_mask_blend_epi32(own, seconds_out, firsts_out));
            left = own;
        }
    }
}

// Draws the pixel pairs of a walk along x (position p, 0..d, on column major0 + p and row
// (m0 + p x step) >> 16, with the pixel below it) in a band turned from rows lo..hi: the pixel
// on the position's row where that row lies in lo..hi, the one below where its row does.
// Sixteen positions at a time: lane i's pair lies on the turned band's row of column
// major0 + p + i, at the places of its frame row and the next, gathered and scattered under
// masks that keep each pixel to the band's rows. The lanes' rows and fractions are those of
// the walk: m = (m >> 16) x 65536 + (m & 0xFFFF), so (m >> 16) + (((m & 0xFFFF) + i x step) >> 16)
// is (m + i x step) >> 16 and the low 16 bits of both sums agree; each lane's weights are
// then the ones the frame's walk gives its position, and its pixels lie in a column of their
// own, so no two lanes meet at a pixel.
[[gnu::always_inline]] WL_AVX512 inline void turned_chunks_across(uint32_t *turned, int32_t rows, int32_t lo,
                                                                   int32_t hi, int32_t major0, int32_t d, int64_t m0,
                                                                   int64_t step, __m128i colour_pair, uint32_t a,
                                                                   int32_t times)
{
    const __m512i colour16 = _mm512_broadcast_i32x4(colour_pair);
    const __m512i frac = _mm512_set1_epi32(0xFFFF), av = _mm512_set1_epi32(static_cast<int32_t>(a));
    const __m512i lane = _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    const __m512i lane_steps = _mm512_mullo_epi32(lane, _mm512_set1_epi32(static_cast<int32_t>(step)));
    const __m512i lane_rows = _mm512_mullo_epi32(lane, _mm512_set1_epi32(rows));
    const __m512i top = _mm512_setzero_si512(), bottom = _mm512_set1_epi32(hi - lo), one = _mm512_set1_epi32(1);
    for (int32_t p = 0; p <= d; p += 16) {
        const int32_t n = d - p + 1 < 16 ? d - p + 1 : 16;
        const auto valid = static_cast<__mmask16>((1u << n) - 1);
        const int64_t m = m0 + p * step;
        const __m512i mr = _mm512_add_epi32(_mm512_set1_epi32(static_cast<int32_t>(m & 0xFFFF)), lane_steps);
        const __m512i f = _mm512_and_si512(mr, frac), g = _mm512_sub_epi32(frac, f);
        const __m512i k1 = _mm512_add_epi32(f, _mm512_srli_epi32(_mm512_mullo_epi32(av, g), 8));
        const __m512i k2 = _mm512_add_epi32(g, _mm512_srli_epi32(_mm512_mullo_epi32(av, f), 8));
        // Each lane's frame row less lo, and its pixels' places from the chunk's first column on.
        const __m512i row = _mm512_add_epi32(_mm512_set1_epi32(static_cast<int32_t>((m >> 16) - lo)), _mm512_srai_epi32(mr, 16));
        const __m512i below = _mm512_add_epi32(row, one);
        const __mmask16 upper_in = _mm512_mask_cmple_epi32_mask(_mm512_mask_cmpge_epi32_mask(valid, row, top), row, bottom);
        const __mmask16 lower_in = _mm512_mask_cmple_epi32_mask(_mm512_mask_cmpge_epi32_mask(valid, below, top), below, bottom);
        uint32_t *origin = turned + int64_t{major0 + p} * rows;
        const __m512i upper = _mm512_add_epi32(lane_rows, row), lower = _mm512_add_epi32(lane_rows, below);
        const __m512i zero = _mm512_setzero_si512();
        const __m512i firsts = _mm512_mask_i32gather_epi32(zero, upper_in, upper, origin, 4);
        const __m512i seconds = _mm512_mask_i32gather_epi32(zero, lower_in, lower, origin, 4);
        const __m512i upper_out = mix_sixteen_pixels_times(firsts, k1, colour16, times);
        const __m512i lower_out = mix_sixteen_pixels_times(seconds, k2, colour16, times);
        _mm512_mask_i32scatter_epi32(origin, upper_in, upper, upper_out, 4);
        _mm512_mask_i32scatter_epi32(origin, lower_in, lower, lower_out, 4);
    }
}

WL_AVX512 void turned_chunks_avx512(uint32_t *turned, int32_t rows, int32_t row0, int32_t first, int32_t last,
                                    int64_t m0, int64_t step, __m128i colour_pair, uint32_t a)
{
    turned_chunks(turned, rows, row0, first, last, m0, step, colour_pair, a);
}

// The walks' positions in rows lo..hi of a turned band: those of walks that move less than a
// column a position sixteen at a time, each walk's chunks inlined here so that the constants
// they share are set up once; the rest by turned_walk. A run of equal walks along x
// blends its pairs times times over between one gather and one scatter.
WL_AVX512 void turned_walks_avx512(uint32_t *turned, int32_t rows, int32_t lo, int32_t hi, const turned_walk_of *walks,
                                   size_t n, __m128i colour16, uint32_t a)
{
    for (size_t i = 0; i < n; ++i) {
        const turned_walk_of &wk = walks[i];
        if (wk.across) {
            turned_chunks_across(turned, rows, lo, hi, wk.major0, wk.d, wk.m0, wk.step, colour16, a, wk.times);
            continue;
        }
        const int64_t slope = wk.step < 0 ? -wk.step : wk.step;
        if (slope >= 65536) {
            turned_walk(turned, rows, lo, hi, wk.major0, wk.d, wk.m0, wk.step, colour16, a, line_lanes::avx512);
            continue;
        }
        const int32_t first = lo - wk.major0 > 0 ? lo - wk.major0 : 0;
        const int32_t last = hi - wk.major0 < wk.d ? hi - wk.major0 : wk.d;
        if (turned_chunk_positions * slope < 65536)
            turned_chunks(turned, rows, wk.major0 - lo, first, last, wk.m0, wk.step, colour16, a);
        else
            turned_chunks_spread(turned, rows, wk.major0 - lo, first, last, wk.m0, wk.step, colour16, a);
    }
}

// The pixel pairs of count positions of a walk that stay in one column, in a turned band:
// position i blends px[i] at the first keep weight of its fraction, the low 16 bits of
// m + i x step, and px[i + pitch] (its right-hand neighbour in the frame) at the second.
// Eight positions at a time with AVX2; returns how many it blended from the start (a multiple
// of eight), the caller blends the rest.
int32_t blend_turned_run(uint32_t *px, int32_t count, int64_t pitch, __m128i colour16, uint32_t m, uint32_t step,
                         uint32_t a, line_lanes lanes)
{
    return lanes != line_lanes::sse2 ? turned_run_avx2(px, count, pitch, colour16, m, step, a) : 0;
}

// One pixel's B, G, R mixed with the colour (cb, cg, cr) at keep weight keep; A kept.
uint32_t mix_one(uint32_t px, uint32_t cb, uint32_t cg, uint32_t cr, uint32_t keep)
{
    const uint32_t cw = 0xFFFFu - keep;
    const uint32_t b = ((cb * cw) >> 16) + (((px & 0xFF) * keep) >> 16);
    const uint32_t g = ((cg * cw) >> 16) + ((((px >> 8) & 0xFF) * keep) >> 16);
    const uint32_t r = ((cr * cw) >> 16) + ((((px >> 16) & 0xFF) * keep) >> 16);
    return (px & 0xFF000000u) | (r << 16) | (g << 8) | b;
}

} // namespace

void turned_walk(uint32_t *turned, int32_t rows, int32_t lo, int32_t hi, int32_t major0, int32_t d, int64_t m0,
                 int64_t step, __m128i colour16, uint32_t a, line_lanes lanes)
{
    const int32_t first = lo - major0 > 0 ? lo - major0 : 0, last = hi - major0 < d ? hi - major0 : d;
    if (turned_in_chunks(step, lanes)) {
        turned_chunks_avx512(turned, rows, major0 - lo, first, last, m0, step, colour16, a);
        return;
    }
    const auto cb = static_cast<uint32_t>(_mm_extract_epi16(colour16, 0));
    const auto cg = static_cast<uint32_t>(_mm_extract_epi16(colour16, 1));
    const auto cr = static_cast<uint32_t>(_mm_extract_epi16(colour16, 2));
    for (int32_t p = first; p <= last;) {
        // Positions p..q stay in column x, a row of the turned band.
        const int64_t m = m0 + p * step;
        const int64_t x = m >> 16;
        int64_t q = last;
        if (step > 0)
            q = p + ((x + 1) * 65536 - 1 - m) / step;
        else if (step < 0)
            q = p + (m - x * 65536) / -step;
        if (q > last)
            q = last;
        const auto count = static_cast<int32_t>(q - p + 1);
        uint32_t *px = turned + x * rows + (major0 + p - lo);
        int32_t i =
            blend_turned_run(px, count, rows, colour16, static_cast<uint32_t>(m), static_cast<uint32_t>(step), a, lanes);
        for (; i < count; ++i) {
            const uint32_t f = static_cast<uint32_t>(m + i * step) & 0xFFFFu, g = 0xFFFFu - f;
            px[i] = mix_one(px[i], cb, cg, cr, f + ((a * g) >> 8));
            px[i + rows] = mix_one(px[i + rows], cb, cg, cr, g + ((a * f) >> 8));
        }
        p += count;
    }
}

void band_turn(const uint32_t *frame, int32_t w, int32_t lo, int32_t rows, uint32_t *turned, line_lanes lanes)
{
    turn_pixels(frame + int64_t{lo} * w, w, w, rows, turned, rows, lanes);
}

void band_turn_back(const uint32_t *turned, int32_t w, int32_t lo, int32_t rows, uint32_t *frame, line_lanes lanes)
{
    // The turned band's rows are the frame's columns: turning it again over its own size
    // (rows pixels wide, w rows) gives the frame's rows back.
    turn_pixels(turned, rows, rows, w, frame + int64_t{lo} * w, w, lanes);
}

void turned_walks(uint32_t *turned, int32_t rows, int32_t lo, int32_t hi, const turned_walk_of *walks, size_t n,
                  __m128i colour16, uint32_t a, line_lanes lanes)
{
    if (lanes == line_lanes::avx512) {
        turned_walks_avx512(turned, rows, lo, hi, walks, n, colour16, a);
        return;
    }
    for (size_t i = 0; i < n; ++i)
        turned_walk(turned, rows, lo, hi, walks[i].major0, walks[i].d, walks[i].m0, walks[i].step, colour16, a, lanes);
}
