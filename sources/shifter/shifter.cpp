// The shifter source's procedure, its defaults and its time step.
#include "sources/shifter/shifter.h"

#include "sources/kit/kit.h"
#include "sources/module_procs.h"

// Keeps the working state and routes each engine message to its handler. Reset fills the working
// state, while time steps, input, render and state lines act on the instance in the message and
// are skipped when it is null.
shifter_state shifter_working = {};

void shifter_defaults(shifter_state &st)
{
    // Saved because the zeroing below would wipe them; all other fields not set afterwards become
    // 0, so the scroll stands still and the effects are off.
    const int32_t smooth = st.smooth, drag_x = st.drag_x, drag_y = st.drag_y;
    st = {};
    st.smooth = smooth;
    st.drag_x = drag_x;
    st.drag_y = drag_y;
    st.fade_speed = 127;
    st.wrap = 1;
}

void shifter_time_step(shifter_state &st)
{
    // The step is added once per message whatever time has passed, so scroll speed depends on how
    // often message 2 comes.
    st.pos_x += st.step_x;
    st.pos_y += st.step_y;
}

void shifter_proc(uint32_t code, module_msg *msg)
{
    auto *inst = static_cast<shifter_state *>(msg->instance);
    switch (code & 0xFF) {
    case module_msg_load:
        shifter_load();
        break;
    case module_msg_reset:
        shifter_defaults(shifter_working);
        break;
    case module_msg_time:
        if (inst)
            shifter_time_step(*inst);
        break;
    case module_msg_input:
        if (const input_block *in = source_event(msg); in && inst)
            shifter_input(*in, *inst, msg->row);
        break;
    case module_msg_render:
        if (inst && msg->frame && *msg->frame)
            shifter_render(*inst, *msg->frame, msg->row);
        break;
    case module_msg_write_state:
        if (inst)
            shifter_lines_write(msg, *inst);
        break;
    case module_msg_read_line:
        if (inst)
            shifter_line_read(msg->line, *inst);
        break;
    case module_msg_build_panels:
        shifter_panels_build(msg);
        break;
    default:
        break;
    }
    source_answer(msg, shifter_working);
}
