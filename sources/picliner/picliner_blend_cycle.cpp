// Finding a frame row's round of blends from its end (picliner_find_cycle.h).
#include "sources/picliner/picliner_blend_cycle.h"

#include "sources/picliner/picliner_find_cycle.h"

picliner_blend_cycle picliner_find_blend_cycle(std::span<const picliner_row_blend> blends)
{
    constexpr picliner_cycle::search rules{picliner_settling_rounds, picliner_longest_round, picliner_cycle_cut,
                                           picliner_least_share};
    return picliner_cycle::find_cycle(blends, rules, [](const picliner_row_blend &a, const picliner_row_blend &b) {
        return picliner_same_blend(a, b);
    });
}
