// The picplasma source's procedure, its defaults and its picture list.
#include "sources/picplasma/picplasma.h"

#include "sources/kit/kit.h"
#include "sources/module_procs.h"

picplasma_state picplasma_working = {};
source_picture_list picplasma_pictures{.cap = 1024};

void picplasma_defaults(picplasma_state &st)
{
    st = {};
    // The count is read when the defaults are set, so a reset before the pictures are collected
    // leaves -2, the previous frame of deck 1, and collecting them later does not change it. With
    // pictures in the list the choice is entry 0.
    st.pic = source_picture_count(picplasma_pictures) == 0 ? -2 : 0;
    st.v1 = 5000;
    st.v2 = 1024;
    st.v3 = 4;
    st.v4 = 3000;
    st.v5 = 4000;
    st.v6 = 16;
    st.v7 = 24;
    st.v8 = 1024;
}

void picplasma_proc(uint32_t code, module_msg *msg)
{
    auto *inst = static_cast<picplasma_state *>(msg->instance);
    // Only the low byte picks the case, so 0x104 is handled as 4, the render.
    switch (code & 0xFF) {
    case module_msg_reset:
        picplasma_defaults(picplasma_working);
        break;
    case module_msg_input:
        if (const input_block *in = source_event(msg); in && inst)
            picplasma_input(*in, *inst);
        break;
    case module_msg_render:
        if (inst)
            picplasma_render(*inst, source_frame(msg), msg->row);
        break;
    case module_msg_write_state:
        if (inst)
            picplasma_lines_write(msg, *inst);
        break;
    case module_msg_read_line:
        if (inst)
            picplasma_line_read(msg->line, *inst);
        break;
    case module_msg_build_panels:
        picplasma_panels_build(msg);
        break;
    case module_msg_all_loaded:
        source_picture_list_collect(picplasma_pictures, "picplasma");
        break;
    default:
        break;
    }
    // Reached for codes without a case too, because the cases end in break and never return.
    source_answer(msg, picplasma_working);
}
