// The mk-3d source's procedure and its defaults.
#include "sources/mk3d/mk3d.h"

#include "core/frames.h"
#include "core/mixer_state.h"
#include "sources/kit/kit.h"
#include "sources/module_procs.h"

#include <cstring>

// Fills the default state and routes each module message to its handler. Input, render and
// state-line messages work on the deck's own instance and are skipped when the message carries
// none, while a reset rewrites the shared working record. Whatever the message, control ends in
// source_answer with that working record.
mk3d_state mk3d_working = {};

namespace {

// Sets only the nonzero fields, so the record must already be zeroed: the wave periods become 1
// while their amplitudes stay 0.
void place_defaults(mk3d_place &p)
{
    p.scale = 2048;
    p.hor_e = 1000;
    p.pos_xs = p.pos_ys = p.pos_zs = 1;
    p.rot_xs = p.rot_ys = p.rot_zs = 1;
}

void look_defaults(mk3d_look &l, uint8_t on)
{
    l.line = 1;
    l.on = on;
    l.flat_level = 255;
    l.alfa = 255;
    l.dots_alfa = 16;
}

void deform_defaults(mk3d_deform &d)
{
    d.level = 128;
    // 7 is 4 + 2 + 1, so x, y and z are all moved once the distortion is switched on.
    d.component = 7;
    d.morph_level = 1000;
    d.morph_speed = 2000;
}

} // namespace

void mk3d_defaults(mk3d_state &st, int32_t now)
{
    std::memset(&st, 0, sizeof st); // padding too: the record travels as bytes
    st.reset_time = now;
    look_defaults(st.look1, 1);
    look_defaults(st.look2, 0);
    place_defaults(st.place1);
    place_defaults(st.place2);
    st.merge_line = 1;
    st.merge_alfa = 255;
    st.merge_dots_alfa = 16;
    st.clear_bg = 1;
    st.levels = 255;
    for (auto &c : st.col)
        c[0] = c[1] = c[2] = 255;
    deform_defaults(st.deform1);
    deform_defaults(st.deform2);
    // 0 could be a real engine time, so "not started" needs a negative value.
    st.master_morph = -1;
    st.master_on = st.master_obj1_on = st.master_obj2_on = 1;
    st.distort_knob1 = st.distort_knob2 = st.distort_knob3 = 64;
}

void mk3d_close(uint32_t row)
{
    // row is unsigned, so this one test also keeps a negative row converted by a caller out of the
    // array.
    if (row < 4)
        for (uint8_t &mark : mixer_state.deck_uses[row])
            mark = 0;
}

void mk3d_proc(uint32_t code, module_msg *msg)
{
    auto *inst = static_cast<mk3d_state *>(msg->instance);
    // Only the low byte selects the message: 0x104 is handled as 4.
    switch (code & 0xFF) {
    case module_msg_load:
        mk3d_models_load();
        break;
    case module_msg_reset:
        mk3d_defaults(mk3d_working, source_now_ms());
        if (uint32_t *work = source_work_frame(msg->row))
            frame_clear(work);
        mk3d_render_prepare(msg->row);
        break;
    case module_msg_input:
        if (const input_block *in = source_event(msg); in && inst)
            mk3d_input(*in, msg->row, *inst);
        break;
    case module_msg_render:
        if (inst)
            mk3d_render(*inst, source_frame(msg), msg->row);
        break;
    case module_msg_write_state:
        if (inst)
            mk3d_lines_write(msg, *inst);
        break;
    case module_msg_read_line:
        if (inst)
            mk3d_line_read(msg->line, *inst, msg->row);
        break;
    case module_msg_close:
        mk3d_close(msg->row);
        break;
    case module_msg_build_panels:
        mk3d_build_panels(msg);
        break;
    case module_msg_all_loaded:
        mk3d_textures_collect();
        break;
    default:
        break;
    }
    // Comes after the switch, so a reset's fresh defaults are already in the record passed here.
    source_answer(msg, mk3d_working);
}
