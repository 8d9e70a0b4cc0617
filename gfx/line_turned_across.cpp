// A walk along x in a band turned on its side. A line that lies flatter than 45 degrees keeps
// a band of otherwise upright lines from being turned; drawn here, in the band's turned copy
// and in the batch's order, it lets the band be turned all the same. Its pair (a pixel and
// the one below it) lies in one column of the frame, so in the turned band the two pixels
// follow one another.
#include "gfx/line_turned_across.h"
#include "gfx/line_blend_eight.h"

#include "gfx/vector_lanes.h"

#include <cstring>

namespace {

// One pixel's B, G, R mixed with the colour (cb, cg, cr) at keep weight keep; A kept: the
// bytes the pair blend of the frame's walks gives each pixel.
uint32_t mix_one(uint32_t px, uint32_t cb, uint32_t cg, uint32_t cr, uint32_t keep)
{
    const uint32_t cw = 0xFFFFu - keep;
    const uint32_t b = ((cb * cw) >> 16) + (((px & 0xFF) * keep) >> 16);
    const uint32_t g = ((cg * cw) >> 16) + ((((px >> 8) & 0xFF) * keep) >> 16);
    const uint32_t r = ((cr * cw) >> 16) + ((((px >> 16) & 0xFF) * keep) >> 16);
    return (px & 0xFF000000u) | (r << 16) | (g << 8) | b;
}

// Positions p..p + 7 of the walk, whose pairs all lie in the band: the pairs loaded one by one
// (each is two pixels that follow one another), four blended at a time, stored one by one.
// The eight lie in columns of their own, so no two pairs share a pixel.
__attribute__((target("avx2"))) void across_eight_avx2(uint32_t *turned, int32_t rows, int32_t lo, int32_t major0,
                                                        int32_t p, int64_t m0, int64_t step, __m128i colour_pair,
                                                        uint32_t a)
{
    const __m256i colour16 = _mm256_broadcastsi128_si256(colour_pair);
    const __m256i frac = _mm256_set1_epi32(0xFFFF), av = _mm256_set1_epi32(static_cast<int32_t>(a));
    const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const int64_t m = m0 + p * step;
    // Each lane's minor coordinate from the first position's row on: its row there and its
    // fraction (the low 16 bits, as those of m0 + (p + lane) x step).
    const __m256i mr = _mm256_add_epi32(_mm256_set1_epi32(static_cast<int32_t>(m & 0xFFFF)),
                                        _mm256_mullo_epi32(lane, _mm256_set1_epi32(static_cast<int32_t>(step))));
    const __m256i f = _mm256_and_si256(mr, frac), g = _mm256_sub_epi32(frac, f);
    const __m256i k1 = _mm256_add_epi32(f, _mm256_srli_epi32(_mm256_mullo_epi32(av, g), 8));
    const __m256i k2 = _mm256_add_epi32(g, _mm256_srli_epi32(_mm256_mullo_epi32(av, f), 8));
    // The frame's pixel (x, lo + r) lies at turned[x * rows + r].
    uint32_t *base = turned + int64_t{major0 + p} * rows + ((m >> 16) - lo);
    const __m256i offset = _mm256_add_epi32(_mm256_mullo_epi32(lane, _mm256_set1_epi32(rows)), _mm256_srai_epi32(mr, 16));
    alignas(32) int32_t at[8];
    _mm256_store_si256(reinterpret_cast<__m256i *>(at), offset);
    auto pair = [base](int32_t i) {
        long long v;
        std::memcpy(&v, base + i, 8);
        return v;
    };
    for (int half = 0; half < 2; ++half) {
        const int32_t *q = at + 4 * half;
        const __m256i pairs = _mm256_set_epi64x(pair(q[3]), pair(q[2]), pair(q[1]), pair(q[0]));
        // Keep weights in the pixels' order: k1, k2 of each of the four positions.
        const __m128i k1h = half ? _mm256_extracti128_si256(k1, 1) : _mm256_castsi256_si128(k1);
        const __m128i k2h = half ? _mm256_extracti128_si256(k2, 1) : _mm256_castsi256_si128(k2);
        const __m256i keeps = _mm256_set_m128i(_mm_unpackhi_epi32(k1h, k2h), _mm_unpacklo_epi32(k1h, k2h));
        alignas(32) uint64_t out[4];
        _mm256_store_si256(reinterpret_cast<__m256i *>(out), line_blend_eight(pairs, keeps, colour16));
        for (int i = 0; i < 4; ++i)
            std::memcpy(base + q[i], &out[i], 8);
    }
}

} // namespace

void turned_walk_across(uint32_t *turned, int32_t rows, int32_t lo, int32_t hi, int32_t major0, int32_t d, int64_t m0,
                        int64_t step, __m128i colour16, uint32_t a)
{
    const auto cb = static_cast<uint32_t>(_mm_extract_epi16(colour16, 0));
    const auto cg = static_cast<uint32_t>(_mm_extract_epi16(colour16, 1));
    const auto cr = static_cast<uint32_t>(_mm_extract_epi16(colour16, 2));
    const bool eights = vector_lanes::avx2_lanes();
    for (int32_t p = 0; p <= d;) {
        if (eights && p + 7 <= d) {
            // The rows of the eight positions run one way, so the end ones bound them all.
            const auto y_first = static_cast<int32_t>((m0 + p * step) >> 16);
            const auto y_last = static_cast<int32_t>((m0 + (p + 7) * step) >> 16);
            if (y_first >= lo && y_last >= lo && y_first + 1 <= hi && y_last + 1 <= hi) {
                across_eight_avx2(turned, rows, lo, major0, p, m0, step, colour16, a);
                p += 8;
                continue;
            }
        }
        const int64_t m = m0 + p * step;
        const auto y = static_cast<int32_t>(m >> 16);
        const uint32_t f = static_cast<uint32_t>(m) & 0xFFFFu, g = 0xFFFFu - f;
        uint32_t *px = turned + int64_t{major0 + p} * rows + (y - lo);
        if (y >= lo && y <= hi)
            px[0] = mix_one(px[0], cb, cg, cr, f + ((a * g) >> 8));
        if (y + 1 >= lo && y + 1 <= hi)
            px[1] = mix_one(px[1], cb, cg, cr, g + ((a * f) >> 8));
        ++p;
    }
}
