// The gifmaker tool's procedure: the GIF writer's palette at load, the defaults, the fixed
// size, the mouse, the render and the panels; the 80-byte answer after every message.
#include "sources/gifmaker/gifmaker.h"

#include "codecs/gifmaker.h"
#include "sources/kit/kit.h"
#include "sources/module_procs.h"

gifmaker_state gifmaker_working = {};

void gifmaker_proc(uint32_t code, module_msg *msg)
{
    auto *inst = static_cast<gifmaker_state *>(msg->instance);
    switch (code & 0xFF) {
    case module_msg_load:
        msg->tool_flag = 1;
        gifmaker_reset_palette();
        break;
    case module_msg_reset:
        gifmaker_defaults(gifmaker_working);
        break;
    case module_msg_time:
        if (inst)
            gifmaker_fix_size(*inst);
        break;
    case module_msg_input:
        if (const input_block *in = source_event(msg); in && inst)
            gifmaker_mouse(*in, *inst);
        break;
    case module_msg_render:
        if (inst)
            gifmaker_render(*inst, source_frame(msg), msg->row);
        break;
    case module_msg_build_panels:
        gifmaker_build_panels(msg);
        break;
    default:
        break;
    }
    source_answer(msg, gifmaker_working);
}
