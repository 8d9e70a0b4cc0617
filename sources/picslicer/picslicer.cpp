// The picslicer source's procedure, its defaults and its photo list.
#include "sources/picslicer/picslicer.h"
#include "sources/picslicer/picslicer_work.h"

#include "sources/kit/kit.h"
#include "sources/module_procs.h"

picslicer_state picslicer_working = {};
source_picture_list picslicer_photos{.cap = 1024};

void picslicer_defaults(picslicer_state &st)
{
    // Clears what is not set below: photo is entry 0, and dir_h, overlay, keep_bg and shade are
    // off. v3 is 0 as well, so the strip size has no swing and stays at v1 = 16 pixels whatever v2
    // and v4 hold.
    st = {};
    st.photo_alfa = 255;
    st.dir_v = 1;
    st.levels = 255;
    st.v1 = 16;
    st.v2 = 1000;
    st.v4 = 200;
    st.v5 = 10000;
    st.v6 = 1;
    st.v7 = 6000;
    st.v8 = 2;
    st.v9 = 16;
    st.pos2_x = 5;
    st.pos2_y = 5;
    // In 256ths a step, 128 is half a step.
    st.level_x = st.level_y = 128;
    st.level2_x = st.level2_y = 128;
    st.col_r = st.col_g = st.col_b = 255;
    st.overlay_alfa = 255;
}

void picslicer_proc(uint32_t code, module_msg *msg)
{
    auto *inst = static_cast<picslicer_state *>(msg->instance);
    switch (code & 0xFF) {
    case module_msg_reset:
        picslicer_defaults(picslicer_working);
        break;
    case module_msg_input:
        if (const input_block *in = source_event(msg); in && inst)
            picslicer_input(*in, *inst);
        break;
    case module_msg_render:
        if (inst)
            picslicer_render(*inst, source_frame(msg), msg->row);
        break;
    case module_msg_write_state:
        if (inst)
            picslicer_lines_write(msg, *inst);
        break;
    case module_msg_read_line:
        if (inst)
            picslicer_line_read(msg->line, *inst);
        break;
    case module_msg_shutdown:
        // The background frames carry over between renders, so they are let go here and not after
        // a render.
        source_bg_frames_free();
        picslicer_work_release(); // every render thread's work tables
        break;
    case module_msg_build_panels:
        picslicer_panel_build(msg);
        break;
    case module_msg_special:
        // Draws just the mesh, over what the frame already holds; with overlay at 0 the frame is
        // not touched.
        if (inst && inst->overlay)
            picslicer_mesh(*inst, source_frame(msg));
        break;
    case module_msg_all_loaded:
        source_picture_list_collect(picslicer_photos, "picslicer");
        break;
    case module_msg_picture_news:
        // Only news of kind 0 adds to the list collected earlier; other kinds leave it unchanged.
        if (msg->pic_kind == 0)
            source_picture_list_append(picslicer_photos, msg->pic);
        break;
    default:
        break;
    }
    // A reset has already filled the working state when it is handed over here.
    source_answer(msg, picslicer_working);
}
