// Finding a frame row's stretches of blends that come round: from a blend, every round length
// at which that blend comes back is followed for as long as the blends keep coming round.
#include "sources/picliner/picliner_blend_stretches.h"

#include "gfx/vector_lanes.h"
#include "sources/picliner/picliner_wide.h"

#include <immintrin.h>

#include <algorithm>
#include <climits>

namespace {

static_assert(picliner_longest_round <= 64, "the rounds a blend comes back at are one 64-bit mask");

// Each blend's fields in one 64-bit key, so that two blends blend a pixel alike exactly where
// their keys are equal: at (plus 2^35) in the top 36 bits, count in the next 19, alpha in 8,
// the opaque flag in the lowest. False where some blend's at or count does not fit.
bool blend_keys(std::span<const picliner_row_blend> blends, std::vector<uint64_t> &keys)
{
    constexpr int64_t at_bias = int64_t{1} << 35;
    keys.resize(blends.size());
    for (size_t i = 0; i < blends.size(); ++i) {
        const picliner_row_blend &b = blends[i];
        if (b.at < -at_bias || b.at >= at_bias || b.count < 0 || b.count >= (1 << 19) || b.opaque > 1)
            return false;
        keys[i] = static_cast<uint64_t>(b.at + at_bias) << 28 | static_cast<uint64_t>(b.count) << 9 |
                  static_cast<uint64_t>(b.alpha) << 1 | b.opaque;
    }
    return true;
}

// Bit p - 1 set for each p of 1 .. longest with i + p < m where key i + p equals key i.
PICLINER_WIDE uint64_t rounds_back_wide(const uint64_t *keys, int32_t m, int32_t i, int32_t longest)
{
    const int32_t last = std::min(longest, m - 1 - i); // the most p looked at
    const __m512i key = _mm512_set1_epi64(static_cast<int64_t>(keys[i]));
    uint64_t rounds = 0;
    for (int32_t p = 1; p <= last; p += 8) {
        const auto on = static_cast<__mmask8>(last - p >= 7 ? 0xFF : (1u << (last - p + 1)) - 1);
        const __m512i next = _mm512_maskz_loadu_epi64(on, keys + i + p);
        rounds |= static_cast<uint64_t>(_mm512_mask_cmpeq_epi64_mask(on, next, key)) << (p - 1);
    }
    return rounds;
}

uint64_t rounds_back(const uint64_t *keys, int32_t m, int32_t i, int32_t longest)
{
    uint64_t rounds = 0;
    for (int32_t p = 1; p <= longest && i + p < m; ++p)
        if (keys[i + p] == keys[i])
            rounds |= uint64_t{1} << (p - 1);
    return rounds;
}

// The stretches, blends a and b alike where same(a, b) says, the rounds at which blend i
// comes back within longest (at most picliner_longest_round) blends as rounds_of(i, longest)
// gives them.
template <class Same, class Rounds>
void find_stretches(int32_t m, Same same, Rounds rounds_of, std::vector<picliner_blend_cycle> &out)
{
    out.clear();
    int32_t after_last = 0; // the first blend past the last stretch found
    for (int32_t i = 0; i < m;) {
        const int32_t longest = std::min(picliner_longest_round, (m - after_last) / picliner_settling_rounds);
        picliner_blend_cycle best;
        int32_t best_gain = 0;
        // The round lengths taken in rising order, as one by one.
        for (uint64_t rounds = longest > 0 ? rounds_of(i, longest) : 0; rounds != 0; rounds &= rounds - 1) {
            const int32_t p = __builtin_ctzll(rounds) + 1;
            int32_t from = i, to = i; // blends from .. to - 1 each equal the one p on
            while (to + p < m && same(to, to + p))
                ++to;
            while (from > after_last && same(from - 1, from - 1 + p))
                --from;
            const int32_t span = to - from + p, gain = span - picliner_settling_rounds * p;
            // The rounds start a lead on, past the blends that pull the last stretch's runs
            // over to this one's, but never so far on as to leave fewer blends to pass over.
            if (gain > best_gain)
                best = {from + std::min(picliner_stretch_lead, gain), to + p, p}, best_gain = gain;
        }
        if (best.period == 0) {
            i += picliner_stretch_step;
            continue;
        }
        out.push_back(best);
        after_last = i = best.end;
    }
}

} // namespace

void picliner_find_blend_stretches(std::span<const picliner_row_blend> blends, std::vector<picliner_blend_cycle> &out)
{
    const auto m = static_cast<int32_t>(blends.size());
    // Where the blends fit keys, they are compared by key, the rounds at which a blend comes
    // back eight at a time: the same rounds in the same order, so the same stretches.
    thread_local std::vector<uint64_t> keys;
    if (blend_keys(blends, keys)) {
        const uint64_t *k = keys.data();
        const auto same = [k](int32_t a, int32_t b) { return k[a] == k[b]; };
        if (vector_lanes::avx512_lanes())
            find_stretches(m, same, [&](int32_t i, int32_t longest) { return rounds_back_wide(k, m, i, longest); }, out);
        else
            find_stretches(m, same, [&](int32_t i, int32_t longest) { return rounds_back(k, m, i, longest); }, out);
        return;
    }
    const auto same = [&](int32_t a, int32_t b) {
        return picliner_same_blend(blends[static_cast<size_t>(a)], blends[static_cast<size_t>(b)]);
    };
    find_stretches(
        m, same,
        [&](int32_t i, int32_t longest) {
            uint64_t rounds = 0;
            for (int32_t p = 1; p <= longest && i + p < m; ++p)
                if (same(i, i + p))
                    rounds |= uint64_t{1} << (p - 1);
            return rounds;
        },
        out);
}
