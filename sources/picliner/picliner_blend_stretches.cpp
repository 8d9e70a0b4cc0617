// Finding a frame row's stretches of blends that come round: from a blend, every round length
// at which that blend comes back is followed for as long as the blends keep coming round.
#include "sources/picliner/picliner_blend_stretches.h"

#include <algorithm>

void picliner_find_blend_stretches(std::span<const picliner_row_blend> blends, std::vector<picliner_blend_cycle> &out)
{
    out.clear();
    const auto m = static_cast<int32_t>(blends.size());
    const auto same = [&](int32_t a, int32_t b) {
        return picliner_same_blend(blends[static_cast<size_t>(a)], blends[static_cast<size_t>(b)]);
    };
    int32_t after_last = 0; // the first blend past the last stretch found
    for (int32_t i = 0; i < m;) {
        const int32_t longest = std::min(picliner_longest_round, (m - after_last) / picliner_settling_rounds);
        picliner_blend_cycle best;
        int32_t best_gain = 0;
        for (int32_t p = 1; p <= longest && i + p < m; ++p) {
            if (!same(i, i + p))
                continue;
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
