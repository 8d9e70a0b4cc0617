// The rotozoom source's procedure, defaults, keys and picture list.
#include "sources/rotozoom/rotozoom.h"

#include "sources/kit/kit.h"
#include "sources/kit/list_file.h"
#include "sources/module_procs.h"

// Keeps the working state and the picture list that the whole source shares, and routes each
// engine message to its handler. Reset and the panels act on the working state; keys, render and
// state lines act on the instance the message carries and are skipped when it is null. The list
// fills in stages: files at load, other owners' pictures once all is loaded, then later
// announcements one by one. p1 and p2 are indexes into it.
rotozoom_state rotozoom_working = {};
source_picture_list rotozoom_pictures{.cap = 1024};

void rotozoom_list_load()
{
    source_list_file_load({"rotozoom\\list.txt", "rotozoom\\%s", "rotozoom", "error loading rotozoom picture %s",
                           nullptr, false},
                          rotozoom_pictures);
}

void rotozoom_reset(rotozoom_state &st)
{
    // Zeroed periods turn every rotation and oscillation off, so the level stays at alfa, and a
    // start zoom of 128 / 128 = 1.0 shows one picture pixel per frame pixel.
    st = {};
    st.alfa = 128;
    st.zms1 = st.zms2 = 128;
}

void rotozoom_input(const input_block &in, rotozoom_state &st)
{
    // The count is the range p1 and p2 step in, so an empty list returns before any key, the blend
    // keys included.
    const int32_t count = source_picture_count(rotozoom_pictures);
    if (count == 0)
        return;
    switch (source_plain_key(in)) {
    case 'Q': st.p1 = source_choice_prev(st.p1, count); break;
    case 'W': st.p1 = source_choice_next(st.p1, count); break;
    case 'A': st.p2 = source_choice_prev(st.p2, count); break;
    case 'S': st.p2 = source_choice_next(st.p2, count); break;
    case 'Z': st.blend = source_choice_prev(st.blend, 10); break;
    case 'X': st.blend = source_choice_next(st.blend, 10); break;
    default: break;
    }
}

void rotozoom_proc(uint32_t code, module_msg *msg)
{
    auto *inst = static_cast<rotozoom_state *>(msg->instance);
    switch (code & 0xFF) {
    case module_msg_load:
        rotozoom_list_load();
        break;
    case module_msg_reset:
        rotozoom_reset(rotozoom_working);
        break;
    case module_msg_input:
        if (const input_block *in = source_event(msg); in && inst)
            rotozoom_input(*in, *inst);
        break;
    case module_msg_render:
        // The slot's address is passed, not the frame itself, because the render may exchange the
        // pointer in it.
        if (inst && msg->frame && *msg->frame)
            rotozoom_render(*inst, msg->frame, msg->row, source_now_ms());
        break;
    case module_msg_write_state:
        if (inst)
            rotozoom_state_write(msg, *inst);
        break;
    case module_msg_read_line:
        if (inst)
            rotozoom_state_parse(msg->line, *inst);
        break;
    case module_msg_build_panels:
        rotozoom_panel_build(msg);
        break;
    case module_msg_all_loaded:
        source_picture_list_collect(rotozoom_pictures, "rotozoom");
        break;
    case module_msg_picture_news:
        if (msg->pic_kind == 0 && msg->pic)
            source_picture_list_append(rotozoom_pictures, msg->pic);
        break;
    default:
        break;
    }
    source_answer(msg, rotozoom_working);
}
