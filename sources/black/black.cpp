// The black source's procedure: the message switch and the answer after every message.
#include "sources/black/black.h"

#include "sources/kit/kit.h"
#include "sources/module_procs.h"

// Dispatches on the low byte of the message code. Reset and input change the shared working
// levels, while render and the state lines work on the deck's own instance and are skipped when
// there is none. Every message, handled or not, ends in source_answer.
black_state black_working = {};

void black_proc(uint32_t code, module_msg *msg)
{
    auto *inst = static_cast<black_state *>(msg->instance);
    switch (code & 0xFF) {
    case module_msg_reset:
        black_working = {};
        break;
    case module_msg_input:
        if (const input_block *in = source_event(msg))
            black_input(*in, msg->row);
        break;
    case module_msg_render:
        if (inst)
            black_render(*inst, source_frame(msg));
        break;
    case module_msg_write_state:
        if (inst)
            black_lines_write(msg, *inst);
        break;
    case module_msg_read_line:
        if (inst)
            black_line_read(msg->line, *inst);
        break;
    case module_msg_build_panels:
        black_build_panels(msg);
        break;
    default:
        break;
    }
    source_answer(msg, black_working);
}
