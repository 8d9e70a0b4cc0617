// A picture's colour bytes scaled by a stamp's table row, eight pixels a step.
#include "gfx/blend_replay_shares.h"
#include "platform/big_page_vector.h"

#include <immintrin.h>

#include <algorithm>

// Returns shares' own storage, so the result holds only until shares is refilled or resized.
const uint32_t *blend_replay_shares(const uint32_t *pixels, size_t count, uint32_t row,
                                    big_page_vector<uint32_t> &shares)
{
    // Only ever grown: after a longer picture, entries from count on keep old values.
    if (shares.size() < count)
        shares.resize(count);
    if (row >= 127) {
        std::copy_n(pixels, count, shares.data());
        return shares.data();
    }
    const uint16_t m = builtin_blend_multiplier(row);
    auto scale = [m](__m256i s) __attribute__((target("avx2"))) {
        const __m256i bytes = _mm256_set1_epi16(0xFF), of = _mm256_set1_epi16(static_cast<int16_t>(m));
        // Each byte sits alone in a 16-bit lane, so the high half of its product with m is the
        // scaled byte: at row 64, 200 becomes floor(12800 / 127) = 100.
        const __m256i br = _mm256_mulhi_epu16(_mm256_and_si256(s, bytes), of);
        const __m256i ga = _mm256_mulhi_epu16(_mm256_srli_epi16(s, 8), of);
        return _mm256_or_si256(br, _mm256_slli_epi16(ga, 8));
    };
    [&]() __attribute__((target("avx2"))) {
        size_t i = 0;
        for (; i + 8 <= count; i += 8)
            _mm256_storeu_si256(reinterpret_cast<__m256i *>(shares.data() + i),
                                scale(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(pixels + i))));
        // Spreading one pixel over the lanes reads nothing past count and rounds as the full steps
        // do; with count 19 this takes pixels 16 to 18.
        for (; i < count; ++i) // the last pixels, one by one
            shares[i] = static_cast<uint32_t>(_mm256_cvtsi256_si32(scale(_mm256_set1_epi32(static_cast<int32_t>(pixels[i])))));
    }();
    return shares.data();
}
