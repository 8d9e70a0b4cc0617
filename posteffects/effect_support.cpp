// Parameter resolution for the effects.
#include "posteffects/effect_support.h"

#include "posteffects/posteffects.h"

int (*pfx_touchpad_param)(int channel, int32_t *value, uint8_t selector, int32_t lo, int32_t hi) = nullptr;

namespace {

constexpr uint8_t touchpad_x = 'L';
constexpr uint8_t touchpad_y = 'M';

int32_t clamp(int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : v > hi ? hi : v; }

} // namespace

int32_t pfx_resolve_level(int channel, int32_t *value, uint8_t selector, const pfx_state &state,
                          int32_t lo, int32_t hi)
{
    const int32_t stored = *value;
    if (selector == 0)
        return clamp(stored, lo, hi);
    const bool touchpad = pfx_touchpad_param ? pfx_touchpad_param(channel, value, selector, lo, hi) != 0
                                             : selector == touchpad_x || selector == touchpad_y;
    if (!touchpad && selector >= 1 && selector <= 6)
        return param_gen_apply(stored, &state.gens[selector - 1], lo, hi, 0);
    return clamp(stored, lo, hi);
}
