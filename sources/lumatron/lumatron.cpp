// The lumatron source's procedure, defaults, drift, keys and picture list.
#include "sources/lumatron/lumatron.h"

#include "core/frames.h"
#include "gfx/picture.h"
#include "sources/kit/kit.h"
#include "sources/module_procs.h"

#include <algorithm>
#include <climits>

// The procedure splits its messages between two states: reset writes the working state, while
// drift, keys, render and state lines act on the deck's instance and are skipped when there is
// none. The picture list is filled once the modules have loaded, and the keys, lines and render
// all resolve their choices through it. Every message, handled or not, ends by answering with the
// working state.
lumatron_state lumatron_working = {};
source_picture_list lumatron_pictures{.cap = 1024};

namespace {

// Filters the list at collection time only; the render checks size again, along with type and
// pixels, because the render size may have changed since.
bool frame_sized(const picture &pic)
{
    return pic.width == render_size.width && pic.height == render_size.height;
}

// One wrap into 0 .. n - 1: a position further out stays out until later steps.
int32_t wrap_once(int64_t v, int32_t n)
{
    // With n = 800, 830 becomes 30 and -5 becomes 795, but 1700 becomes 900 and needs another step
    // to reach 100.
    if (v < 0)
        v += n;
    else if (v >= n)
        v -= n;
    // The clamp keeps the narrowing in range when a long step at a high speed gives a huge sum.
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

} // namespace

void lumatron_reset(lumatron_state &st)
{
    // Zeroing leaves both choices on list entry 0 and both bands at 0..0, so only pixels of
    // luminance 0 pass until the ranges are widened.
    st = {};
    st.keep_bg = 1;
    st.col_r = st.col_g = st.col_b = 255;
}

void lumatron_drift(lumatron_state &st, int32_t ms)
{
    const int32_t w = render_size.width, h = render_size.height;
    // Widening ms first makes the product 64-bit; two 32-bit factors could overflow.
    st.pos1_x = wrap_once(st.pos1_x + int64_t{ms} * st.speed1_x, w);
    st.pos1_y = wrap_once(st.pos1_y + int64_t{ms} * st.speed1_y, h);
    st.pos2_x = wrap_once(st.pos2_x + int64_t{ms} * st.speed2_x, w);
    st.pos2_y = wrap_once(st.pos2_y + int64_t{ms} * st.speed2_y, h);
}

void lumatron_proc(uint32_t code, module_msg *msg)
{
    auto *inst = static_cast<lumatron_state *>(msg->instance);
    switch (code & 0xFF) {
    case module_msg_reset:
        lumatron_reset(lumatron_working);
        break;
    case module_msg_time:
        if (inst)
            lumatron_drift(*inst, msg->time);
        break;
    case module_msg_input:
        if (const input_block *in = source_event(msg); in && inst)
            source_choice_pair_key(source_plain_key(*in), inst->pic1, inst->pic2,
                                   source_picture_count(lumatron_pictures));
        break;
    case module_msg_render:
        if (inst && msg->frame && *msg->frame)
            lumatron_render(*inst, *msg->frame, msg->row);
        break;
    case module_msg_write_state:
        if (inst)
            lumatron_state_write(msg, *inst);
        break;
    case module_msg_read_line:
        if (inst)
            lumatron_state_parse(msg->line, *inst);
        break;
    case module_msg_shutdown:
        lumatron_free();
        source_bg_frames_free();
        break;
    case module_msg_build_panels:
        lumatron_panel_build(msg);
        break;
    case module_msg_all_loaded:
        source_picture_list_collect(lumatron_pictures, "lumatron", frame_sized);
        break;
    default:
        break;
    }
    source_answer(msg, lumatron_working);
}
