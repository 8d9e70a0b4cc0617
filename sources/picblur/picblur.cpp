// The picblur procedure, its reset, its time step and the exchange of two deck rows.
#include "sources/picblur/picblur.h"

#include "core/config.h"
#include "core/frames.h"
#include "platform/platform.h"
#include "sources/kit/kit.h"
#include "sources/module_procs.h"

#include <cstring>
#include <utility>

// Routes each engine message to the picblur routine that handles it, and holds the time step and
// row exchange. Reset prepares the shared working state, while time, input, render and state lines
// act on the instance the message carries and are skipped without one. The time step only advances
// positions and the animated scale; pixels are left to the render. Table and row buffer access
// here goes through picblur_table_lock, except in reset.
picblur_state picblur_working = {};
int32_t picblur_last_width[picblur_rows] = {};
int32_t picblur_last_height[picblur_rows] = {};
bool picblur_crossfade = true;

void picblur_reset(picblur_state &st, uint8_t row)
{
    // Zeroing sets index to 0, which is why entry 0's flags are copied next. It also clears
    // holds_ref without releasing a reference.
    st = {};
    const bool any = picblur_count.load() > 0;
    st.animated = any ? picblur_entries[0].animated : 0;
    st.bank = any ? picblur_entries[0].bank : 0;
    // Generations are handed out from 1 upwards, so 0 stands for no entry.
    st.entry_generation = any ? picblur_entries[0].generation : 0;
    st.changed = 1;
    st.pos_x = 0.5f;
    st.pos_y = 0.5f;
    st.rot_speed = 128;
    st.blur = 64;
    st.color_cut = 7;
    st.red_on = st.green_on = st.blue_on = 1;
    st.scale = 255;
    st.cached_scale = 255;
    st.cached_index = -1;
    st.cached_row = row;
    st.scale_anim_time = 1000;
    st.gif_speed = 128;
}

void picblur_time_step(picblur_state &st, uint8_t ms, int32_t now)
{
    if (ms > 0) {
        // At the default speed of 128 this is 0.0005 per millisecond, or 0.01 per 20 ms. Adding
        // one millisecond at a time makes the float rounding independent of how the time is split
        // between messages.
        const double step = st.rot_speed * 7.8125e-05 / 20;
        for (int i = 0; i < ms; ++i)
            st.rot_pos = static_cast<float>(st.rot_pos + step);
    }
    int32_t frames = 0;
    if (st.animated && st.index >= 0) {
        // The table lock comes before the entry's load_lock, the same order as in picblur_demand;
        // keep it to avoid a deadlock.
        std::shared_lock lock(picblur_table_lock);
        if (st.index < picblur_count.load()) {
            picblur_entry &e = picblur_entries[st.index];
            std::lock_guard guard(e.load_lock); // a render may be making the frames
            frames = e.frames ? e.frame_count : 0;
        }
    }
    if (frames > 0) {
        // At gif_speed 128 a frame lasts 64 ms. The position keeps growing and only the frame
        // number wraps: 10.5 with 4 frames shows frame 2.
        st.frame_pos = static_cast<float>(st.frame_pos + static_cast<float>(ms) * static_cast<float>(st.gif_speed) / 8192.0);
        st.frame = source_rem(source_trunc(st.frame_pos), frames);
        if (st.frame < 0)
            st.frame = 0; // a negative speed from a state line plays nothing backwards past 0
        // An animation with frames ready never reaches the scale animation below.
        return;
    }
    if (!st.scale_anim) {
        st.anim_running = 0;
        return;
    }
    if (!st.anim_running) {
        st.anim_running = 1;
        st.anim_start = now;
    }
    const int64_t period = st.scale_anim_time > 0 ? st.scale_anim_time : 1;
    const int64_t half = period / 2 > 0 ? period / 2 : 1;
    // A triangle wave: r climbs to half, then falls back. With a period of 1000, 700 ms gives 999
    // - 700 = 299.
    int64_t r = (static_cast<int64_t>(now) - st.anim_start) % period;
    if (r > half)
        r = period - 1 - r;
    // The scale runs from scale down to scale_anim_min + 1. For 255 and 55, r = 299 of 500 gives
    // 255 - 119 = 136, and r = 500 gives 56.
    st.anim_scale = static_cast<int32_t>(st.scale - (static_cast<int64_t>(st.scale) - st.scale_anim_min - 1) * r / half);
}

void picblur_swap_rows(uint32_t a, uint32_t b)
{
    if (a >= picblur_rows || b >= picblur_rows || a == b)
        return;
    // Exclusive, because renders read the row buffers under the shared lock.
    std::unique_lock lock(picblur_table_lock);
    if (channel_work_frames[a] && channel_work_frames[b])
        sys_swap_pointers(channel_work_frames[a], channel_work_frames[b]);
    // Buffer and recorded sizes move together, so each size still describes its row's picture.
    std::swap(picblur_row_buffers[a], picblur_row_buffers[b]);
    std::swap(picblur_last_width[a], picblur_last_width[b]);
    std::swap(picblur_last_height[a], picblur_last_height[b]);
}

namespace {

void clear_work_frame(uint32_t row)
{
    uint32_t *work = source_work_frame(row);
    if (work && render_size.width > 0 && render_size.height > 0)
        std::memset(work, 0, static_cast<size_t>(render_size.width) * static_cast<size_t>(render_size.height) * 4);
}

picblur_state *instance_of(module_msg *msg) { return static_cast<picblur_state *>(msg->instance); }

} // namespace

void picblur_proc(uint32_t code, module_msg *msg)
{
    picblur_state *inst = instance_of(msg);
    switch (code & 0xFF) {
    case module_msg_load:
        picblur_crossfade = config_has("mmx") != 0;
        picblur_table_load();
        break;
    case module_msg_reset:
        picblur_reset(picblur_working, msg->row);
        clear_work_frame(msg->row);
        break;
    case module_msg_time:
        if (inst)
            picblur_time_step(*inst, msg->time, source_now_ms());
        break;
    case module_msg_input:
        if (const input_block *in = source_event(msg); in && inst)
            picblur_input(*in, *inst, msg->row);
        break;
    case module_msg_render:
        if (inst)
            picblur_render(*inst, source_frame(msg), msg->row);
        break;
    case module_msg_write_state:
        if (inst)
            picblur_lines_write(msg, *inst);
        break;
    case module_msg_read_line:
        if (inst)
            picblur_line_read(msg->line, *inst, msg->row);
        break;
    case module_msg_close:
        if (inst)
            picblur_drop(*inst);
        break;
    // A copied state carries holds_ref without having been counted, so picblur_copied adds the
    // reference or clears the flag.
    case module_msg_copied:
    case module_msg_pasted:
        if (inst)
            picblur_copied(*inst);
        break;
    case module_msg_shutdown:
        picblur_frames_free();
        picblur_preview_free();
        break;
    case module_msg_swapped:
        if (inst)
            inst->changed = 1;
        picblur_swap_rows(msg->rows[0], msg->rows[1]);
        break;
    case module_msg_build_panels:
        picblur_panels_build(msg);
        break;
    case module_msg_picture_news:
        picblur_add_picture(msg->pic_kind, msg->pic);
        break;
    default:
        break;
    }
    source_answer(msg, picblur_working);
}
