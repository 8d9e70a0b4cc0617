// Whole runs of blends for the bands' last source bytes, several at once
// (picslicer_compose_band_runs.h).
//
// GCC 12 warns of the deliberately undefined vectors inside its own AVX-512 intrinsics; the
// header is taken here first, so that the warnings stay off wherever its functions are inlined.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"
#include <immintrin.h>
#pragma GCC diagnostic pop

#include "sources/picslicer/picslicer_compose_band_runs.h"
#include "sources/picslicer/picslicer_work.h"

#include "sources/picslicer/picslicer_lanes.h"

#include <algorithm>
#include <array>

namespace {

// A blend at row h gives floor(h s / 127) + floor((127 - h) d / 127) under the built-in
// table; the second term is the high half of d times builtin_blend_multiplier(127 - h) for rows
// 1 .. 126, and row 127 (multiplier 0) takes s.
void run_plain(picslicer_whole_run &r)
{
    for (size_t i = 0; i < r.count; ++i) {
        uint32_t low = 0, high = 255;
        const uint32_t s = r.sources[i];
        for (size_t k = 0; k < r.n; ++k) {
            const uint32_t h = r.rows[k], m = builtin_blend_multiplier(127u - h);
            const uint32_t add = builtin_blend_term(h, s);
            low = (add + ((low * m) >> 16)) & 0xFFFFu;
            high = (add + ((high * m) >> 16)) & 0xFFFFu;
        }
        r.low[i] = static_cast<uint16_t>(low);
        r.high[i] = static_cast<uint16_t>(high);
    }
}

// Runs taken together, each in its own vector of 32 lanes: floor(h s / 127) of each run's
// sources for every row in a table of its own, found once, and the multipliers of the rows in
// one shared table, so that a blend takes a load, a broadcast, and a multiply and an add for
// each end.
constexpr size_t together = 4;

struct multipliers {
    std::array<uint16_t, 128> m{};
    multipliers()
    {
        for (uint32_t h = 0; h < 128; ++h)
            m[h] = builtin_blend_multiplier(127u - h);
    }
};

struct run_lanes {
    alignas(64) std::array<uint16_t, 128 * 32> add; // by row, the 32 sources' floor(h s / 127)
};

// B runs' blends from their rows' pointers, `steps` of each, the ends kept in registers.
template <size_t B>
[[gnu::always_inline]] PICSLICER_AVX512 inline void run_together(const uint8_t *const *rows, size_t steps,
                                                                 const run_lanes *const *lanes, const uint16_t *m,
                                                                 __m512i *low, __m512i *high)
{
    __m512i l[B], h[B];
    const uint8_t *row_of[B];
    const uint16_t *add_of[B];
    for (size_t b = 0; b < B; ++b) {
        l[b] = low[b];
        h[b] = high[b];
        row_of[b] = rows[b];
        add_of[b] = lanes[b]->add.data();
    }
    for (size_t k = 0; k < steps; ++k) {
#pragma GCC unroll 4
        for (size_t b = 0; b < B; ++b) {
            const uint32_t row = row_of[b][k];
            const __m512i add = _mm512_load_si512(add_of[b] + row * 32);
            const __m512i times = _mm512_set1_epi16(static_cast<int16_t>(m[row]));
            l[b] = _mm512_add_epi16(add, _mm512_mulhi_epu16(l[b], times));
            h[b] = _mm512_add_epi16(add, _mm512_mulhi_epu16(h[b], times));
        }
    }
    for (size_t b = 0; b < B; ++b) {
        low[b] = l[b];
        high[b] = h[b];
    }
}

// Up to `together` runs: each run's table, then all of them a blend each in turn while all go
// on, then those left, until every run is done.
PICSLICER_AVX512 void runs_avx512(std::span<picslicer_whole_run> runs)
{
    static const multipliers table;
    struct runs_lanes {
        std::array<run_lanes, together> lanes;
    };
    std::array<run_lanes, together> &lanes = picslicer_thread_work<runs_lanes>().lanes;
    const size_t count = runs.size();
    __m512i low[together], high[together];
    for (size_t b = 0; b < count; ++b) {
        const __m512i sources = _mm512_load_si512(runs[b].sources);
        for (uint32_t h = 0; h < 128; ++h) {
            const __m512i times_h = _mm512_set1_epi16(static_cast<int16_t>(h));
            _mm512_store_si512(lanes[b].add.data() + h * 32,
                               picslicer_lanes::div127(_mm512_mullo_epi16(sources, times_h)));
        }
        low[b] = _mm512_setzero_si512();
        high[b] = _mm512_set1_epi16(255);
    }
    // The runs still going (by index into runs) and the blends each has made.
    std::array<size_t, together> going{}, done{};
    size_t count_going = 0;
    for (size_t b = 0; b < count; ++b)
        if (runs[b].n > 0)
            going[count_going++] = b;
    while (count_going > 0) {
        size_t steps = SIZE_MAX;
        const uint8_t *rows[together];
        const run_lanes *slot_lanes[together];
        __m512i l[together], h[together];
        for (size_t g = 0; g < count_going; ++g) {
            const size_t b = going[g];
            steps = std::min(steps, runs[b].n - done[b]);
            rows[g] = runs[b].rows + done[b];
            slot_lanes[g] = &lanes[b];
            l[g] = low[b];
            h[g] = high[b];
        }
        switch (count_going) {
        case 1: run_together<1>(rows, steps, slot_lanes, table.m.data(), l, h); break;
        case 2: run_together<2>(rows, steps, slot_lanes, table.m.data(), l, h); break;
        case 3: run_together<3>(rows, steps, slot_lanes, table.m.data(), l, h); break;
        default: run_together<4>(rows, steps, slot_lanes, table.m.data(), l, h); break;
        }
        size_t still = 0;
        for (size_t g = 0; g < count_going; ++g) {
            const size_t b = going[g];
            low[b] = l[g];
            high[b] = h[g];
            done[b] += steps;
            if (done[b] < runs[b].n)
                going[still++] = b;
        }
        count_going = still;
    }
    for (size_t b = 0; b < count; ++b) {
        _mm512_store_si512(runs[b].low, low[b]);
        _mm512_store_si512(runs[b].high, high[b]);
    }
}

} // namespace

void picslicer_whole_runs(picslicer_width lanes, std::span<picslicer_whole_run> runs)
{
    if (lanes != picslicer_width::avx512) {
        for (picslicer_whole_run &r : runs)
            run_plain(r);
        return;
    }
    for (size_t from = 0; from < runs.size(); from += together)
        runs_avx512(runs.subspan(from, std::min(together, runs.size() - from)));
}
