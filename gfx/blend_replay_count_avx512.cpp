// The blend replay's counting back two tile rows a step, where the processor has the AVX-512
// lanes: a row's 32 counts are half a vector, and the mask registers take the place of the
// byte masks of the row-at-a-time count.
#include "gfx/blend_replay_tile.h"

#include <immintrin.h>

#include <bit>

// GCC 12 warns of the deliberately undefined vectors inside its own AVX-512 intrinsics,
// wherever they are inlined.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

namespace {

constexpr int32_t tile = replay_tile;
static_assert(tile == 32, "two rows of counts make one 64-byte vector");

// How many entries ahead the count asks for a drawing's record.
constexpr int32_t count_ahead = 8;

// The 64 lanes of a row pair whose row is among the two bits of `two` (bit 0 the upper row).
constexpr uint64_t pair_lanes(uint32_t two)
{
    return uint64_t{two & 1u} * 0xFFFFFFFFull | uint64_t{two >> 1} * 0xFFFFFFFF00000000ull;
}

} // namespace

__attribute__((target("avx512f,avx512bw,avx512vl,bmi"))) int32_t
replay_count_back_avx512(const blend_replay &r, bool copy, const int32_t *entries, int32_t n, int32_t bx, int32_t by, int keep,
                    replay_tile_work &w)
{
    int32_t open_left = 0;
    uint32_t open_rows = 0; // the rows with open pixels: a later try has few
    for (int32_t i = 0; i < tile * tile; ++i) {
        w.count[i] = w.open[i] ? 0 : static_cast<uint8_t>(keep);
        w.from[i] = w.open[i] ? 0 : 0x7FFF;
        open_left += w.open[i] != 0;
        open_rows |= w.open[i] ? 1u << (i / tile) : 0u;
    }
    std::fill_n(w.count + tile * tile, 2 * tile, static_cast<uint8_t>(keep));
    // Every entry from the one returned on gets its rows below; those before it are not read.
    w.rows.resize(static_cast<size_t>(n));
    // Each entry looked at is written to the next slot of w.met, which moves on only past one
    // that meets a run: no branch, and one slot more than entries.
    w.met.resize(static_cast<size_t>(n) + 1);
    int32_t met = 0;
    const __m512i k8 = _mm512_set1_epi8(static_cast<char>(keep)), one = _mm512_set1_epi8(1);
    int32_t e = n - 1;
    for (; e >= 0 && open_left > 0; --e) {
        if (e >= count_ahead)
            __builtin_prefetch(&r.ops[static_cast<size_t>(entries[e - count_ahead])]);
        const blend_replay_op &op = r.ops[static_cast<size_t>(entries[e])];
        const replay_rect lr = replay_local(op, bx, by);
        const auto columns = static_cast<uint32_t>((uint64_t{1} << lr.x1) - (uint64_t{1} << lr.x0));
        const uint64_t both_columns = uint64_t{columns} | uint64_t{columns} << 32;
        const bool fixes = op.fill || copy;
        const __m512i e16 = _mm512_set1_epi16(static_cast<int16_t>(e));
        uint32_t rows = 0;
        const uint32_t rect_rows = static_cast<uint32_t>((uint64_t{1} << lr.y1) - (uint64_t{1} << lr.y0));
        const uint32_t live = rect_rows & open_rows;
        // The entry's lanes of a row pair, by which of its two rows are live (bit 0 the upper).
        const uint64_t lanes_of[4] = {0, both_columns & pair_lanes(1), both_columns & pair_lanes(2), both_columns};
        // The pairs of rows (y even) with either row live, two pairs a step: the pair at y and
        // the next one (y + 2), whose lanes are none where it has no live row. Most entries
        // cover several pairs, and a step's loop work and its two branches were taken for
        // every pair.
        for (uint32_t pairs = (live | live >> 1) & 0x55555555u; pairs;) {
            const int32_t y = std::countr_zero(pairs);
            pairs &= ~(5u << y);
            uint8_t *c = w.count + y * tile;
            const __m512i before0 = _mm512_load_si512(c), before1 = _mm512_load_si512(c + 2 * tile);
            const __mmask64 counted0 = _mm512_mask_cmplt_epu8_mask(lanes_of[live >> y & 3u], before0, k8);
            const __mmask64 counted1 =
                _mm512_mask_cmplt_epu8_mask(lanes_of[static_cast<uint64_t>(live) >> (y + 2) & 3u], before1, k8);
            if (!(counted0 | counted1))
                continue;
            // Both rows of a pair, whichever has the counted pixel: finding out which took
            // a dozen instructions a pair, and a row of the pair where the entry meets no run
            // takes no pixel in the forward run. Each of that row's pixels lies outside the
            // entry's columns, or had counted up to keep from later entries or was not open,
            // and so starts its run after the entry.
            rows |= ((counted0 != 0 ? 3u : 0u) | (counted1 != 0 ? 12u : 0u)) << y;
            const __m512i after0 = fixes ? _mm512_mask_mov_epi8(before0, counted0, k8)
                                         : _mm512_mask_add_epi8(before0, counted0, before0, one);
            const __m512i after1 = fixes ? _mm512_mask_mov_epi8(before1, counted1, k8)
                                         : _mm512_mask_add_epi8(before1, counted1, before1, one);
            _mm512_store_si512(c, after0);
            _mm512_store_si512(c + 2 * tile, after1);
            const __mmask64 full0 = _mm512_mask_cmpeq_epi8_mask(counted0, after0, k8);
            const __mmask64 full1 = _mm512_mask_cmpeq_epi8_mask(counted1, after1, k8);
            if (!(full0 | full1))
                continue;
            open_left -= std::popcount(full0) + std::popcount(full1);
            // A row whose pixels have all counted up to keep needs no look from earlier entries.
            const __mmask64 at_keep0 = _mm512_cmpeq_epi8_mask(after0, k8), at_keep1 = _mm512_cmpeq_epi8_mask(after1, k8);
            const uint32_t closed = (static_cast<uint32_t>(at_keep0) == 0xFFFFFFFFu ? 1u : 0u) |
                                    (at_keep0 >> 32 == 0xFFFFFFFFu ? 2u : 0u) |
                                    (static_cast<uint32_t>(at_keep1) == 0xFFFFFFFFu ? 4u : 0u) |
                                    (at_keep1 >> 32 == 0xFFFFFFFFu ? 8u : 0u);
            open_rows &= ~(closed << y);
            uint16_t *f = w.from + y * tile;
            _mm512_mask_storeu_epi16(f, static_cast<__mmask32>(full0), e16);
            _mm512_mask_storeu_epi16(f + tile, static_cast<__mmask32>(full0 >> 32), e16);
            _mm512_mask_storeu_epi16(f + 2 * tile, static_cast<__mmask32>(full1), e16);
            _mm512_mask_storeu_epi16(f + 3 * tile, static_cast<__mmask32>(full1 >> 32), e16);
        }
        // Only the live rows: a row whose pixels had all counted up to keep would be run
        // through in vain.
        w.rows[static_cast<size_t>(e)] = rows & live;
        w.met[static_cast<size_t>(met)] = e;
        met += rows != 0;
    }
    w.met_count = met;
    return e + 1;
}
