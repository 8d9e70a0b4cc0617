// The painter's procedure and its defaults.
#include "sources/painter/painter.h"

#include "sources/kit/kit.h"
#include "sources/module_procs.h"

// Routes the painter's messages and holds its shared state. Reset writes the defaults into that
// state, while input and render act on the instance the message carries and do nothing without
// one. The brush is loaded by the load message and released at shutdown.
painter_state painter_working = {};

void painter_defaults(painter_state &st)
{
    // Clears everything first, so fields not named below start at zero.
    st = {};
    st.size = 32;
    st.alfa = 128;
    st.blue = st.green = st.red = 255;
    st.keep = 1;
    st.alpha_mode = 1;
    st.preview_shown = -1;
}

void painter_proc(uint32_t code, module_msg *msg)
{
    auto *inst = static_cast<painter_state *>(msg->instance);
    switch (code & 0xFF) {
    case module_msg_load:
        painter_load_brush();
        break;
    case module_msg_reset:
        painter_defaults(painter_working);
        break;
    case module_msg_input:
        // Needs both an event and an instance.
        if (const input_block *in = source_event(msg); in && inst)
            painter_input(*inst, *in);
        break;
    case module_msg_render:
        if (inst)
            painter_render(*inst, source_frame(msg), msg->row);
        break;
    case module_msg_shutdown:
        painter_release();
        break;
    case module_msg_build_panels:
        painter_build_panels(msg);
        break;
    default:
        break;
    }
    source_answer(msg, painter_working);
}
