// The composite blend of a row: sixteen (AVX-512) or eight (AVX2) opaque photo pixels at a
// time where the blend table is the built-in one, every other pixel by the table.
#include "sources/picliner/picliner_composite.h"

#include "gfx/vector_lanes.h"

namespace {

// The pixels from i on taken eight at a time; returns how far it got. A step of eight with
// any photo pixel that is not opaque goes pixel by pixel.
__attribute__((target("avx2"))) int32_t opaque_rows(uint32_t *d, const uint32_t *s, int32_t i, int32_t n, uint8_t alpha)
{
    const picliner_opaque_lanes lanes = picliner_opaque_lanes_of(alpha);
    for (; i + 8 <= n; i += 8) {
        const __m256i sv = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(s + i));
        if (!picliner_all_opaque8(sv)) {
            for (int32_t k = i; k < i + 8; ++k)
                d[k] = picliner_composite(d[k], s[k], alpha);
            continue;
        }
        const __m256i dv = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(d + i));
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(d + i), picliner_opaque8(lanes, dv, sv));
    }
    return i;
}

// The same sums as picliner_opaque8, sixteen pixels at a time; returns how far it got.
__attribute__((target("avx2,avx512f,avx512bw,avx512vl"))) int32_t opaque_rows16(uint32_t *d, const uint32_t *s, int32_t n,
                                                                                 uint8_t alpha)
{
    const picliner_opaque_lanes lanes = picliner_opaque_lanes_of(alpha);
    const __m512i mix_s = _mm512_set1_epi16(static_cast<int16_t>(_mm256_extract_epi16(lanes.mix_s, 0)));
    const __m512i mix_d = _mm512_set1_epi16(static_cast<int16_t>(_mm256_extract_epi16(lanes.mix_d, 0)));
    const __m512i step = _mm512_set1_epi32(_mm256_extract_epi32(lanes.step, 0));
    const __m512i bytes = _mm512_set1_epi16(0xFF), alpha_byte = _mm512_set1_epi32(static_cast<int32_t>(0xFF000000u));
    const __mmask64 colour = 0x7777777777777777ull; // bytes B, G, R of every pixel
    int32_t i = 0;
    for (; i + 16 <= n; i += 16) {
        const __m512i sv = _mm512_loadu_si512(s + i);
        if (_mm512_cmpneq_epu32_mask(_mm512_and_si512(sv, alpha_byte), alpha_byte) != 0) {
            for (int32_t k = i; k < i + 16; ++k)
                d[k] = picliner_composite(d[k], s[k], alpha);
            continue;
        }
        const __m512i dv = _mm512_loadu_si512(d + i);
        __m512i out;
        if (lanes.row == 0) {
            out = dv;
        } else if (lanes.row == 127) {
            out = _mm512_mask_blend_epi8(colour, dv, sv);
        } else {
            const __m512i br = _mm512_add_epi16(_mm512_mulhi_epu16(_mm512_and_si512(sv, bytes), mix_s),
                                                _mm512_mulhi_epu16(_mm512_and_si512(dv, bytes), mix_d));
            const __m512i ga = _mm512_add_epi16(_mm512_mulhi_epu16(_mm512_srli_epi16(sv, 8), mix_s),
                                                _mm512_mulhi_epu16(_mm512_srli_epi16(dv, 8), mix_d));
            out = _mm512_mask_blend_epi8(colour, dv, _mm512_or_si512(br, _mm512_slli_epi16(ga, 8)));
        }
        _mm512_storeu_si512(d + i, _mm512_adds_epu8(out, step));
    }
    return i;
}

} // namespace

void picliner_composite_row(uint32_t *d, const uint32_t *s, int32_t n, uint8_t alpha, bool built_in)
{
    int32_t i = 0;
    if (built_in && vector_lanes::avx512_lanes())
        i = opaque_rows16(d, s, n, alpha);
    if (built_in && vector_lanes::avx2_lanes())
        i = opaque_rows(d, s, i, n, alpha);
    for (; i < n; ++i)
        d[i] = picliner_composite(d[i], s[i], alpha);
}
