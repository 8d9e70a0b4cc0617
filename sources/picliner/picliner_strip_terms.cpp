// The terms of the photo pixels a strip row's blends read, sixteen pixels at a time through the
// multiplies of the blends themselves (picliner_suffix_lanes.h), so that each term is, byte for
// byte, what a blend would have worked out.
#include "sources/picliner/picliner_strip_terms.h"

// GCC 12 warns of the deliberately undefined vectors inside its own AVX-512 intrinsics.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"

#include "sources/picliner/picliner_suffix_lanes.h"

#include <immintrin.h>

#include <algorithm>

namespace {

using picliner_suffix::opaque_blends;

// Terms of the photo pixels take some multiplies a pixel; reading the photo where the blends
// lie far apart (other photo rows) would cost more terms than the blends save.
constexpr int64_t widest_spread = 8;

PICLINER_AVX512 void make_terms(const uint32_t *pixels, int64_t n, int16_t of_photo, uint32_t *out)
{
    const __m512i ms = _mm512_set1_epi16(of_photo), low = _mm512_set1_epi32(0x00FF00FF);
    for (int64_t x = 0; x < n; x += 16) {
        const auto on = static_cast<__mmask16>(n - x >= 16 ? 0xFFFF : (1u << (n - x)) - 1);
        const __m512i s = _mm512_maskz_loadu_epi32(on, pixels + x);
        const __m512i br = _mm512_mulhi_epu16(_mm512_and_si512(s, low), ms);
        const __m512i ga = _mm512_mulhi_epu16(_mm512_and_si512(_mm512_srli_epi32(s, 8), low), ms);
        _mm512_mask_storeu_epi32(out + x, on, _mm512_or_si512(br, _mm512_slli_epi32(ga, 8)));
    }
}

} // namespace

bool picliner_strip_terms_avx512(const uint32_t *photo, const picliner_row_blends &row_blends, std::vector<uint32_t> &terms,
                          std::vector<picliner_row_blend> &rebased)
{
    const std::span<const picliner_row_blend> blends = row_blends.blends;
    if (blends.empty() || row_blends.lo >= row_blends.hi)
        return false;
    const uint8_t row = opaque_blends[blends[0].alpha].row;
    if (row == 0 || row == 127)
        return false;
    int64_t first = INT64_MAX, last = INT64_MIN; // the photo pixels read: first .. last - 1
    for (const picliner_row_blend &b : blends) {
        if (!b.opaque || opaque_blends[b.alpha].row != row)
            return false;
        first = std::min(first, b.at + row_blends.lo), last = std::max(last, b.at + row_blends.hi);
    }
    if (last - first > widest_spread * (row_blends.hi - row_blends.lo))
        return false;
    terms.resize(static_cast<size_t>(last - first));
    make_terms(photo + first, last - first, opaque_blends[blends[0].alpha].of_photo, terms.data());
    rebased.assign(blends.begin(), blends.end());
    for (picliner_row_blend &b : rebased)
        b.at -= first;
    return true;
}
