// The composite blend of a row: eight opaque photo pixels at a time through AVX2 where the
// blend table is the built-in one, every other pixel by the table.
#include "sources/picliner/picliner_composite.h"

#include "gfx/vector_lanes.h"

namespace {

// The pixels taken eight at a time; returns how many. A step of eight with any photo pixel
// that is not opaque goes pixel by pixel.
__attribute__((target("avx2"))) int32_t opaque_rows(uint32_t *d, const uint32_t *s, int32_t n, uint8_t alpha)
{
    const picliner_opaque_lanes lanes = picliner_opaque_lanes_of(alpha);
    int32_t i = 0;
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

} // namespace

void picliner_composite_row(uint32_t *d, const uint32_t *s, int32_t n, uint8_t alpha, bool built_in)
{
    int32_t i = built_in && vector_lanes::avx2_lanes() ? opaque_rows(d, s, n, alpha) : 0;
    for (; i < n; ++i)
        d[i] = picliner_composite(d[i], s[i], alpha);
}
