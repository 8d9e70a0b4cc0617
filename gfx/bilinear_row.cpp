// One row of the 32-bit bilinear resample: the sixteen-pixel body where the processor has
// AVX-512 and the columns are close enough, else eight or four pixels a step.
#include "gfx/bilinear_row.h"

#include "gfx/scale.h"
#include "gfx/pixelops_avx2.h"

namespace {

// One row of the 32-bit bilinear loop, four pixels a step in 16-bit lanes: the two upper
// source pixels of an output pixel are one 8-byte load, the two lower ones another; their
// lanes times the weights (w0 w0 w0 w0 w1 w1 w1 w1 and w2 .. w3 ..) summed give
// a w0 + b w1 + c w2 + d w3 per byte (at most 255 x 255, no carry), shifted by 8 as the
// scalar loop does. column[k] is the source column of output pixel k, frac[k] its weight
// column (0..15) in the row's 16 pairs of weight lanes. The A bytes of dst are kept for
// three channels. Four pixels whose source pixels are all 0 in the bytes written (black
// stretches of a picture) come out 0 without the products.
// The same, eight pixels a step with AVX2, for the pixels before the last whole eight; returns
// how many it did. Each pair of output pixels takes one 256-bit body of the four-pixel loop's
// 128-bit lanes, so the products, sums and shifts are the same.
template <int channels>
__attribute__((target("avx2"))) int32_t bilinear_row_eights(uint32_t *dst, const uint32_t *row, size_t down,
                                                            int32_t dw, const int32_t *column, const uint8_t *frac,
                                                            const __m128i *weights)
{
    const __m128i keep = _mm_set1_epi32(channels == 4 ? 0 : static_cast<int>(0xFF000000u));
    const __m256i keep8 = _mm256_set1_epi32(channels == 4 ? 0 : static_cast<int>(0xFF000000u));
    const __m256i order = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
    // The two source pixels at p and those at q, as one register.
    auto pair = [](const uint32_t *p, const uint32_t *q) {
        return _mm_castpd_si128(_mm_loadh_pd(_mm_castsi128_pd(_mm_loadl_epi64(reinterpret_cast<const __m128i *>(p))),
                                             reinterpret_cast<const double *>(q)));
    };
    int32_t k = 0;
    for (; k + 8 <= dw; k += 8) {
        __m128i top[4], bottom[4];
        __m128i any = _mm_setzero_si128();
        for (int i = 0; i < 4; ++i) {
            const uint32_t *p = row + column[k + 2 * i], *q = row + column[k + 2 * i + 1];
            top[i] = pair(p, q);
            bottom[i] = pair(p + down, q + down);
            any = _mm_or_si128(any, _mm_or_si128(top[i], bottom[i]));
        }
        __m256i out = _mm256_setzero_si256();
        if (!_mm_testz_si128(_mm_andnot_si128(keep, any), _mm_set1_epi8(-1))) {
            __m256i mixed[4];
            for (int i = 0; i < 4; ++i) {
                const __m128i *w0 = weights + 2 * frac[k + 2 * i], *w1 = weights + 2 * frac[k + 2 * i + 1];
                const __m256i upper = _mm256_set_m128i(w1[0], w0[0]), lower = _mm256_set_m128i(w1[1], w0[1]);
                const __m256i sum = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_cvtepu8_epi16(top[i]), upper),
                                                     _mm256_mullo_epi16(_mm256_cvtepu8_epi16(bottom[i]), lower));
                // Pixel k + 2i in the low half of the first 128 bits, k + 2i + 1 in that of the second.
                mixed[i] = _mm256_srli_epi16(_mm256_add_epi16(sum, _mm256_srli_si256(sum, 8)), 8);
            }
            const __m256i packed = _mm256_packus_epi16(_mm256_unpacklo_epi64(mixed[0], mixed[1]),
                                                       _mm256_unpacklo_epi64(mixed[2], mixed[3]));
            out = _mm256_permutevar8x32_epi32(packed, order);
        }
        auto *d = reinterpret_cast<__m256i *>(dst + k);
        if constexpr (channels == 3)
            out = _mm256_or_si256(_mm256_andnot_si256(keep8, out), _mm256_and_si256(keep8, _mm256_loadu_si256(d)));
        _mm256_storeu_si256(d, out);
    }
    return k;
}

template <int channels>
void bilinear_row_lanes(uint32_t *dst, const uint32_t *row, size_t down, int32_t dw, const int32_t *column,
                        const uint8_t *frac, const __m128i *weights)
{
    const __m128i zero = _mm_setzero_si128();
    struct samples {
        __m128i top, bottom; // the two upper and the two lower source pixels
    };
    auto load = [&](int32_t k) {
        const uint32_t *p = row + column[k];
        return samples{_mm_loadl_epi64(reinterpret_cast<const __m128i *>(p)),
                       _mm_loadl_epi64(reinterpret_cast<const __m128i *>(p + down))};
    };
    auto mix = [&](int32_t k, samples s) {
        const __m128i *w = weights + 2 * frac[k];
        const __m128i sum = _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(s.top, zero), w[0]),
                                          _mm_mullo_epi16(_mm_unpacklo_epi8(s.bottom, zero), w[1]));
        return _mm_srli_epi16(_mm_add_epi16(sum, _mm_srli_si128(sum, 8)), 8); // the pixel in lanes 0..3
    };
    const __m128i keep = _mm_set1_epi32(channels == 4 ? 0 : static_cast<int>(0xFF000000u));
    int32_t k = 0;
    if (pixel_avx::available())
        k = bilinear_row_eights<channels>(dst, row, down, dw, column, frac, weights);
    for (; k + 4 <= dw; k += 4) {
        const samples s[4] = {load(k), load(k + 1), load(k + 2), load(k + 3)};
        __m128i any = zero;
        for (const samples &v : s)
            any = _mm_or_si128(any, _mm_or_si128(v.top, v.bottom));
        __m128i out = zero;
        if (_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_andnot_si128(keep, any), zero)) != 0xFFFF) {
            const __m128i pair0 = _mm_unpacklo_epi64(mix(k, s[0]), mix(k + 1, s[1]));
            const __m128i pair1 = _mm_unpacklo_epi64(mix(k + 2, s[2]), mix(k + 3, s[3]));
            out = _mm_packus_epi16(pair0, pair1);
        }
        if constexpr (channels == 3)
            out = _mm_or_si128(_mm_andnot_si128(keep, out),
                               _mm_and_si128(keep, _mm_loadu_si128(reinterpret_cast<const __m128i *>(dst + k))));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(dst + k), out);
    }
    for (; k < dw; ++k) {
        const uint32_t v = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(mix(k, load(k)), zero)));
        dst[k] = channels == 4 ? v : (dst[k] & 0xFF000000u) | (v & 0x00FFFFFFu);
    }
}

} // namespace

void bilinear_columns::set(int32_t dw, int64_t xstep)
{
    column.resize(static_cast<size_t>(dw));
    frac.resize(static_cast<size_t>(dw));
    int64_t x = 0;
    for (int32_t k = 0; k < dw; ++k, x += xstep) {
        column[k] = static_cast<int32_t>(x >> 16);
        frac[k] = static_cast<uint8_t>((x >> 12) & 15);
    }
    // Pixels k and k + 15 lie less than 15 xstep apart.
    narrow = 15 * xstep < int64_t{14} << 16;
    for (int n = 0; n < 256; ++n) {
        const uint8_t *w = gfxlib_bilinear_weights + n * 4;
        weights[2 * n] = _mm_setr_epi16(w[0], w[0], w[0], w[0], w[1], w[1], w[1], w[1]);
        weights[2 * n + 1] = _mm_setr_epi16(w[2], w[2], w[2], w[2], w[3], w[3], w[3], w[3]);
    }
}

template <int channels>
void bilinear_row(uint32_t *dst, const uint32_t *row, size_t down, int32_t dw, const bilinear_columns &cols, int j)
{
    if (cols.narrow && pixel_avx::available512()) {
        bilinear_row_sixteens<channels>(dst, row, down, dw, cols.column.data(), cols.frac.data(),
                                        gfxlib_bilinear_weights + 64 * j);
        return;
    }
    bilinear_row_lanes<channels>(dst, row, down, dw, cols.column.data(), cols.frac.data(), cols.weights + 2 * 16 * j);
}

template void bilinear_row<3>(uint32_t *, const uint32_t *, size_t, int32_t, const bilinear_columns &, int);
template void bilinear_row<4>(uint32_t *, const uint32_t *, size_t, int32_t, const bilinear_columns &, int);
