// The mtadist source's procedure, defaults, picture list and keys.
#include "sources/mtadist/mtadist.h"

#include "core/frames.h"
#include "gfx/picture.h"
#include "sources/kit/kit.h"
#include "sources/module_procs.h"

// Handles the messages of a source that redraws a picture as slices. Reset fills the shared
// working state, while keys, rendering and state lines act on the instance that the message
// carries and are skipped when it is null. The picture list is collected at the all-loaded
// message, and a render that finds it empty clears the frame.
mtadist_state mtadist_working = {};
source_picture_list mtadist_pictures{.cap = 128};

void mtadist_defaults(mtadist_state &st)
{
    st = {};
    // A weight of 256 counts the spectrum sum once, so a sum of 5.5 gives trunc(5.5 + 10) = 15 and
    // columns 0 to 14 share band 0.
    st.div1_add = 10;
    st.div1_mul = 256;
    st.div2_add = 0;
    st.div2_mul = 256;
    st.time1 = 4000;
    st.time1_mul = 3;
    st.time1_amp = 360;
    st.time2 = 6000;
    st.time2_amp = 360;
    st.time2_fft_mul = 5;
    st.hor_shift_speed = 25;
    st.hor_fft_mul = 5;
    st.pic = 0;
}

void mtadist_input(const input_block &in, mtadist_state &st)
{
    const int32_t count = source_picture_count(mtadist_pictures);
    switch (source_plain_key(in)) {
    case 'Q':
        st.pic = source_choice_down(st.pic, count);
        break;
    case 'W':
        st.pic = source_choice_up(st.pic, count);
        break;
    default:
        break;
    }
}

namespace {

// Only pictures that cover the whole frame.
bool frame_sized(const picture &p)
{
    // Keeps pic_h - render_size.height, the base slice height in mtadist_slice_at, from going
    // negative: 1200 picture rows on a 1080-row frame give 120.
    return p.width >= render_size.width && p.height >= render_size.height;
}

} // namespace

void mtadist_proc(uint32_t code, module_msg *msg)
{
    auto *inst = static_cast<mtadist_state *>(msg->instance);
    switch (code & 0xFF) {
    case module_msg_reset:
        mtadist_defaults(mtadist_working);
        break;
    case module_msg_input:
        if (const input_block *in = source_event(msg); in && inst)
            mtadist_input(*in, *inst);
        break;
    case module_msg_render:
        if (inst)
            mtadist_render(*inst, source_frame(msg), msg->row);
        break;
    case module_msg_write_state:
        if (inst)
            mtadist_lines_write(msg, *inst);
        break;
    case module_msg_read_line:
        if (inst)
            mtadist_line_read(msg->line, *inst);
        break;
    case module_msg_build_panels:
        mtadist_panels_build(msg);
        break;
    case module_msg_all_loaded:
        source_picture_list_collect(mtadist_pictures, "mtadist", frame_sized);
        break;
    default:
        break;
    }
    source_answer(msg, mtadist_working);
}
