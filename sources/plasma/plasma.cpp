// The plasma source's procedure and its defaults.
#include "sources/plasma/plasma.h"

#include "sources/kit/kit.h"
#include "sources/module_procs.h"

// Routes each module message by its code to the plasma functions, and supplies the defaults and
// per-table parameters. Reset writes this one shared state, while rendering and the state lines
// need the message's own instance. It starts all zero, so colour1 is black until edited.
plasma_state plasma_working = {};

void plasma_defaults(plasma_state &st)
{
    st.colour2[0] = st.colour2[1] = st.colour2[2] = 255;
    st.plasma1_tx = 3000;
    st.plasma1_ty = 4000;
    st.plasma2_tx = 2000;
    st.plasma2_ty = 5000;
    st.plasma1_s1x = 1.5707964f;
    st.plasma1_s2x = 3.1415927f;
    st.plasma1_s1y = 0.7853982f;
    st.plasma1_s2y = 4.712389f;
    // Steps in radians: 0.016 a column over 1920 columns is 30.72, just under five waves.
    st.plasma1_p1x = 0.016f;
    st.plasma1_p2x = 0.01f;
    st.plasma1_p1y = 0.0013f;
    st.plasma1_p2y = 0.015f;
    st.plasma2_s1x = 2.0943952f;
    st.plasma2_s2x = 3.7233691f;
    st.plasma2_s1y = 0.9106066f;
    st.plasma2_s2y = 1.7511772f;
    st.plasma2_p1x = 0.0133f;
    st.plasma2_p2x = 0.0111f;
    st.plasma2_p1y = 0.00023f;
    st.plasma2_p2y = 0.01005f;
}

plasma_params plasma_params_of(const plasma_state &st, int n)
{
    // Any n but 0 gives table 2; values are positional, so their order must match plasma_params.
    if (n == 0)
        return {st.plasma1_s1x, st.plasma1_s2x, st.plasma1_s1y, st.plasma1_s2y,
                st.plasma1_p1x, st.plasma1_p2x, st.plasma1_p1y, st.plasma1_p2y};
    return {st.plasma2_s1x, st.plasma2_s2x, st.plasma2_s1y, st.plasma2_s2y,
            st.plasma2_p1x, st.plasma2_p2x, st.plasma2_p1y, st.plasma2_p2y};
}

void plasma_proc(uint32_t code, module_msg *msg)
{
    auto *inst = static_cast<plasma_state *>(msg->instance);
    // Only the low byte selects: 0x104 acts as 4.
    switch (code & 0xFF) {
    case module_msg_load:
        if (!plasma_tables_load())
            msg->load_error = 1;
        break;
    case module_msg_reset:
        // Needs no instance, and leaves the tables as filled.
        plasma_defaults(plasma_working);
        break;
    case module_msg_render:
        if (inst)
            plasma_render(*inst, source_frame(msg));
        break;
    case module_msg_write_state:
        if (inst)
            plasma_lines_write(msg, *inst);
        break;
    case module_msg_read_line:
        if (inst)
            plasma_line_read(msg->line, *inst);
        break;
    case module_msg_shutdown:
        plasma_tables_free();
        break;
    case module_msg_build_panels:
        plasma_build_panel(msg);
        break;
    default:
        break;
    }
    // Reached after every message, even unknown codes or ones skipped without an instance.
    source_answer(msg, plasma_working);
}
