// The blend step shared by the effects that mix a second picture into the frame.
#include "posteffects/effects/blend_modes.h"

#include "faders/luma_key.h"
#include "gfx/pixelops.h"
#include "kernels/channel_frames.h"

void pfx_blend_step(int channel, uint32_t **frame_slot, uint32_t **picture, uint32_t **spare, int32_t level,
                    uint8_t direction, uint8_t mode)
{
    const bool down = direction == 1;
    uint32_t **target = down ? picture : frame_slot;
    const uint32_t *source = down ? *frame_slot : *picture;
    // The factor weighs the source, so down mirrors it for the swapped roles: level 200 gives f =
    // 55.
    const int32_t f = down && mode != 2 ? 255 - level : level;
    uint32_t *d = *target;
    switch (mode) {
    case 0: pix_crossfade(d, source, f, -1); break;
    case 1:
        luma_key_tables_build(channel, 0);
        pix_blend_luma_key(channel, d, source, f, -1);
        break;
    case 2: luma_key_shade(channel, d, source, f); break;
    case 3: pix_multiply_fade(d, source, f); break;
    case 4: pix_add_fold_fade(d, source, f, -1); break;
    case 5: pix_add_sat_fade(d, source, f, -1); break;
    case 6: pix_sub_fold_fade(d, source, f); break;
    case 7:
        // Without a spare the offset mode mixes nothing, but a down step still reaches the final
        // exchange.
        if (!*spare)
            break;
        if (f < 128) {
            pix_displace_luma(*spare, d, source, f);
        } else {
            // At f = 128 this displaces by 127 and cross-fades by 0; at f = 255 it displaces by 0
            // and cross-fades by 254.
            pix_displace_luma(*spare, d, source, 255 - f);
            pix_crossfade(*spare, source, 2 * f - 256, -1);
        }
        // The result is in the spare, so it must reach the target's holder before the down
        // exchange below passes it to the frame slot; d no longer points at the result.
        kernel_exchange_frames(target, spare);
        break;
    case 8: luma_key_copy_above(d, source, f); break;
    case 9: luma_key_copy_below(d, source, 255 - f); break;
    default: break;
    }
    if (down)
        kernel_exchange_frames(frame_slot, picture);
}
