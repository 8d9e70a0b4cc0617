// Runs of blends walked back from levels to their least frame bytes
// (picslicer_compose_walks.h).
//
// GCC 12 warns of the deliberately undefined vectors inside its own AVX-512 intrinsics; the
// header is taken here first, so that the warnings stay off wherever its functions are inlined.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"
#include <immintrin.h>
#pragma GCC diagnostic pop

#include "sources/picslicer/picslicer_compose_walks.h"
#include "sources/picslicer/picslicer_compose_walk_lanes.h"

#include "sources/picslicer/picslicer_lanes.h"

#include <algorithm>
#include <array>
#include <vector>

namespace {

using picslicer_walk_lanes::divider;
using picslicer_walk_lanes::dividers;
using picslicer_walk_lanes::walk_back_lanes;

// least[h][w]: the least d with floor((127 - h) d / 127) >= w, for w = 0 .. 256; 256 where no
// byte reaches it.
struct least_table {
    std::array<uint16_t, 128 * 257> least{};
    least_table()
    {
        for (uint32_t h = 0; h < 128; ++h)
            for (uint32_t w = 0; w <= 256; ++w) {
                const uint32_t m = 127 - h;
                const uint32_t d = w == 0 ? 0 : m == 0 ? 256 : (127 * w + m - 1) / m;
                least[h * 257 + w] = static_cast<uint16_t>(d > 255 ? 256 : d);
            }
    }
};
const least_table &least_of()
{
    static const least_table table;
    return table;
}

// One blend back: the least d with f_h(d) >= u, for u = 0 .. 256 (least[h][0] is 0).
inline uint32_t step_back(const least_table &t, uint32_t h, uint32_t s, uint32_t u)
{
    const int32_t w = static_cast<int32_t>(u) - static_cast<int32_t>(builtin_blend_term(h, s));
    return t.least[h * 257 + static_cast<uint32_t>(std::max(w, 0))];
}

// A sequence's blends walked back for every level at once: u[p] from its level to its least
// byte.
void walk_back_plain(const least_table &t, const picslicer_sequence &column, const uint32_t *s, uint32_t *u,
                     size_t pairs)
{
    for (size_t i = column.size(); i-- > 0;) {
        const uint32_t h = static_cast<uint8_t>(column[i]);
        for (size_t p = 0; p < pairs; ++p)
            u[p] = step_back(t, h, s[p], u[p]);
    }
}

// The pairs (a multiple of 32, at most 256) walked back in AVX-512 lanes through rows[0 .. n).
PICSLICER_AVX512 void walk_back_avx512(const uint8_t *rows, size_t n, const uint16_t *s, uint16_t *u, size_t pairs)
{
    switch (pairs / 32) {
    case 1: return walk_back_lanes<1>(rows, n, s, u);
    case 2: return walk_back_lanes<2>(rows, n, s, u);
    case 3: return walk_back_lanes<3>(rows, n, s, u);
    case 4: return walk_back_lanes<4>(rows, n, s, u);
    case 5: return walk_back_lanes<5>(rows, n, s, u);
    case 6: return walk_back_lanes<6>(rows, n, s, u);
    case 7: return walk_back_lanes<7>(rows, n, s, u);
    default: return walk_back_lanes<8>(rows, n, s, u);
    }
}

// R rows' levels walked back at once, 32 lanes a row (s and u hold R x 32 words), each row's
// blends from its last: a row's one vector waits on each blend's multiplies, which the other
// rows' blends fill.
template <size_t R>
[[gnu::always_inline]] PICSLICER_AVX512 inline void walk_rows_lanes(const picslicer_sequence *const *rows,
                                                                    const uint16_t *s, uint16_t *u)
{
    __m512i source[R], level[R];
    size_t length[R], longest = 0;
#pragma GCC unroll 4
    for (size_t r = 0; r < R; ++r) {
        source[r] = _mm512_loadu_si512(s + r * 32);
        level[r] = _mm512_loadu_si512(u + r * 32);
        length[r] = rows[r]->size();
        longest = std::max(longest, length[r]);
    }
    const __m512i times_127 = _mm512_set1_epi16(127), most = _mm512_set1_epi16(256);
    for (size_t i = 1; i <= longest; ++i) {
#pragma GCC unroll 4
        for (size_t r = 0; r < R; ++r) {
            if (i > length[r])
                continue;
            const auto h = static_cast<uint8_t>((*rows[r])[length[r] - i]);
            const __m512i a = picslicer_lanes::div127(_mm512_mullo_epi16(source[r], _mm512_set1_epi16(h)));
            if (h == 127) {
                level[r] = _mm512_maskz_mov_epi16(_mm512_cmpgt_epu16_mask(level[r], a), most);
                continue;
            }
            const divider d = dividers.of[127 - h];
            const __m512i w = _mm512_subs_epu16(level[r], a);
            const __m512i x = _mm512_add_epi16(_mm512_mullo_epi16(w, times_127),
                                               _mm512_set1_epi16(static_cast<int16_t>(d.add)));
            level[r] = _mm512_min_epu16(_mm512_srl_epi16(_mm512_mulhi_epu16(x, _mm512_set1_epi16(static_cast<int16_t>(d.mul))),
                                                         _mm_cvtsi32_si128(d.shift)),
                                        most);
        }
    }
#pragma GCC unroll 4
    for (size_t r = 0; r < R; ++r)
        _mm512_storeu_si512(u + r * 32, level[r]);
}

// Rows' levels walked back (count rows, at most 4).
PICSLICER_AVX512 void walk_rows_avx512(const picslicer_sequence *const *rows, size_t count, const uint16_t *s,
                                       uint16_t *u)
{
    switch (count) {
    case 1: return walk_rows_lanes<1>(rows, s, u);
    case 2: return walk_rows_lanes<2>(rows, s, u);
    case 3: return walk_rows_lanes<3>(rows, s, u);
    default: return walk_rows_lanes<4>(rows, s, u);
    }
}

// The levels walked in lanes at most.
constexpr size_t most_lanes = 256;

} // namespace

uint32_t picslicer_least_reaching(const uint8_t *seq, size_t n, uint32_t s, uint32_t u)
{
    const least_table &t = least_of();
    for (size_t i = n; i-- > 0;)
        u = step_back(t, seq[i], s, u);
    return u;
}

void picslicer_walk_back(picslicer_width lanes, const picslicer_sequence &seq, const uint32_t *s, uint32_t *u,
                         size_t count)
{
    if (count == 0)
        return;
    if (lanes != picslicer_width::avx512) {
        walk_back_plain(least_of(), seq, s, u, count);
        return;
    }
    // most_lanes levels at a time, the last ones padded to 32 lanes with levels 0 of s 0, which
    // stay at 0.
    for (size_t first = 0; first < count; first += most_lanes) {
        const size_t n = std::min(most_lanes, count - first);
        alignas(64) uint16_t lanes_s[most_lanes] = {}, lanes_u[most_lanes] = {};
        std::copy_n(s + first, n, lanes_s);
        std::copy_n(u + first, n, lanes_u);
        walk_back_avx512(reinterpret_cast<const uint8_t *>(seq.data()), seq.size(), lanes_s, lanes_u,
                         (n + 31) / 32 * 32);
        std::copy_n(lanes_u, n, u + first);
    }
}

void picslicer_walk_back_each(picslicer_width lanes, std::span<const picslicer_levels_walk> walks)
{
    if (lanes != picslicer_width::avx512) {
        for (const picslicer_levels_walk &w : walks)
            walk_back_plain(least_of(), *w.seq, w.s, w.u, w.count);
        return;
    }
    // Walks of at most 32 levels go four at a time, 32 lanes each, padded with levels 0 of s 0.
    std::array<const picslicer_levels_walk *, 4> batch{};
    size_t batched = 0;
    auto walk_batch = [&] {
        alignas(64) uint16_t lanes_s[4 * 32] = {}, lanes_u[4 * 32] = {};
        std::array<const picslicer_sequence *, 4> seqs{};
        for (size_t r = 0; r < batched; ++r) {
            std::copy_n(batch[r]->s, batch[r]->count, lanes_s + r * 32);
            std::copy_n(batch[r]->u, batch[r]->count, lanes_u + r * 32);
            seqs[r] = batch[r]->seq;
        }
        walk_rows_avx512(seqs.data(), batched, lanes_s, lanes_u);
        for (size_t r = 0; r < batched; ++r)
            std::copy_n(lanes_u + r * 32, batch[r]->count, batch[r]->u);
        batched = 0;
    };
    for (const picslicer_levels_walk &w : walks) {
        if (w.count > 32) {
            picslicer_walk_back(lanes, *w.seq, w.s, w.u, w.count);
            continue;
        }
        batch[batched++] = &w;
        if (batched == batch.size())
            walk_batch();
    }
    if (batched > 0)
        walk_batch();
}
