// The alfapic source's procedure, defaults, keys and picture list.
#include "sources/alfapic/alfapic.h"

#include "sources/kit/kit.h"
#include "sources/kit/list_file.h"
#include "sources/module_procs.h"

// Answers the messages sent to the alfapic source and keeps its working state and picture list.
// alfapic_proc dispatches on the low byte of the code: reset acts on the working state, while
// keys, rendering and state lines act on the message's instance. Every state's pic1 and pic2 are
// positions in the one shared list, so reordering it would change what they show.
alfapic_state alfapic_working = {};
source_picture_list alfapic_pictures{.cap = 1024};

namespace {

// One step back, wrapping within the list; nothing on an empty list.
int32_t step_back(int32_t v, int32_t count)
{
    if (count <= 0)
        return v;
    return v - 1 < 0 ? count - 1 : v - 1;
}

// One step on, wrapping within the list; nothing on an empty list.
int32_t step_on(int32_t v, int32_t count)
{
    if (count <= 0)
        return v;
    // Widening keeps INT32_MAX + 1 from overflowing. A negative remainder is lifted back into the
    // list: v = -5 with count 3 gives -1, then 2.
    const int64_t next = (static_cast<int64_t>(v) + 1) % count;
    return static_cast<int32_t>(next < 0 ? next + count : next);
}

} // namespace

void alfapic_list_load()
{
    source_list_file_load({"alfapic\\list.txt", "alfapic\\%s", "alfapic", "error loading alfapic picture %s", nullptr, false},
                          alfapic_pictures);
}

void alfapic_reset(alfapic_state &st)
{
    st = {};
    st.on1 = st.on2 = 1;
    st.int1_lin = st.int2_lin = 1;
    st.alfa1 = st.alfa2 = 255;
    // The render multiplies by 10 / 1024, so 102 is a scale of about 0.996.
    st.roto1_scale = st.roto2_scale = 102;
}

void alfapic_input(const input_block &in, alfapic_state &st)
{
    const int32_t count = source_picture_count(alfapic_pictures);
    switch (source_plain_key(in)) {
    case 'Q':
        st.pic1 = step_back(st.pic1, count);
        break;
    case 'W':
        st.pic1 = step_on(st.pic1, count);
        break;
    case 'A':
        st.pic2 = step_back(st.pic2, count);
        break;
    case 'S':
        st.pic2 = step_on(st.pic2, count);
        break;
    case 'Z':
        // The blend uses the same wrap over ten operations, so Z at 0 goes to 9.
        st.blend = step_back(st.blend, 10);
        break;
    case 'X':
        st.blend = step_on(st.blend, 10);
        break;
    default:
        break;
    }
}

void alfapic_proc(uint32_t code, module_msg *msg)
{
    // May be null, so each case that needs an instance tests it first; load, reset and the panels
    // run without one.
    auto *inst = static_cast<alfapic_state *>(msg->instance);
    switch (code & 0xFF) {
    case module_msg_load:
        alfapic_list_load();
        break;
    case module_msg_reset:
        alfapic_reset(alfapic_working);
        break;
    case module_msg_input:
        if (const input_block *in = source_event(msg); in && inst)
            alfapic_input(*in, *inst);
        break;
    case module_msg_render:
        // Both the holder and its frame are tested, because the render draws through *frame and
        // may exchange that pointer.
        if (inst && msg->frame && *msg->frame)
            alfapic_render(*inst, msg->frame, msg->row, source_now_ms());
        break;
    case module_msg_write_state:
        if (inst)
            alfapic_state_write(msg, *inst);
        break;
    case module_msg_read_line:
        if (inst)
            alfapic_state_parse(msg->line, *inst);
        break;
    case module_msg_build_panels:
        alfapic_panel_build(msg);
        break;
    case module_msg_all_loaded:
        source_picture_list_collect(alfapic_pictures, "alfapic");
        break;
    case module_msg_picture_news:
        if (msg->pic_kind == 0 && msg->pic)
            source_picture_list_append(alfapic_pictures, msg->pic);
        break;
    default:
        break;
    }
    // Reached after every message, unknown codes included, so no case may return early.
    source_answer(msg, alfapic_working);
}
