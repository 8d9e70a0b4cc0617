// Parameter resolution for the effects.
#include "posteffects/effect_support.h"

#include "gfx/pixelops.h"
#include "posteffects/posteffects.h"

#include <cstring>

// Turns an effect's stored setting into the level used for one run, and holds the shared pixel
// helpers for combo fades and byte lookup tables. A fade takes two steps around an effect: the
// incoming frame is copied before the effect overwrites it, then the result is blended with that
// copy. This hook starts as null, and level resolution works without it.
int (*pfx_touchpad_param)(int channel, int32_t *value, uint8_t selector, int32_t lo, int32_t hi) = nullptr;

namespace {

constexpr uint8_t touchpad_x = 'L';
constexpr uint8_t touchpad_y = 'M';

int32_t clamp(int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : v > hi ? hi : v; }

} // namespace

int32_t pfx_resolve_level(int channel, int32_t *value, uint8_t selector, const pfx_state &state,
                          int32_t lo, int32_t hi)
{
    // Read before the touchpad hook runs, so a value the hook stores through the pointer does not
    // reach this run.
    const int32_t stored = *value;
    if (selector == 0)
        return clamp(stored, lo, hi);
    // The hook decides whether the selector was a touchpad one; without a hook, only the two codes
    // count.
    const bool touchpad = pfx_touchpad_param ? pfx_touchpad_param(channel, value, selector, lo, hi) != 0
                                             : selector == touchpad_x || selector == touchpad_y;
    // Selectors count from 1 and gens from 0: selector 3 reads gens[2]. A pair code such as 34
    // fails the range test and falls through to the clamp.
    if (!touchpad && selector >= 1 && selector <= 6)
        return param_gen_apply(stored, &state.gens[selector - 1], lo, hi, 0);
    return clamp(stored, lo, hi);
}

uint32_t *pfx_fade_keep(const uint32_t *frame, uint8_t mode, uint32_t *keep)
{
    if ((mode != 1 && mode != 2) || !keep)
        return nullptr;
    std::memcpy(keep, frame, pfx_frame_bytes());
    return keep;
}

void pfx_fade_blend(uint32_t *frame, const uint32_t *kept, uint8_t mode, int32_t level)
{
    if (kept && mode == 1)
        pix_crossfade(frame, kept, level, -1);
    else if (kept && mode == 2)
        pix_crossfade(frame, kept, 255 - level, -1);
}

void pfx_map_colour_bytes(uint32_t *frame, const uint8_t table[256])
{
    const size_t n = static_cast<size_t>(render_size.width) * render_size.height;
    for (size_t i = 0; i < n; ++i) {
        const uint32_t p = frame[i];
        frame[i] = (p & 0xFF000000u) | uint32_t{table[(p >> 16) & 255]} << 16 | uint32_t{table[(p >> 8) & 255]} << 8 |
                   table[p & 255];
    }
}
