// A picture's colour bytes scaled by a stamp's table row and packed to three bytes a pixel,
// sixteen pixels a step.
#include "gfx/blend_replay_shares.h"
#include "platform/big_page_vector.h"

#include <immintrin.h>

// GCC 12 warns of the deliberately undefined vectors inside its own AVX-512 intrinsics,
// wherever they are inlined.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

__attribute__((target("avx512f,avx512bw,avx512vl"))) const uint8_t *
blend_replay_shares3(const uint32_t *pixels, size_t count, uint32_t row, big_page_vector<uint8_t> &packed)
{
    const size_t size = replay_shares3_margin + 3 * count + replay_shares3_margin;
    if (packed.size() < size)
        packed.resize(size);
    uint8_t *out = packed.data() + replay_shares3_margin;
    const bool copy = row >= 127;
    const uint16_t m = copy ? 0 : builtin_blend_multiplier(row);
    const __m512i bytes = _mm512_set1_epi16(0xFF), of = _mm512_set1_epi16(static_cast<int16_t>(m));
    // Each 128-bit lane's four pixels to its first twelve bytes, then the lanes' twelve bytes
    // one after the other.
    const __m512i squeeze = _mm512_set4_epi32(-1, 0x0E0D0C0A, 0x09080605, 0x04020100);
    const __m512i gather = _mm512_setr_epi32(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, 3, 7, 11, 15);
    size_t i = 0;
    for (; i + 16 <= count; i += 16) {
        __m512i s = _mm512_loadu_si512(pixels + i);
        if (!copy) {
            const __m512i br = _mm512_mulhi_epu16(_mm512_and_si512(s, bytes), of);
            const __m512i ga = _mm512_mulhi_epu16(_mm512_srli_epi16(s, 8), of);
            s = _mm512_or_si512(br, _mm512_slli_epi16(ga, 8));
        }
        // 64 bytes stored, the last 16 overwritten by the next step or lying in the margin.
        _mm512_storeu_si512(out + 3 * i, _mm512_permutexvar_epi32(gather, _mm512_shuffle_epi8(s, squeeze)));
    }
    for (; i < count; ++i) // the last pixels, one by one
        for (int b = 0; b < 3; ++b) {
            const uint32_t v = pixels[i] >> (8 * b) & 255;
            out[3 * i + b] = static_cast<uint8_t>(copy ? v : v * m >> 16);
        }
    return out;
}
