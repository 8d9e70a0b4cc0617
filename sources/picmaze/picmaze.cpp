// The picmaze source's procedure, its reset and its picture list.
#include "sources/picmaze/picmaze.h"

#include "core/frames.h"
#include "platform/platform.h"
#include "sources/kit/kit.h"
#include "sources/module_procs.h"

#include <cstring>

// Routes each engine message, picked by the low byte of the code, to the function that handles it.
// Reset fills the shared working state, while the walker step, keys, render and state lines act on
// the deck's own instance and are skipped when there is none. Every message, known or not, ends in
// the same answer call, which is given the working state.
picmaze_state picmaze_working = {};
source_picture_list picmaze_pictures{.cap = 1024};

void picmaze_reset(picmaze_state &st)
{
    // Clearing first leaves both picture choices, the type and the switches at 0; v3 to v6 must be
    // set before the walker loop, which reads them.
    st = {};
    st.v14 = 50000;
    st.v15 = 50000;
    st.v3 = 7;
    st.v4 = 66;
    st.v5 = 20;
    st.v6 = 10;
    st.v7 = 10000;
    st.v10 = 1;
    st.v13 = 70;
    st.v16 = 128;
    st.keep_bg = 1;
    // The clearing left 0 here, which would turn every rendered frame black.
    st.levels = 255;
    st.col_r = st.col_g = st.col_b = 255;
    st.slides = 80;
    for (picmaze_walker &w : st.walkers) {
        const int32_t r1 = sys_rand(), r2 = sys_rand(), r3 = sys_rand(), r4 = sys_rand();
        w.start_x = source_rem(r1, render_size.width);
        w.start_y = source_rem(r2, render_size.height);
        w.dir = r3 % 4;
        // With v4 = 66 and v3 = 7, a draw of 70 gives 4 + 7 = 11 pixels.
        w.steps = source_rem(r4, st.v4) + st.v3;
        w.start_time = -1;
        w.step_ms = st.v5;
        w.width = st.v6;
    }
}

namespace {

// The row's channel work frame cleared (render width x height pixels).
void clear_work_frame(uint32_t row)
{
    // A row without a work frame, or an unset render size, is skipped; the sizes are widened
    // before multiplying so the byte count cannot overflow 32 bits.
    uint32_t *work = source_work_frame(row);
    if (work && render_size.width > 0 && render_size.height > 0)
        std::memset(work, 0, static_cast<size_t>(render_size.width) * static_cast<size_t>(render_size.height) * 4);
}

} // namespace

void picmaze_proc(uint32_t code, module_msg *msg)
{
    auto *inst = static_cast<picmaze_state *>(msg->instance);
    switch (code & 0xFF) {
    case module_msg_reset:
        picmaze_reset(picmaze_working);
        clear_work_frame(msg->row);
        break;
    case module_msg_time:
        if (inst)
            picmaze_walkers_step(*inst, source_now_ms());
        break;
    case module_msg_input:
        if (const input_block *in = source_event(msg); in && inst)
            picmaze_input(*in, *inst);
        break;
    case module_msg_render:
        if (inst)
            picmaze_render(*inst, source_frame(msg), msg->row);
        break;
    case module_msg_write_state:
        if (inst)
            picmaze_lines_write(msg, *inst);
        break;
    case module_msg_read_line:
        if (inst)
            picmaze_line_read(msg->line, *inst);
        break;
    case module_msg_shutdown:
        source_bg_frames_free();
        break;
    case module_msg_build_panels:
        picmaze_panels_build(msg);
        break;
    case module_msg_all_loaded:
        source_picture_list_collect(picmaze_pictures, "picmaze");
        break;
    default:
        break;
    }
    // The cases break rather than return so that this call is reached for each of them.
    source_answer(msg, picmaze_working);
}
