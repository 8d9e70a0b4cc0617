// The copper source's procedure and its defaults.
#include "sources/copper/copper.h"

#include "core/frames.h"
#include "sources/kit/kit.h"
#include "sources/module_procs.h"

copper_state copper_working = {};
int32_t copper_ring_filled = 0;

void copper_defaults(copper_state &st)
{
    // Clearing first leaves the fields not set below at 0, the rectangle's four amplitudes among
    // them, so it stands still despite its periods of 5000.
    st = {};
    st.erase = 1;
    st.dir_h = 1;
    st.levels = 255;
    st.shade_size = 64;
    st.bar_cnt = 5;
    // With alfa_amp at 0 the opacity stays at 128, which copper_render_bars clamps to 127.
    st.alfa = 128;
    st.alfa_time = 2000;
    st.time1 = 5000;
    st.mul1 = 500;
    st.bar_size = 32;
    st.time2 = 10000;
    st.amp2 = 8;
    st.w = render_size.width;
    st.h = render_size.height;
    st.sx = st.sy = st.sw = st.sh = 5000;
    st.col_r = st.col_g = st.col_b = 128;
    st.col_rs = 5000;
    st.col_gs = 6000;
    st.col_bs = 7000;
    // The sine swings above the base, not around it: 128 + 16 plus or minus 16 gives each channel
    // 128 to 160.
    st.col_ra = st.col_ga = st.col_ba = 32;
    st.col_rm = st.col_gm = st.col_bm = 500;
}

void copper_proc(uint32_t code, module_msg *msg)
{
    // Rendering and the state lines work on this instance and are skipped when it is null; reset
    // and the answer use copper_working instead.
    auto *inst = static_cast<copper_state *>(msg->instance);
    switch (code & 0xFF) {
    case module_msg_reset:
        copper_defaults(copper_working);
        break;
    case module_msg_render:
        if (inst)
            copper_render(*inst, source_frame(msg), msg->row);
        break;
    case module_msg_shutdown:
        copper_release();
        break;
    case module_msg_write_state:
        if (inst)
            copper_lines_write(msg, *inst);
        break;
    case module_msg_read_line:
        if (inst)
            copper_line_read(msg->line, *inst);
        break;
    case module_msg_build_panels:
        copper_build_panel(msg);
        break;
    default:
        break;
    }
    source_answer(msg, copper_working);
}
