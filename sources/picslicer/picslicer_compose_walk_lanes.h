// picslicer_compose_walk_lanes.h: a blend walked back in AVX-512 lanes without the table, and
// a run of blends walked back 32 levels of a colour byte a vector (picslicer_compose_walks.h).
#pragma once

#include "sources/picslicer/picslicer_lanes.h"

#include <immintrin.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

namespace picslicer_walk_lanes {

// A blend back without the table: for m = 127 - h of 1 .. 127, the least d with
// floor(m d / 127) >= w is 0 for w = 0, else ceil(127 w / m), or 256 where that passes 255.
// Each m's is found as ((127 w + add) x mul) >> (16 + shift), taken down to 256: the high
// half of a 16-bit multiply (127 w + add stays below 65536 for w up to 256), shifted. The
// constants are picked at compile time and checked there against the table's rule for every
// w = 0 .. 256.
struct divider {
    uint16_t add = 0, mul = 0;
    uint8_t shift = 0;
};

constexpr uint32_t least_by_rule(uint32_t m, uint32_t w)
{
    const uint32_t d = w == 0 ? 0 : m == 0 ? 256 : (127 * w + m - 1) / m;
    return d > 255 ? 256 : d;
}

constexpr uint32_t least_by_divider(divider d, uint32_t w)
{
    const uint32_t q = (((127 * w + d.add) * uint32_t{d.mul}) >> 16) >> d.shift;
    return q > 256 ? 256 : q;
}

constexpr bool divider_exact(uint32_t m, divider d)
{
    for (uint32_t w = 0; w <= 256; ++w)
        if (least_by_divider(d, w) != least_by_rule(m, w))
            return false;
    return true;
}

// The divider of each m of 1 .. 127 (index m); m = 0 (row 127, which takes s whatever the
// byte) has none and is walked apart.
struct divider_table {
    std::array<divider, 128> of{};
    bool exact = true;
};

constexpr divider_table dividers_of()
{
    divider_table t;
    for (uint32_t m = 1; m < 128; ++m) {
        bool found = false;
        for (uint32_t shift = 16; shift-- > 0 && !found;)
            for (uint32_t add = m - 1; add <= m && !found; ++add) {
                // 2^(16 + shift) / m rounded up, at most 65535 (for m = 1 with add 1: (127 w +
                // 1) x 65535 >> 16 is 127 w).
                const uint64_t mul = std::min<uint64_t>(((uint64_t{1} << (16 + shift)) + m - 1) / m, 0xFFFF);
                const divider d{static_cast<uint16_t>(add), static_cast<uint16_t>(mul), static_cast<uint8_t>(shift)};
                if (divider_exact(m, d)) {
                    t.of[m] = d;
                    found = true;
                }
            }
        t.exact = t.exact && found;
    }
    return t;
}

inline constexpr divider_table dividers = dividers_of();
static_assert(dividers.exact);

// V vectors of 32 pairs walked back in 16-bit lanes (s and u as 16-bit words): floor(h s /
// 127) found once for each run of equal rows, then each blend a few multiplies and adds a
// vector. Levels 0 and 256 stay as they are a blend back (every byte reaches 0, and no blend
// takes any byte past 255, so none reaches 256), so the walk ends once every level is one of
// them, looked at every 16 blends.
template <size_t V>
[[gnu::always_inline]] PICSLICER_AVX512 inline void walk_back_lanes(const uint8_t *rows, size_t n, const uint16_t *s,
                                                                    uint16_t *u)
{
    __m512i source[V], level[V], a[V];
#pragma GCC unroll 8
    for (size_t v = 0; v < V; ++v) {
        source[v] = _mm512_loadu_si512(s + v * 32);
        level[v] = _mm512_loadu_si512(u + v * 32);
    }
    const __m512i times_127 = _mm512_set1_epi16(127), most = _mm512_set1_epi16(256), below_256 = _mm512_set1_epi16(255);
    for (size_t i = n, checked = i; i > 0;) {
        const uint8_t h = rows[i - 1];
        size_t first = i - 1;
        while (first > 0 && rows[first - 1] == h)
            --first;
#pragma GCC unroll 8
        for (size_t v = 0; v < V; ++v)
            a[v] = picslicer_lanes::div127(_mm512_mullo_epi16(source[v], _mm512_set1_epi16(h)));
        if (h == 127) {
            // Every byte becomes s: the least byte is 0 for levels up to s, else none.
#pragma GCC unroll 8
            for (size_t v = 0; v < V; ++v)
                level[v] = _mm512_maskz_mov_epi16(_mm512_cmpgt_epu16_mask(level[v], a[v]), most);
            i = first;
        } else {
            const divider d = dividers.of[127 - h];
            const __m512i add = _mm512_set1_epi16(static_cast<int16_t>(d.add)),
                          mul = _mm512_set1_epi16(static_cast<int16_t>(d.mul));
            const __m128i shift = _mm_cvtsi32_si128(d.shift);
            for (; i > first; --i) {
#pragma GCC unroll 8
                for (size_t v = 0; v < V; ++v) {
                    const __m512i w = _mm512_subs_epu16(level[v], a[v]);
                    const __m512i x = _mm512_add_epi16(_mm512_mullo_epi16(w, times_127), add);
                    level[v] = _mm512_min_epu16(_mm512_srl_epi16(_mm512_mulhi_epu16(x, mul), shift), most);
                }
            }
        }
        if (checked - i >= 16) {
            checked = i;
            __mmask32 walking = 0;
#pragma GCC unroll 8
            for (size_t v = 0; v < V; ++v)
                walking |= _mm512_test_epi16_mask(level[v], below_256);
            if (walking == 0)
                break;
        }
    }
#pragma GCC unroll 8
    for (size_t v = 0; v < V; ++v)
        _mm512_storeu_si512(u + v * 32, level[v]);
}

} // namespace picslicer_walk_lanes
