// The izocube source's procedure and its defaults.
#include "sources/izocube/izocube.h"

#include "sources/kit/kit.h"
#include "sources/module_procs.h"

izocube_state izocube_working = {};

void izocube_defaults(izocube_state &st)
{
    st = {};
    st.num = 999;
    st.size = 16;
    // The values are period, multiplier, offset and amplitude. Only this wave has an amplitude
    // other than 0, so by default just the common size swings.
    st.sizeA = {2000, 32, 1, 128};
    st.sizeX = {2000, 32, 1, 0};
    st.sizeY = {2000, 32, 1, 0};
    st.sizeZ = {2000, 32, 1, 0};
    st.moveX = {2000, 0, 1, 0};
    st.moveY = {2000, 0, 1, 0};
    // 4/64 pixel a millisecond is 62.5 pixels a second.
    st.mov[0] = 4;
    st.mov[1] = 0;
}

void izocube_proc(uint32_t code, module_msg *msg)
{
    auto *inst = static_cast<izocube_state *>(msg->instance);
    // Only the low byte selects the message; higher bits of code are ignored.
    switch (code & 0xFF) {
    case module_msg_reset:
        izocube_defaults(izocube_working);
        break;
    case module_msg_render:
        if (inst)
            izocube_render(*inst, source_frame(msg));
        break;
    case module_msg_write_state:
        if (inst)
            izocube_lines_write(msg, *inst);
        break;
    case module_msg_read_line:
        if (inst)
            izocube_line_read(msg->line, *inst);
        break;
    case module_msg_build_panels:
        izocube_build_panel(msg);
        break;
    default:
        break;
    }
    // Every case breaks instead of returning, so this call also runs for unhandled codes and for a
    // null instance.
    source_answer(msg, izocube_working);
}
