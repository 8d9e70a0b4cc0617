// The genetron source's procedure, its reset, drift, keys and picture list.
#include "sources/genetron/genetron.h"

#include "core/frames.h"
#include "gfx/picture.h"
#include "platform/platform.h"
#include "sources/kit/kit.h"
#include "sources/module_procs.h"

// Routes the module's messages to the functions that reset, move, edit, draw and save a genetron
// state. Reset fills the shared genetron_working, while time, input, render and the state lines
// act on the message's own instance and are skipped when it is null. The picture list is collected
// by one message and counted by the key handling, so keys see only what was collected before them.
genetron_state genetron_working = {};
source_picture_list genetron_pictures{.cap = 1024};

namespace {

// The list takes pictures of exactly the render size.
bool frame_sized(const picture &pic)
{
    // The cell code takes both pictures as frame-sized, so a picture of another size must not
    // enter the list.
    return pic.width == render_size.width && pic.height == render_size.height;
}

// One drift step of a position along an axis of n pixels: below 0 it comes in from the far
// side, beyond n - 1 from the near one.
float drift(float pos, uint8_t elapsed, int32_t speed, int32_t n)
{
    // The factor is 1/1024: 16 ms at speed 64 moves the position one pixel.
    pos += static_cast<float>(static_cast<int32_t>(elapsed) * speed) * 0.0009765625f;
    // The wrap adds or takes off n once: with n 640, -2 becomes 638 and 641 becomes 1.
    if (pos < 0)
        pos = static_cast<float>(n) + pos;
    else if (pos > static_cast<float>(n - 1))
        pos = pos - static_cast<float>(n);
    return pos;
}

} // namespace

void genetron_reset(genetron_state &st)
{
    // Clearing comes first, so what is not set below starts at 0: both picture choices, the offset
    // and its drift, the three angles, the type and a black fill colour.
    st = {};
    st.rot_time1 = st.rot_time2 = st.rot_time3 = 10000;
    st.rot_zrnd = 256;
    st.rot_zpos = 128;
    st.len_x = 12;
    st.len_y = 6;
    st.size_x = 32;
    st.size_y = 32;
    st.row_len = 32;
    st.row_wid = 32;
    // 512/512 steps each stamp by one whole stamp size, and cross3_y stays 0, so the chain runs
    // level.
    st.cross3_x = 512;
    st.pos_xspeed = 8;
    st.pos_yspeed = 8;
    st.scale = 256;
    st.alfa = 128;
    st.clear_bg = 1;
    st.keep_bg = 1;
    for (genetron_point &p : st.points) {
        p.x = static_cast<float>(source_rem(sys_rand(), render_size.width));
        p.y = static_cast<float>(source_rem(sys_rand(), render_size.height));
    }
}

void genetron_advance(genetron_state &st, uint8_t elapsed)
{
    st.pos_x = drift(st.pos_x, elapsed, st.cross_x, render_size.width);
    st.pos_y = drift(st.pos_y, elapsed, st.cross_y, render_size.height);
}

void genetron_input(const input_block &in, genetron_state &st)
{
    const int32_t count = source_picture_count(genetron_pictures);
    switch (source_plain_key(in)) {
    case '1':
    case '2':
    case '3':
        st.type = source_plain_key(in) - '1';
        break;
    default:
        // The count bounds nothing for the type keys above; it goes along only with the picture
        // keys.
        source_choice_pair_key(source_plain_key(in), st.pic1, st.pic2, count);
        break;
    }
}

void genetron_proc(uint32_t code, module_msg *msg)
{
    auto *inst = static_cast<genetron_state *>(msg->instance);
    switch (code & 0xFF) {
    case module_msg_reset:
        genetron_reset(genetron_working);
        break;
    case module_msg_time:
        if (inst)
            genetron_advance(*inst, msg->time);
        break;
    case module_msg_input:
        if (const input_block *in = source_event(msg); in && inst)
            genetron_input(*in, *inst);
        break;
    case module_msg_render:
        if (inst)
            genetron_render(*inst, source_frame(msg), msg->row);
        break;
    case module_msg_write_state:
        if (inst)
            genetron_state_write(msg, *inst);
        break;
    case module_msg_read_line:
        if (inst)
            genetron_state_parse(msg->line, *inst);
        break;
    case module_msg_shutdown:
        source_bg_frames_free();
        genetron_work_free();
        break;
    case module_msg_build_panels:
        genetron_panel_build(msg);
        break;
    case module_msg_all_loaded:
        source_picture_list_collect(genetron_pictures, "genetron", frame_sized);
        break;
    default:
        break;
    }
    // Reached after every code, also unknown ones and those skipped for a null instance.
    source_answer(msg, genetron_working);
}
