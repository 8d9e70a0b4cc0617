// Message 2: a channel's step through the time of one frame.
#include "core/frames.h"
#include "posteffects/module_data.h"
#include "posteffects/module_internal.h"

int (*pfx_combo_fade_step)(int channel, pfx_state *state, int ticks) = combo_fade_frame;
void (*pfx_combo_autochange_step)(int channel, pfx_state *state, int ticks) = combo_autochange_frame;

namespace {

// pos + speed x (256 - delay) / 256 per tick, kept within 0..size-1. A step may pass the
// frame more than once (many ticks after a stall): the position wraps as often as needed,
// so SHIFT always gets a position inside the frame.
int32_t scroll(int32_t pos, int32_t speed, int32_t delay, int ticks, int32_t size)
{
    if (size <= 0)
        return pos;
    const int64_t moved = static_cast<int64_t>(speed) * (256 - delay) * ticks / 256;
    int64_t p = (pos + moved) % size;
    if (p < 0)
        p += size;
    return static_cast<int32_t>(p);
}

} // namespace

void pfx_channel_step(int channel, pfx_state *state, int ticks)
{
    pfx_channel &record = pfx_channels[channel];
    if (record.fade_active && pfx_combo_fade_step) {
        if (pfx_combo_fade_step(channel, state, ticks))
            return;
    } else {
        state->pos_x = scroll(state->pos_x, state->shift_x, state->shift_delay, ticks, render_size.width);
        state->pos_y = scroll(state->pos_y, state->shift_y, state->shift_delay, ticks, render_size.height);
        if (record.autochange_on && pfx_combo_autochange_step)
            pfx_combo_autochange_step(channel, state, ticks);
    }
    for (param_gen &gen : state->gens)
        param_gen_step(&gen, ticks, 1);
}
