// The q42 source's procedure: reset, time steps, letter keys.
#include "sources/q42/q42.h"

#include "core/frames.h"
#include "platform/platform.h"
#include "sources/kit/kit.h"
#include "sources/module_procs.h"

q42_state q42_working = {};
q42_row_data q42_rows[q42_row_count] = {};

namespace {

q42_row_data *row_of(const module_msg *msg)
{
    // Null for a row without its own data, so callers have to test it.
    return msg->row < q42_row_count ? &q42_rows[msg->row] : nullptr;
}

} // namespace

void q42_reset(module_msg *msg)
{
    q42_state &s = q42_working;
    const int32_t width = render_size.width, height = render_size.height;
    // The centre is in place before q42_lay_path is handed the state.
    s.centre_x = width >> 1;
    s.centre_y = height >> 1;
    msg->wants_steps = 1;
    s.steps = 0;
    q42_row_data *row = row_of(msg);
    if (row)
        q42_lay_path(s, *row, width, height);
    s.tip_x = 0;
    s.tip_y = 0;
    // What counts as at rest differs from figure to figure: an age of 255 here, -1 for the
    // bubbles, beads and ages below, and 0 for the star rings.
    for (corner_mark &m : s.corner_marks)
        m.age = 255;
    for (int32_t &y : s.bubble_y)
        y = -1;
    for (q42_bead &b : s.fig_j_beads)
        b.x = -1;
    for (star_ring &r : s.star_rings)
        r.active = 0;
    for (int32_t &age : s.fig_d_age)
        age = -1;
    if (row)
        for (q42_value_entry &e : row->values) {
            e.trigger_flag = 0;
            e.on = 0;
        }
    s.start_ms = source_now_ms();
}

void q42_input(const input_block &in, q42_row_data &row)
{
    const uint8_t key = source_plain_key(in);
    if (key < 'A' || key > 'Z')
        return;
    // Letters map to entries 0 to 25, so 'C' sets entry 2. Other keys have already returned and
    // change nothing.
    q42_value_entry &e = row.values[key - 'A'];
    e.on = 1;
    e.trigger_flag = 1;
    e.param = sys_rand() % 96;
    // The second draw is taken modulo 64 and shifted right by 16 bits: always 0, as the
    // figures reading param2 have it.
    e.param2 = (sys_rand() % 64) >> 16;
}

void q42_proc(uint32_t code, module_msg *msg)
{
    auto *inst = static_cast<q42_state *>(msg->instance);
    // Only the low byte of the code selects the message.
    switch (code & 0xFF) {
    case module_msg_load:
        q42_load();
        break;
    case module_msg_reset:
        q42_reset(msg);
        break;
    case module_msg_time:
        if (inst)
            inst->steps = msg->time + 1;
        break;
    case module_msg_input:
        if (const input_block *in = source_event(msg))
            if (q42_row_data *row = row_of(msg))
                q42_input(*in, *row);
        break;
    case module_msg_render: {
        uint32_t *frame = source_frame(msg);
        if (!frame)
            break;
        // Without a row or an instance the frame is cleared, so no old picture stays in it.
        if (q42_row_data *row = row_of(msg); row && inst)
            q42_render(*inst, *row, frame);
        else
            frame_clear(frame);
        break;
    }
    default:
        break;
    }
    // Reached after every message, unknown ones too, which is why the cases leave by break and not
    // by return.
    source_answer(msg, q42_working);
}
