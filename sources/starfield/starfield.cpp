// The starfield source's procedure, its defaults, keys and state line.
#include "sources/starfield/starfield.h"

#include "core/frames.h"
#include "sources/kit/kit.h"
#include "sources/module_procs.h"

// Routes module messages to the starfield's state. A reset fills the shared working state, whereas
// input, render and state-line messages change or draw the instance the message carries and are
// skipped without one.
starfield_state starfield_working = {};

namespace {

// Values 2 and 3 are accepted too and draw the spiral, as 1 does.
constexpr source_key starfield_keys[] = {
    {"type", offsetof(starfield_state, type), source_key_kind::u8, 0, 3, 0},
};

} // namespace

void starfield_defaults(starfield_state &st, int32_t now)
{
    st.centre_x = render_size.width / 2;
    st.centre_y = render_size.height / 2;
    // The centre must be set before this loop, since each birth measures its offset from it.
    for (starfield_star &s : st.stars)
        starfield_birth(s, st, now, render_size.width, render_size.height);
    st.type = 1;
}

void starfield_input(const input_block &in, starfield_state &st)
{
    const uint8_t key = source_plain_key(in);
    if (key == '1')
        st.type = 0;
    else if (key == '2')
        st.type = 1;
    else if (in.kind == 3) {
        // Stars store offsets from the centre, so those in flight shift with it at the next
        // render, without new births.
        st.centre_x = in.mouse_x;
        st.centre_y = in.mouse_y;
    }
}

void starfield_line_read(const char *line, starfield_state &st)
{
    source_line_read(line, &st, starfield_keys);
}

void starfield_proc(uint32_t code, module_msg *msg)
{
    auto *inst = static_cast<starfield_state *>(msg->instance);
    switch (code & 0xFF) {
    case module_msg_reset:
        starfield_defaults(starfield_working, source_now_ms());
        break;
    case module_msg_input:
        if (const input_block *in = source_event(msg); in && inst)
            starfield_input(*in, *inst);
        break;
    case module_msg_render:
        if (inst && msg->frame)
            starfield_render(*inst, msg->frame, msg->row, source_now_ms());
        break;
    case module_msg_read_line:
        if (inst)
            starfield_line_read(msg->line, *inst);
        break;
    default:
        break;
    }
    // Every message gets here, unknown codes included, as no case returns early.
    source_answer(msg, starfield_working);
}
