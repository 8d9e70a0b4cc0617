// The picliner source's procedure, defaults, keys and photo list.
#include "sources/picliner/picliner.h"

#include "core/config.h"
#include "core/fields.h"
#include "core/frames.h"
#include "sources/kit/kit.h"
#include "sources/kit/list_file.h"
#include "sources/module_procs.h"

#include <cstring>

// Dispatches the module messages to the source's loading, key, render, state-line and panel code.
// Reset, the photo buttons and the closing answer use the one shared working state, while keys,
// rendering and state lines act on the instance that the message carries. The photo list is shared
// by all instances, so a step wraps at its current length.
picliner_state picliner_working = {};
source_picture_list picliner_photos{.cap = 1024};

namespace {

// One photo back or on, wrapping within the list; nothing on an empty list.
int32_t step(int32_t photo, bool on)
{
    const int32_t count = source_picture_count(picliner_photos);
    if (count == 0)
        return photo;
    // The sum is taken in 64 bits so that the largest int32_t cannot overflow; with 5 photos, 4
    // goes to 0.
    if (on)
        return static_cast<int32_t>((int64_t{photo} + 1) % count);
    // With 5 photos, 0 goes back to 4 and 3 to 2.
    return photo - 1 < 0 ? count - 1 : photo - 1;
}

} // namespace

void picliner_list_load()
{
    char list[600] = "picliner\\list.txt";
    if (config_has("picliner_list"))
        str_format(list, sizeof list, "picliner\\%s", config_get("picliner_list"));
    source_list_file_load({list, "picliner\\%s", "picliner", "picliner error load %s", "picliner error access %s", true},
                          picliner_photos);
}

void picliner_reset(picliner_state &st)
{
    // Clearing first zeroes every field not set below, so the choice returns to photo 0 and the
    // ver set stays off.
    st = {};
    st.v1 = 16;
    st.v2 = 1000;
    st.v3 = 1;
    st.v4 = 200;
    st.v8 = 1;
    st.v9_s = 1;
    st.v10 = 255;
    st.v11 = 1000;
    st.v12 = 128;
    st.keep_bg = 1;
    st.hor = 1;
}

void picliner_input(const input_block &in, picliner_state &st)
{
    switch (source_plain_key(in)) {
    case 'Q': st.photo = step(st.photo, false); break;
    case 'W': st.photo = step(st.photo, true); break;
    default: break;
    }
}

void picliner_photo_step(int32_t button)
{
    picliner_working.photo = step(picliner_working.photo, button != 0);
}

void picliner_proc(uint32_t code, module_msg *msg)
{
    auto *inst = static_cast<picliner_state *>(msg->instance);
    // Only the low byte picks the case; higher bits of the code are ignored.
    switch (code & 0xFF) {
    case module_msg_load:
        picliner_list_load();
        break;
    case module_msg_reset:
        picliner_reset(picliner_working);
        // A row without a work frame is skipped; the size_t cast keeps the byte count from being
        // multiplied in 32 bits.
        if (uint32_t *work = source_work_frame(msg->row))
            std::memset(work, 0, sizeof(uint32_t) * static_cast<size_t>(render_size.width) * render_size.height);
        break;
    case module_msg_input:
        if (const input_block *in = source_event(msg); in && inst)
            picliner_input(*in, *inst);
        break;
    case module_msg_render:
        if (inst && msg->frame && *msg->frame)
            picliner_render(*inst, *msg->frame, msg->row, source_now_ms());
        break;
    case module_msg_write_state:
        if (inst)
            picliner_state_write(msg, *inst);
        break;
    case module_msg_read_line:
        if (inst)
            picliner_state_parse(msg->line, *inst);
        break;
    case module_msg_shutdown:
        source_bg_frames_free();
        picliner_render_work_free();
        break;
    case module_msg_build_panels:
        picliner_panel_build(msg);
        break;
    case module_msg_all_loaded:
        source_picture_list_collect(picliner_photos, "picliner");
        break;
    case module_msg_picture_news:
        if (msg->pic_kind == 0 && msg->pic)
            source_picture_list_append(picliner_photos, msg->pic);
        break;
    default:
        break;
    }
    // Reached after every case, unknown codes included, because the cases break rather than
    // return.
    source_answer(msg, picliner_working);
}
