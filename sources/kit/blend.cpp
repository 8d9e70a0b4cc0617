// The two-layer blends of the picture sources.
#include "sources/kit/blend.h"

#include "core/frames.h"
#include "faders/luma_key.h"
#include "gfx/pixelops.h"
#include "platform/platform.h"
#include "sources/kit/kit.h"

// Mixes the row's work frame into the deck's frame, in place on the deck's pixels except in blend
// 7. A null frame, a level outside 1..254 or an unknown blend changes nothing.
void source_blend_mix(uint32_t **slot, uint32_t row, int32_t blend, int32_t level)
{
    uint32_t *s = source_work_frame(row);
    if (!slot || !*slot || !s || level < 1 || level > 254)
        return;
    uint32_t *d = *slot;
    const auto set = static_cast<int32_t>(row);
    switch (blend) {
    case 0: pix_crossfade(d, s, level, -1); break;
    case 1:
        luma_key_tables_build(set, 0);
        pix_blend_luma_key(set, d, s, level, -1);
        break;
    case 2: luma_key_shade(set, d, s, level); break;
    case 3: pix_multiply_fade(d, s, level); break;
    case 4: pix_add_fold_fade(d, s, level, -1); break;
    case 5: pix_add_sat_fade(d, s, level, -1); break;
    case 6: pix_sub_fold_fade(d, s, level); break;
    case 7:
        if (level < 127) {
            pix_displace_luma(s, d, s, level);
        } else {
            // The displacement shrinks again while d fades in: level 200 displaces by 55, then
            // cross-fades at 144.
            pix_displace_luma(s, d, s, 255 - level);
            pix_crossfade(s, d, 2 * level - 256, -1);
        }
        // The result lies in s, so the two pointers trade places and no pixels are copied.
        sys_swap_pointers(*slot, channel_work_frames[row]);
        break;
    case 8: luma_key_copy_above(d, s, level); break;
    case 9: luma_key_copy_below(d, s, 255 - level); break;
    default: break;
    }
}
