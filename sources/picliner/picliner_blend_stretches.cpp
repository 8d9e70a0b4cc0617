// Finding a frame row's stretches of blends that come round: from a blend, every round length
// at which that blend comes back is followed for as long as the blends keep coming round.
#include "sources/picliner/picliner_blend_stretches.h"

// GCC 12 warns of the deliberately undefined vectors inside its own AVX-512 intrinsics.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"

#include "gfx/vector_lanes.h"
#include "sources/picliner/picliner_avx512.h"

#include <immintrin.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <vector>

namespace {

// A blend's fields packed into one number, each in bits of its own: its photo place from the row's
// first blend's, moved up by 2^30 (bits 32 to 62), count (16 to 31), alpha (8 to 15) and opaque
// (0 to 7). Where every place lies within 2^30 of the first and every count in 0 .. 65535
// (pack_keys checks), each field is read back whole from its bits, so two blends' keys are
// equal exactly where picliner_same_blend holds.
constexpr int64_t place_bias = int64_t{1} << 30;
// The keys after the last blend's: a blend's key has its top bit clear, so none equals this.
constexpr uint64_t past_the_last = ~uint64_t{0};

// keys[i] of the m blends from first's place (less place_bias); nonzero where some field does
// not fit its bits. Plain integer loops, compiled for AVX2 as well (vector_lanes::run_avx2).
[[gnu::always_inline]] inline void pack_loop(const picliner_row_blend *blends, size_t m, int64_t first, uint64_t *keys,
                                             uint64_t *too_wide)
{
    uint64_t wide = 0;
    for (size_t i = 0; i < m; ++i) {
        const picliner_row_blend &b = blends[i];
        const uint64_t at = static_cast<uint64_t>(b.at) - static_cast<uint64_t>(first);
        const auto count = static_cast<uint64_t>(static_cast<uint32_t>(b.count));
        wide |= at >> 31 | count >> 16;
        keys[i] = at << 32 | count << 16 | uint64_t{b.alpha} << 8 | b.opaque;
    }
    *too_wide = wide;
}

// keys[i] for every blend, then picliner_longest_round + 8 more that equal none, so that the
// lags of any blend may load 64 keys on; false (keys unusable) where some field does not fit
// its bits.
bool pack_keys(std::span<const picliner_row_blend> blends, picliner_lanes lanes, std::vector<uint64_t> &keys)
{
    const size_t m = blends.size();
    keys.resize(m + picliner_longest_round + 8);
    std::fill(keys.begin() + static_cast<std::ptrdiff_t>(m), keys.end(), past_the_last);
    if (m == 0)
        return true;
    uint64_t too_wide = 0;
    if (lanes == picliner_lanes::sse2)
        pack_loop(blends.data(), m, blends[0].at - place_bias, keys.data(), &too_wide);
    else
        vector_lanes::run_avx2<pack_loop>(blends.data(), m, blends[0].at - place_bias, keys.data(), &too_wide);
    return too_wide == 0;
}

// Bit p - 1 set for each p in 1 .. last (at most 64) at which blend i comes back.
template <typename Same>
uint64_t lags_back(int32_t i, int32_t last, const Same &same)
{
    uint64_t lags = 0;
    for (int32_t p = 1; p <= last; ++p)
        if (same(i, i + p))
            lags |= uint64_t{1} << (p - 1);
    return lags;
}

// lags_back over the keys, eight lags a compare: keys i + 1 .. i + 64 against key i.
PICLINER_AVX512 uint64_t key_lags_back(const uint64_t *keys, int32_t i, int32_t last)
{
    const __m512i key = _mm512_set1_epi64(static_cast<int64_t>(keys[i]));
    uint64_t lags = 0;
    for (int k = 0; k < 8; ++k)
        lags |= uint64_t{_mm512_cmpeq_epi64_mask(key, _mm512_loadu_si512(keys + i + 1 + 8 * k))} << (8 * k);
    return last >= 64 ? lags : lags & ((uint64_t{1} << last) - 1);
}

// The blends around one looked at that each equal the one a lag on: from .. to - 1.
struct lag_run {
    int32_t from = 0, to = 0;
};

// The stretches as picliner_find_blend_stretches finds them, same(a, b) telling whether blends
// a and b blend alike and lags(i, last) the lags_back of blend i.
//
// A lag's run is walked once, not again from every blend looked at inside it: the run found
// from blend i at lag p holds every blend from .. to - 1 equal to the one p on, with blend
// from - 1 (or the last stretch's end) and blend to not, so from any later blend before to
// the walk would find the same from and to. The runs are forgotten once a stretch is taken,
// since from then on walks stop at its end.
template <typename Same, typename Lags>
void find_stretches(int32_t m, const Same &same, const Lags &lags, std::vector<picliner_blend_cycle> &out)
{
    std::array<lag_run, picliner_longest_round + 1> runs{};
    int32_t after_last = 0; // the first blend past the last stretch found
    for (int32_t i = 0; i < m;) {
        const int32_t longest = std::min(picliner_longest_round, (m - after_last) / picliner_settling_rounds);
        picliner_blend_cycle best;
        int32_t best_gain = 0;
        for (uint64_t back = lags(i, std::min(longest, m - 1 - i)); back != 0; back &= back - 1) {
            const int32_t p = std::countr_zero(back) + 1;
            lag_run &run = runs[static_cast<size_t>(p)];
            if (i >= run.to) {
                int32_t from = i, to = i; // blends from .. to - 1 each equal the one p on
                while (to + p < m && same(to, to + p))
                    ++to;
                while (from > after_last && same(from - 1, from - 1 + p))
                    --from;
                run = {from, to};
            }
            const int32_t span = run.to - run.from + p, gain = span - picliner_settling_rounds * p;
            // The rounds start a lead on, past the blends that pull the last stretch's runs
            // over to this one's, but never so far on as to leave fewer blends to pass over.
            if (gain > best_gain)
                best = {run.from + std::min(picliner_stretch_lead, gain), run.to + p, p}, best_gain = gain;
        }
        if (best.period == 0) {
            i += picliner_stretch_step;
            continue;
        }
        out.push_back(best);
        after_last = i = best.end;
        runs.fill({});
    }
}

} // namespace

void picliner_find_blend_stretches(std::span<const picliner_row_blend> blends, picliner_lanes lanes,
                                   std::vector<picliner_blend_cycle> &out)
{
    out.clear();
    const auto m = static_cast<int32_t>(blends.size());
    thread_local std::vector<uint64_t> keys;
    if (pack_keys(blends, lanes, keys)) {
        const uint64_t *k = keys.data();
        const auto same = [k](int32_t a, int32_t b) { return k[a] == k[b]; };
        if (lanes == picliner_lanes::avx512)
            find_stretches(m, same, [k](int32_t i, int32_t last) { return key_lags_back(k, i, last); }, out);
        else
            find_stretches(m, same, [&same](int32_t i, int32_t last) { return lags_back(i, last, same); }, out);
        return;
    }
    const auto same = [&blends](int32_t a, int32_t b) {
        return picliner_same_blend(blends[static_cast<size_t>(a)], blends[static_cast<size_t>(b)]);
    };
    find_stretches(m, same, [&same](int32_t i, int32_t last) { return lags_back(i, last, same); }, out);
}
