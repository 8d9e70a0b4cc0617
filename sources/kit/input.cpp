// The event of message 3: plain key presses and the relative knob steps.
#include "sources/kit/kit.h"

const input_block *source_event(const module_msg *msg)
{
    return static_cast<const input_block *>(msg->input);
}

uint8_t source_plain_key(const input_block &in)
{
    return (in.kind == 2 && !in.input_ctrl) ? in.input_key : 0;
}

int32_t source_knob_step(const input_block &in, uint32_t row, int knob)
{
    if (row > 3 || knob < 0 || knob > 7)
        return 0;
    const uint32_t slot = row * 8 + static_cast<uint32_t>(knob);
    return in.relative_changed[slot] ? in.relative_delta[slot] : 0;
}
