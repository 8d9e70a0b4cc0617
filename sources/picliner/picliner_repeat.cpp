// Rows and columns of pixels blended as often as a run of equal lines covers them, each pixel
// until it settles: the multiply lanes (the built-in table) for opaque photo pixels, the table
// for every other.
#include "sources/picliner/picliner_repeat.h"

#include "gfx/tables.h"
#include "sources/picliner/picliner_composite.h"
#include "sources/picliner/picliner_avx512.h"

#include <immintrin.h>

namespace {

// One pixel blended up to count times, until a watched blend leaves it as it was; settled
// is cleared when it did not settle (or was not watched).
inline uint32_t repeat_pixel(uint32_t v, uint32_t s, uint8_t alpha, int32_t count, bool watch, bool &settled)
{
    for (int32_t c = 0; c < count; ++c) {
        const uint32_t out = picliner_composite(v, s, alpha);
        if (watch && out == v)
            return v;
        v = out;
    }
    settled = false;
    return v;
}

// The pixels from 0 on taken sixteen at a time through picliner_avx512_lanes; returns how far it
// got. checked: look for photo pixels below A 255 (else the caller knows there are none).
template <bool checked>
PICLINER_AVX512 int32_t row_avx512(uint32_t *d, const uint32_t *s, int32_t n, uint8_t alpha, int32_t count, bool watch,
                               bool &settled)
{
    const picliner_avx512_lanes lanes(alpha);
    const __m512i opaque = _mm512_set1_epi32(static_cast<int32_t>(0xFF000000u));
    bool all = settled; // kept here rather than written through settled at every step
    int32_t i = 0;
    for (; i + 16 <= n; i += 16) {
        const __m512i sv = _mm512_loadu_si512(s + i);
        if (checked && _mm512_cmplt_epu32_mask(sv, opaque) != 0) { // some photo pixel below A 255
            for (int32_t k = i; k < i + 16; ++k)
                d[k] = repeat_pixel(d[k], s[k], alpha, count, watch, all);
            continue;
        }
        const picliner_avx512_lanes::photo_part s_part = lanes.of_photo(sv);
        __m512i dv = _mm512_loadu_si512(d + i);
        if (!watch) {
            dv = lanes.blend(dv, s_part);
            for (int32_t c = 1; c < count; ++c)
                dv = lanes.blend(dv, s_part);
            _mm512_storeu_si512(d + i, dv);
            continue;
        }
        bool still = false;
        for (int32_t c = 0; c < count; ++c) {
            const __m512i out = lanes.blend(dv, s_part);
            still = _mm512_cmpneq_epu32_mask(out, dv) == 0;
            if (still)
                break;
            dv = out;
        }
        all = all && still;
        _mm512_storeu_si512(d + i, dv);
    }
    settled = all;
    return i;
}

// The pixels from 0 on taken eight at a time through the multiply lanes (the built-in table);
// returns how far it got. checked: look for photo pixels below A 255 (else the caller knows
// there are none).
template <bool checked>
__attribute__((target("avx2"))) int32_t multiply_row_avx2(uint32_t *d, const uint32_t *s, int32_t n, uint8_t alpha,
                                                     int32_t count, bool watch, bool &settled)
{
    const picliner_opaque_lanes lanes = picliner_opaque_lanes_of(alpha);
    bool all = settled; // kept here rather than written through settled at every step
    int32_t i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256i sv = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(s + i));
        if (checked && !picliner_all_opaque8(sv)) {
            for (int32_t k = i; k < i + 8; ++k)
                d[k] = repeat_pixel(d[k], s[k], alpha, count, watch, all);
            continue;
        }
        __m256i dv = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(d + i));
        if (!watch) {
            dv = picliner_opaque8(lanes, dv, sv);
            for (int32_t c = 1; c < count; ++c)
                dv = picliner_opaque8(lanes, dv, sv);
            _mm256_storeu_si256(reinterpret_cast<__m256i *>(d + i), dv);
            continue;
        }
        bool still = false;
        for (int32_t c = 0; c < count; ++c) {
            const __m256i out = picliner_opaque8(lanes, dv, sv);
            still = _mm256_movemask_epi8(_mm256_cmpeq_epi32(out, dv)) == -1;
            if (still)
                break;
            dv = out;
        }
        all = all && still;
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(d + i), dv);
    }
    settled = all;
    return i;
}

// Eight rows of a column at a time, gathered and put back pixel by pixel, through the multiply
// lanes (the built-in table); returns how many rows it took: it stops at the first eight that
// hold a photo pixel below A 255.
__attribute__((target("avx2"))) int32_t multiply_column_avx2(uint32_t *d, int64_t d_pitch, const uint32_t *s,
                                                        int64_t s_pitch, int32_t n, uint8_t alpha, int32_t count,
                                                        bool watch, bool &settled)
{
    const picliner_opaque_lanes lanes = picliner_opaque_lanes_of(alpha);
    const __m256i eight = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const __m256i d_at = _mm256_mullo_epi32(eight, _mm256_set1_epi32(static_cast<int32_t>(d_pitch)));
    const __m256i s_at = _mm256_mullo_epi32(eight, _mm256_set1_epi32(static_cast<int32_t>(s_pitch)));
    bool all = settled; // kept here rather than written through settled at every step
    int32_t y = 0;
    for (; y + 8 <= n; y += 8) {
        uint32_t *dy = d + y * d_pitch;
        const uint32_t *sy = s + y * s_pitch;
        const __m256i sv = _mm256_i32gather_epi32(reinterpret_cast<const int *>(sy), s_at, 4);
        if (!picliner_all_opaque8(sv))
            break;
        __m256i dv = _mm256_i32gather_epi32(reinterpret_cast<const int *>(dy), d_at, 4);
        bool still = false;
        for (int32_t c = 0; c < count; ++c) {
            const __m256i out = picliner_opaque8(lanes, dv, sv);
            still = watch && _mm256_movemask_epi8(_mm256_cmpeq_epi32(out, dv)) == -1;
            if (still)
                break;
            dv = out;
        }
        all = all && still;
        alignas(32) uint32_t px[8];
        _mm256_store_si256(reinterpret_cast<__m256i *>(px), dv);
        for (int32_t k = 0; k < 8; ++k)
            dy[k * d_pitch] = px[k];
    }
    settled = all;
    return y;
}

} // namespace

bool picliner_composite_repeat(uint32_t *d, const uint32_t *s, int32_t n, uint8_t alpha, int32_t count, bool watch,
                               picliner_lanes lanes, bool photo_opaque)
{
    bool settled = watch;
    int32_t i = 0;
    if (lanes == picliner_lanes::avx512)
        i = photo_opaque ? row_avx512<false>(d, s, n, alpha, count, watch, settled)
                         : row_avx512<true>(d, s, n, alpha, count, watch, settled);
    if (i < n && lanes != picliner_lanes::sse2)
        i += photo_opaque ? multiply_row_avx2<false>(d + i, s + i, n - i, alpha, count, watch, settled)
                          : multiply_row_avx2<true>(d + i, s + i, n - i, alpha, count, watch, settled);
    for (; i < n; ++i)
        d[i] = repeat_pixel(d[i], s[i], alpha, count, watch, settled);
    return settled;
}

bool picliner_composite_repeat_column(uint32_t *d, int64_t d_pitch, const uint32_t *s, int64_t s_pitch, int32_t n,
                                      uint8_t alpha, int32_t count, bool watch, picliner_lanes lanes)
{
    bool settled = watch;
    int32_t y = 0;
    if (lanes != picliner_lanes::sse2)
        y = multiply_column_avx2(d, d_pitch, s, s_pitch, n, alpha, count, watch, settled);
    for (; y < n; ++y)
        d[y * d_pitch] = repeat_pixel(d[y * d_pitch], s[y * s_pitch], alpha, count, watch, settled);
    return settled;
}
