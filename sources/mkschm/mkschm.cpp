// The mk-schm source's procedure, its defaults, picture keys and picture list.
#include "sources/mkschm/mkschm.h"

#include "sources/kit/kit.h"
#include "sources/module_procs.h"

// Routes the host's messages to the source's handlers and holds the working state and picture list
// they share. Reset fills the working state, while the time step, keys, drawing and state lines
// act on the instance the message carries. The picture list is gathered on the all-loaded message,
// and key steps take their limit from its count.
mkscheme_state mkscheme_working = {};
source_picture_list mkscheme_pictures{.cap = 1024};

void mkscheme_defaults(mkscheme_state &st, int32_t now)
{
    st.scheme = 0;
    st.type = 0;
    st.v1 = 10;
    st.v2 = 10;
    // With zero rows the tile grid returns at once, so type 6 draws nothing until this is raised.
    st.v3 = 0;
    st.v4 = 640;
    st.v5 = 640;
    st.v6 = 1000;
    st.v7 = 2000;
    st.v8 = 1000;
    st.v9 = 2000;
    st.pan_x = 0;
    st.pan_y = 0;
    st.win_w = 1;
    st.win_h = 1;
    st.keep_bg = 1;
    st.time_base = now;
}

void mkscheme_input(const input_block &in, mkscheme_state &st)
{
    // Read afresh at each key, because the list is filled after start-up.
    const int32_t count = source_picture_count(mkscheme_pictures);
    switch (source_plain_key(in)) {
    case 'Q':
        st.scheme = source_choice_down(st.scheme, count);
        break;
    case 'W':
        st.scheme = source_choice_up(st.scheme, count);
        break;
    default:
        break;
    }
}

void mkscheme_proc(uint32_t code, module_msg *msg)
{
    auto *inst = static_cast<mkscheme_state *>(msg->instance);
    // Only the low byte selects the case: 0x0104 acts as 4.
    switch (code & 0xFF) {
    case module_msg_reset:
        mkscheme_defaults(mkscheme_working, source_now_ms());
        break;
    case module_msg_time:
        if (inst)
            mkscheme_motion_step(*inst, source_now_ms());
        break;
    case module_msg_input:
        if (const input_block *in = source_event(msg); in && inst)
            mkscheme_input(*in, *inst);
        break;
    case module_msg_render:
        if (inst)
            mkscheme_render(*inst, source_frame(msg), msg->row);
        break;
    case module_msg_write_state:
        if (inst)
            mkscheme_lines_write(msg, *inst);
        break;
    case module_msg_read_line:
        if (inst)
            mkscheme_state_parse(msg->line, *inst);
        break;
    case module_msg_build_panels:
        mkscheme_panels_build(msg);
        break;
    case module_msg_all_loaded:
        source_picture_list_collect(mkscheme_pictures, "mkscheme");
        break;
    default:
        break;
    }
    // Reached for every code, even unknown ones or a null instance; after a reset it passes the
    // fresh defaults.
    source_answer(msg, mkscheme_working);
}
