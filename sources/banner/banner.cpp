// The banner source's procedure and its defaults.
#include "sources/banner/banner.h"

#include "sources/kit/kit.h"
#include "sources/module_procs.h"

// Routes each message code to the banner functions. Input, render and state line messages work on
// the deck's own instance and are skipped when there is none, while reset and close write the
// defaults into the global banner_working. That global is passed to source_answer after every
// message, including codes the switch does not handle.
banner_state banner_working = {};

void banner_defaults(banner_state &st)
{
    st.banner = -1;
    st.time_show = 5000;
    st.pos_x = st.pos_y = -1;
    st.banner2 = -1;
    st.time2_show = 5000;
    st.pos2_x = st.pos2_y = -1;
    st.time_cycle = 60000;
    st.time2_cycle = 60000;
}

void banner_proc(uint32_t code, module_msg *msg)
{
    auto *inst = static_cast<banner_state *>(msg->instance);
    // Only the low byte picks the message, so 0x104 is handled like 4.
    switch (code & 0xFF) {
    case module_msg_load:
        if (!banner_load_list())
            msg->load_error = 1;
        break;
    case module_msg_reset:
    case module_msg_close:
        banner_defaults(banner_working);
        break;
    case module_msg_input:
        // The event pointer may be null, so it is tested before it is dereferenced.
        if (const input_block *in = source_event(msg); in && inst)
            banner_input(*inst, *in);
        break;
    case module_msg_render:
        if (inst)
            banner_render(*inst, source_frame(msg), msg->row);
        break;
    case module_msg_write_state:
        if (inst)
            banner_lines_write(msg, *inst);
        break;
    case module_msg_read_line:
        if (inst)
            banner_line_read(msg->line, *inst);
        break;
    case module_msg_shutdown:
        banner_release_rows();
        break;
    case module_msg_build_panels:
        banner_build_panels(msg);
        break;
    default:
        break;
    }
    source_answer(msg, banner_working);
}
