// The render source's keys and knob, on the deck's instance.
#include "sources/render/render.h"

#include "mixer/mixer.h"
#include "sources/kit/kit.h"

#include <algorithm>

// Applies a key first and then the knob, so both can act in one message: key 8 with a knob step of
// -2 ends at 5.
void render_input(const input_block &in, uint32_t row, render_state &inst)
{
    const uint8_t key = source_plain_key(in);
    if (key >= '1' && key <= '8')
        inst.render_pos = key - '1';
    else if (key == 'M')
        render_store_point = 0;
    else if (key == 'O')
        render_store_point = 1;
    // The inner clamp makes a step count from the valid range: 20 with step -1 gives 6, not 7.
    if (const int32_t step = source_knob_step(in, row, 0))
        inst.render_pos = std::clamp(std::clamp(inst.render_pos, 0, 7) + step, 0, 7);
}
