// The stretches of a row's blends that come round, found the plain way: blend by blend, every
// round length tried in turn and its blends walked again from every blend looked at, each
// field compared on its own. The tests hold the packed search to it.
#pragma once

#include "sources/picliner/picliner_blend_cycle.h"
#include "sources/picliner/picliner_blend_stretches.h"

#include <algorithm>
#include <cstdint>
#include <vector>

inline std::vector<picliner_blend_cycle> stretches_blend_by_blend(const std::vector<picliner_row_blend> &blends)
{
    std::vector<picliner_blend_cycle> out;
    const auto m = static_cast<int32_t>(blends.size());
    const auto same = [&](int32_t a, int32_t b) {
        return picliner_same_blend(blends[static_cast<size_t>(a)], blends[static_cast<size_t>(b)]);
    };
    int32_t after_last = 0;
    for (int32_t i = 0; i < m;) {
        const int32_t longest = std::min(picliner_longest_round, (m - after_last) / picliner_settling_rounds);
        picliner_blend_cycle best;
        int32_t best_gain = 0;
        for (int32_t p = 1; p <= longest && i + p < m; ++p) {
            if (!same(i, i + p))
                continue;
            int32_t from = i, to = i;
            while (to + p < m && same(to, to + p))
                ++to;
            while (from > after_last && same(from - 1, from - 1 + p))
                --from;
            const int32_t gain = to - from + p - picliner_settling_rounds * p;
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
    return out;
}
