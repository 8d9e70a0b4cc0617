// Finding a frame row's round of blends from its end (picliner_find_cycle.h).
#include "sources/picliner/picliner_blend_cycle.h"

// GCC 12 warns of the deliberately undefined vectors inside its own AVX-512 intrinsics.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"

#include "sources/picliner/picliner_find_cycle.h"
#include "sources/picliner/picliner_avx512.h"

#include <immintrin.h>

#include <algorithm>
#include <cstddef>

namespace {

// Whether blend j equals (picliner_same_blend) any of the up to longest blends before it, four
// blends a compare: the two padding bytes at the end of each blend are not looked at.
PICLINER_AVX512 bool comes_back(const picliner_row_blend *blends, int32_t j, int32_t longest)
{
    static_assert(sizeof(picliner_row_blend) == 16 && offsetof(picliner_row_blend, opaque) == 13);
    const __m512i key = _mm512_broadcast_i32x4(_mm_loadu_si128(reinterpret_cast<const __m128i *>(blends + j)));
    const int32_t from = std::max(0, j - longest);
    int32_t i = from;
    for (; i + 4 <= j; i += 4) {
        const __mmask64 differ = _mm512_cmpneq_epi8_mask(key, _mm512_loadu_si512(blends + i));
        // A blend equal to blend j leaves the 14 bits of its fields clear in differ.
        if ((differ & 0x3FFFull) == 0 || (differ & 0x3FFF0000ull) == 0 || (differ & 0x3FFF00000000ull) == 0 ||
            (differ & 0x3FFF000000000000ull) == 0)
            return true;
    }
    for (; i < j; ++i)
        if (picliner_same_blend(blends[i], blends[j]))
            return true;
    return false;
}

} // namespace

picliner_blend_cycle picliner_find_blend_cycle(std::span<const picliner_row_blend> blends, picliner_lanes lanes)
{
    constexpr picliner_cycle::search rules{picliner_settling_rounds, picliner_longest_round, picliner_cycle_cut,
                                           picliner_least_share};
    // A round ending at blend end - 1 starts with that blend's equal a round before it: where
    // none of the last blends that a round may end at has an equal within the longest round
    // before it, there is no round (rows whose lines drift slowly mostly have none).
    if (lanes == picliner_lanes::avx512) {
        const auto m = static_cast<int32_t>(blends.size());
        bool any = false;
        for (int32_t cut = 0; cut <= rules.cut && cut < m && !any; ++cut)
            any = comes_back(blends.data(), m - 1 - cut, rules.longest);
        if (!any)
            return {};
    }
    return picliner_cycle::find_cycle(blends, rules, [](const picliner_row_blend &a, const picliner_row_blend &b) {
        return picliner_same_blend(a, b);
    });
}
