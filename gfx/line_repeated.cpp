// One antialiased walk drawn many times over in a row.
//
// A walk never takes a pixel twice, so when equal walks follow one another each of their
// pixels takes the same blend times times in a row, nothing else touching it in between. A
// colour byte's blend is v -> C + ((v x keep) >> 16) with C = (c x (0xFFFF - keep)) >> 16 the
// same every time: the same function of the old byte at each of the times blends. So once a
// blend leaves the pixel's three colour bytes as they were, every later one does too, and the
// rest may be skipped. The function does not decrease as v grows, so each byte's values after
// each blend run one way (up or down) until they stop: within 0..254 they change at most 255
// times, and a pixel takes at most 256 blends here, however many walks there are.

#include "gfx/line_repeated.h"


namespace {

// The pair (its two pixels in the low 64 bits) blended up to times times over, each pixel at
// its keep weight, stopping when a blend changes neither; byte 3 is kept.
__m128i pair_blended_repeatedly(__m128i pair, __m128i colour16, uint32_t keep_first, uint32_t keep_second,
                                int32_t times)
{
    const __m128i keep = _mm_unpacklo_epi64(_mm_set1_epi16(static_cast<int16_t>(keep_first)),
                                            _mm_set1_epi16(static_cast<int16_t>(keep_second)));
    const __m128i colour_part = _mm_mulhi_epu16(colour16, _mm_xor_si128(keep, _mm_set1_epi16(-1)));
    // Byte 3 of each pixel is held at 0 in the loop, where it stays, and taken back at the end;
    // each colour byte stays below 255, so the 16-bit lanes hold the bytes exactly.
    const __m128i colour_lanes = _mm_set_epi16(0, -1, -1, -1, 0, -1, -1, -1);
    __m128i v = _mm_and_si128(_mm_unpacklo_epi8(pair, _mm_setzero_si128()), colour_lanes);
    for (int32_t k = 0; k < times; ++k) {
        const __m128i next = _mm_add_epi16(colour_part, _mm_mulhi_epu16(v, keep));
        if (_mm_movemask_epi8(_mm_cmpeq_epi16(next, v)) == 0xFFFF)
            break;
        v = next;
    }
    const __m128i rgb_bytes = _mm_set1_epi32(0x00FFFFFF);
    return _mm_or_si128(_mm_and_si128(_mm_packus_epi16(v, _mm_setzero_si128()), rgb_bytes),
                        _mm_andnot_si128(rgb_bytes, pair));
}

} // namespace

void repeated_walk(uint32_t *dst, int32_t w, bool x_major, int32_t major0, int64_t m0, int64_t step, int32_t first,
                   int32_t last, int32_t lo, int32_t hi, __m128i colour16, uint32_t a, int32_t times)
{
    for (int32_t p = first; p <= last; ++p) {
        const int64_t m = m0 + p * step, minor = m >> 16;
        const auto f = static_cast<uint32_t>(m & 0xFFFF), g = 0xFFFFu - f;
        const uint32_t keep_first = f + ((a * g) >> 8), keep_second = g + ((a * f) >> 8);
        const int64_t row = x_major ? minor : major0 + p;
        uint32_t *px = dst + row * w + (x_major ? major0 + p : minor);
        const int64_t next = x_major ? w : 1;
        const __m128i pair = _mm_unpacklo_epi32(_mm_cvtsi32_si128(static_cast<int32_t>(px[0])),
                                                _mm_cvtsi32_si128(static_cast<int32_t>(px[next])));
        const __m128i out = pair_blended_repeatedly(pair, colour16, keep_first, keep_second, times);
        if (row >= lo)
            px[0] = static_cast<uint32_t>(_mm_cvtsi128_si32(out));
        if (row + (x_major ? 1 : 0) <= hi)
            px[next] = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(out, 4)));
    }
}
