// The picwave source's procedure, its defaults and its picture list.
#include "sources/picwave/picwave.h"

#include "sources/kit/kit.h"
#include "sources/module_procs.h"

// Routes each module message to the step that handles it. Input, render and state lines act on the
// instance the message carries, while reset and the panels act on the shared working state. The
// picture list is filled once all modules are loaded, and picture choices are resolved against it.
picwave_state picwave_working = {};
source_picture_list picwave_pictures{.cap = 1024};

void picwave_defaults(picwave_state &st)
{
    // Zeroing comes first because several fields get no default below: both picture choices, v10,
    // overlay and the wave table start at 0.
    st = {};
    st.v1 = 1000;
    st.v2 = 5;
    st.v3 = 10;
    st.v4 = 10000;
    st.v5 = 320;
    st.v6 = 7000;
    st.v7 = 8000;
    st.v8 = 8000;
    st.v9 = 200;
    st.v11 = 16;
    st.v12 = 255;
    st.v13 = 16;
    st.cros = 128;
    st.keep_bg = 1;
    st.col_r = st.col_g = st.col_b = 255;
}

void picwave_proc(uint32_t code, module_msg *msg)
{
    auto *inst = static_cast<picwave_state *>(msg->instance);
    // Only the low byte picks the case; higher bits of code are ignored.
    switch (code & 0xFF) {
    case module_msg_reset:
        picwave_defaults(picwave_working);
        break;
    case module_msg_input:
        if (const input_block *in = source_event(msg); in && inst)
            picwave_input(*in, *inst);
        break;
    case module_msg_render:
        if (inst)
            picwave_render(*inst, source_frame(msg), msg->row);
        break;
    case module_msg_write_state:
        if (inst)
            picwave_lines_write(msg, *inst);
        break;
    case module_msg_read_line:
        if (inst)
            picwave_line_read(msg->line, *inst);
        break;
    case module_msg_shutdown:
        source_bg_frames_free();
        break;
    case module_msg_build_panels:
        picwave_panels_build(msg);
        break;
    case module_msg_all_loaded:
        source_picture_list_collect(picwave_pictures, "picwave");
        break;
    default:
        break;
    }
    // Reached after every case, unknown codes included, and handed the working state rather than
    // the instance.
    source_answer(msg, picwave_working);
}
