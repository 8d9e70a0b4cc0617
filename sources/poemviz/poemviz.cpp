// The poemviz source's procedure and its defaults.
#include "sources/poemviz/poemviz.h"

#include "core/frames.h"
#include "sources/kit/kit.h"
#include "sources/module_procs.h"

// All zero until a reset or close message makes poemviz_proc fill in the defaults; each message
// ends by passing it to source_answer.
poemviz_state poemviz_working = {};

void poemviz_defaults(poemviz_state &st, int32_t width, int32_t height)
{
    const poemviz_rgb white{255, 255, 255};
    // Clearing first leaves every member not set below at 0: no wave amplitudes, no offsets,
    // layout 0.
    st = {};
    // -1 means no text; the 0 left by the clearing would select the first entry.
    st.entry = -1;
    st.x = st.y = -1;
    st.persp = 512;
    st.alfa_max = 255;
    st.alfa_freq = 10000;
    st.scale = 512;
    st.scale_time = 10000;
    st.hor_e = 1024;
    st.pos_xs = st.pos_ys = st.pos_zs = 1;
    st.rot_xs = st.rot_ys = st.rot_zs = 1;
    st.global_z = 1;
    st.line_alfa_glob = st.circ_alfa_glob = 1;
    st.line_alfa = st.circ_alfa = 128;
    // The centre in whole pixels: 1920 x 1080 gives 960, 540.
    st.mid_x = width / 2;
    st.mid_y = height / 2;
    st.mid_x_freq = st.mid_y_freq = 10000;
    st.font_scale = 64;
    st.font_scale_freq = 10000;
    st.col1 = st.col2 = st.col3 = st.col4 = white;
    // With 64 the walk layout steps by -65 to 64 on each axis; the grid layout advances z by 64
    // and y by 8 a word.
    st.param1 = 64;
    st.param2 = 8;
}

void poemviz_proc(uint32_t code, module_msg *msg)
{
    // May be null, in which case the messages that work on a deck's own state do nothing.
    auto *inst = static_cast<poemviz_state *>(msg->instance);
    switch (code & 0xFF) {
    case module_msg_load:
        if (!poemviz_load_list())
            msg->load_error = 1;
        break;
    case module_msg_reset:
    case module_msg_close:
        poemviz_defaults(poemviz_working, render_size.width, render_size.height);
        break;
    case module_msg_time:
        if (inst)
            poemviz_drift(*inst, msg->time);
        break;
    case module_msg_input:
        if (const input_block *in = source_event(msg); in && inst)
            poemviz_input(*inst, *in);
        break;
    case module_msg_render:
        if (inst)
            poemviz_render(*inst, source_frame(msg), msg->row, source_now_ms());
        break;
    case module_msg_write_state:
        if (inst)
            poemviz_lines_write(msg, *inst);
        break;
    case module_msg_read_line:
        if (inst)
            poemviz_line_read(msg->line, *inst);
        break;
    case module_msg_build_panels:
        poemviz_panel_build(msg);
        break;
    case module_msg_shutdown:
        poemviz_release();
        break;
    default:
        break;
    }
    source_answer(msg, poemviz_working);
}
