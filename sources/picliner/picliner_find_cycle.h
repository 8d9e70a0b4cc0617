// picliner_find_cycle.h: where a list of blends comes round again and again, for any kind of
// blend record (a frame row's blends, a frame column's runs).
//
// Read backwards, the blends from the end repeat with period p for as long as they match the
// blends p before them, which is p more than the longest common start of the backward list and
// that list moved on by p (its Z array, made for every p at once in one pass).
#pragma once

#include "sources/picliner/picliner_blend_cycle.h"

#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

namespace picliner_cycle {

// The rules of a search: a round can be passed over only after settling_rounds rounds; rounds
// are at most longest blends and end at most cut blends before the end; a cycle is kept only
// where the blends it leaves to pass over are at least one in least_share of all.
struct search {
    int32_t settling_rounds, longest, cut, least_share;
};

// The best cycle ending at blend end - 1 (same(a, b): a and b blend a pixel alike) that leaves
// more blends to pass over than best_gain, and in best_gain the blends it leaves; none (and
// best_gain as it was) where no cycle does.
template <class Blend, class Same>
picliner_blend_cycle cycle_ending(std::span<const Blend> blends, int32_t end, const search &rules, Same same,
                                  int32_t &best_gain)
{
    const int32_t longest = std::min(rules.longest, end / rules.settling_rounds);
    // back(k): the k-th blend before end.
    const auto back = [&](int32_t k) -> const Blend & { return blends[static_cast<size_t>(end - 1 - k)]; };
    // z[p]: the longest n with back(k) == back(k + p) for every k < n. Each z[p] is made before
    // it is read (z[p - left] with left < p), so it is not cleared from call to call.
    thread_local std::vector<int32_t> z;
    if (z.size() < static_cast<size_t>(longest) + 1)
        z.resize(static_cast<size_t>(longest) + 1);
    int32_t left = 0, right = 0; // back(left .. right - 1) equals back(0 .. right - left - 1)
    picliner_blend_cycle best;
    int32_t most = best_gain; // kept apart from z, which it would otherwise be read back past
    // A round of p leaves at most end - settling_rounds p blends: no round past the p where
    // that is no more than the best so far can do better.
    const auto last_round = [&] { return std::min(longest, (end - most - 1) / rules.settling_rounds); };
    int32_t last = last_round();
    for (int32_t p = 1; p <= last; ++p) {
        int32_t n = p < right ? std::min(right - p, z[static_cast<size_t>(p - left)]) : 0;
        while (p + n < end && same(back(n), back(p + n)))
            ++n;
        z[static_cast<size_t>(p)] = n;
        if (p + n > right)
            left = p, right = p + n;
        // blends end - n - p .. end - 1 repeat every p.
        const int32_t span = n + p, gain = span - rules.settling_rounds * p;
        if (gain > most)
            best = {end - span, end, p}, most = gain, last = last_round();
    }
    best_gain = most;
    return best;
}

// The cycle that leaves the most blends to pass over under rules, none where that is too few.
template <class Blend, class Same>
picliner_blend_cycle find_cycle(std::span<const Blend> blends, const search &rules, Same same)
{
    const auto m = static_cast<int32_t>(blends.size());
    picliner_blend_cycle best;
    int32_t best_gain = 0;
    for (int32_t cut = 0; cut <= rules.cut && cut < m; ++cut) {
        int32_t gain = best_gain;
        const picliner_blend_cycle c = cycle_ending(blends, m - cut, rules, same, gain);
        if (gain > best_gain)
            best = c, best_gain = gain;
        // The list comes round from its first blends on: no cut can do better.
        if (best.period > 0 && best.start <= 1)
            break;
    }
    // Keeping the rounds costs a little in every blend: a round that could leave only a few
    // blends to pass over is not taken.
    if (best_gain * rules.least_share < m)
        return {};
    return best;
}

} // namespace picliner_cycle
