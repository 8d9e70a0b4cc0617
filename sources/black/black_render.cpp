// The black source's render: the deck's colour over the whole frame.
#include "sources/black/black.h"

#include "core/fields.h"
#include "core/frames.h"
#include "gfx/fill.h"

// Clamps the levels before looking at the frame, so the deck's stored values are corrected even
// when there is nothing to draw. The narrowing to bytes then cannot wrap: 300 becomes 255, not 44.
void black_render(black_state &inst, uint32_t *frame)
{
    inst.red_level = clamp_int(inst.red_level, 0, 255);
    inst.green_level = clamp_int(inst.green_level, 0, 255);
    inst.blue_level = clamp_int(inst.blue_level, 0, 255);
    if (!frame)
        return;
    const uint8_t rgb[3] = {static_cast<uint8_t>(inst.red_level), static_cast<uint8_t>(inst.green_level),
                            static_cast<uint8_t>(inst.blue_level)};
    if (rgb[0] == 0 && rgb[1] == 0 && rgb[2] == 0)
        frame_clear(frame);
    else
        frame_fill(frame, rgb);
}
