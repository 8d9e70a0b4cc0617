// The vectvid source's procedure, its loading, its time step, keys, state line and panel.
#include "sources/vectvid/vectvid.h"

#include "core/fields.h"
#include "core/files.h"
#include "core/log.h"
#include "r3d/geometry.h"
#include "r3d/model3d_read.h"
#include "sources/kit/kit.h"
#include "sources/module_procs.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

vectvid_state vectvid_working = {};
// Shared by the whole module: loading fills it, the time step reads the frame counts, and the
// render reads the videos but moves only its own channel's lotus copy.
vectvid_world vectvid_data = {};

namespace {

// The order here is the meaning of vectvid_state::video: index 0 is key 1, index 1 is key 2.
const char *const video_files[2] = {"demos\\400pins\\aviplay.vec", "demos\\400pins\\aviplay3.vec"};

// Reads seven bytes without a bounds check, so the caller must first make sure that a whole record
// is left.
bool is_end_record(const uint8_t *r)
{
    for (int i = 0; i < vectvid_record_size; ++i)
        if (r[i] != 0xFF)
            return false;
    return true;
}

// Folds any value but 1 to video 0, which keeps the array index in range even for a state that
// holds something else.
int32_t video_of(const vectvid_state &st)
{
    return st.video == 1 ? 1 : 0;
}

custom_item help_box = source_help_box;

const panel_item_row vectvid_items[] = {
    {item_custom, 0, 0, &help_box},
    {item_table_end, 0, 0, nullptr},
};

panel vectvid_panel;

} // namespace

// The entries point into v.bytes and hold only as long as that block does. Three records of which
// the third is the end record give one frame with count 2. Records after the last end record fill
// an entry that frame_count never reaches, so they are not played.
void vectvid_index(vectvid_video &v)
{
    v.frame_count = 0;
    std::memset(v.index, 0, sizeof(v.index));
    bool open = false;
    int32_t count = 0;
    // The 64-bit offset cannot overflow when the step of 7 passes the end of a file near the
    // int32_t limit. Null bytes end the loop at once and leave 0 frames.
    for (int64_t at = 0; v.bytes && at < v.size; at += vectvid_record_size) {
        const uint8_t *r = v.bytes + at;
        if (!open) {
            // Tested only when a new frame would open, so the 512th frame can still be completed
            // and a video of exactly 512 frames logs nothing.
            if (v.frame_count == vectvid_index_room) {
                log_printf("vectvid: more than %d frames, the rest is not played", vectvid_index_room);
                break;
            }
            v.index[v.frame_count].records = r;
            open = true;
            count = 0;
        }
        // A record cut short by the file's end counts as a record; the render never reads it
        // unless a whole end record follows, which it cannot.
        if (at + vectvid_record_size <= v.size && is_end_record(r)) {
            // An end record straight after another one closes a frame with count 0, which plays as
            // a frame without triangles.
            v.index[v.frame_count].count = count;
            ++v.frame_count;
            open = false;
        } else {
            ++count;
        }
    }
    if (v.frame_count == 0)
        log_printf("vectvid 0 frames - will crash on play");
}

void vectvid_release()
{
    vectvid_world &w = vectvid_data;
    for (obj3d_copy &c : w.copies)
        c = obj3d_copy{};
    model3d_release(&w.lotus);
    w.lotus = {};
    // A zero face count makes vectvid_object answer null, so nobody is handed a cleared copy.
    w.faces = 0;
    for (vectvid_video &v : w.videos) {
        std::free(v.bytes);
        // Clears the index together with the block, since its entries would otherwise point into
        // freed memory.
        v = {};
    }
}

void vectvid_load()
{
    vectvid_release();
    vectvid_world &w = vectvid_data;
    for (int i = 0; i < 2; ++i) {
        uint8_t *bytes = nullptr;
        const int32_t size = file_load(video_files[i], &bytes, 0);
        if (size < 0) {
            // A failed file leaves its video zeroed and the loop goes on, so the other video still
            // plays.
            log_printf("error loading vector video");
            std::free(bytes);
            continue;
        }
        w.videos[i].bytes = bytes;
        w.videos[i].size = size;
    }
    // A video that failed to load is indexed too: its null bytes give it 0 frames, the count that
    // the time step and the render test.
    for (vectvid_video &v : w.videos)
        vectvid_index(v);
    model3d_load("demos\\400pins\\lotus.3d", &w.lotus);
    // A model without an object or a face is skipped: the triangles keep their own corners.
    const obj3d *o = w.lotus.object_count > 0 && w.lotus.objects ? &w.lotus.objects[0] : nullptr;
    w.faces = o && o->faces && o->face_count > 0 ? o->face_count : 0;
    // One failed copy sets faces to 0, which ends the loop and skips the lotus on every channel,
    // not just on the one that failed.
    for (int c = 0; c < r3d_channel_count && w.faces > 0; ++c)
        if (!obj3d_copy_make(w.copies[c], *o))
            w.faces = 0;
    matrix_identity(w.camera);
    matrix_translate(w.camera, 0, 0, -70);
}

obj3d *vectvid_object(int c)
{
    if (!r3d_channel_valid(c) || vectvid_data.faces <= 0)
        return nullptr;
    obj3d_copy &copy = vectvid_data.copies[c];
    return copy.obj.faces ? &copy.obj : nullptr;
}

// Expects the index to be built. With 100 frames in video 0, position 99.5 and t = 20 the step
// adds 20 * 0.05 = 1, and 100.5 wraps to 0.5, which shows frame 0.
void vectvid_time_step(vectvid_state &st, uint8_t t)
{
    const int32_t count = vectvid_data.videos[video_of(st)].frame_count;
    if (count <= 0) {
        // Nothing to play: the position has nothing to wrap at and stays at the start.
        st.position = 0;
        st.frame = 0;
        return;
    }
    // A position from a pasted state may be negative or not a number: it starts again.
    if (!(st.position >= 0) || !std::isfinite(st.position))
        st.position = 0;
    // Frames per millisecond: 0.05 is 50 frames a second, 0.035 is 35.
    const double rate = video_of(st) == 0 ? 0.05 : 0.035;
    st.position = static_cast<float>(static_cast<double>(st.position) + t * rate);
    // The remainder is what the loop of subtractions leaves, without a loop that a huge
    // position would never end.
    if (st.position >= static_cast<float>(count))
        st.position = std::fmod(st.position, static_cast<float>(count));
    // The position is now at least 0 and below count, so truncating it gives a valid index.
    st.frame = static_cast<int32_t>(st.position);
}

// Choosing the video that already plays restarts it as well. The render measures the lotus's turn
// and distance from start_ms too, so they start over with the morph.
void vectvid_choose(vectvid_state &st, int32_t video, int32_t now)
{
    st.video = video;
    st.frame = 0;
    st.position = 0;
    st.start_ms = now;
}

void vectvid_line_read(const char *line, vectvid_state &st, int32_t now)
{
    const source_line l = source_line_split(line);
    // The value is clamped, so "vid" with 7 chooses video 1.
    if (std::strcmp(l.key, "vid") == 0)
        vectvid_choose(st, str_to_int_clamped(l.value, 0, 1), now);
}

void vectvid_build_panel(module_msg *msg)
{
    source_panel_single(msg, vectvid_panel, "VETVID", vectvid_items);
}

void vectvid_proc(uint32_t code, module_msg *msg)
{
    // The instance can be null, so each message that uses it tests it first.
    auto *inst = static_cast<vectvid_state *>(msg->instance);
    switch (code & 0xFF) {
    case module_msg_load:
        vectvid_load();
        break;
    case module_msg_reset:
        vectvid_working = {};
        // Set after the clearing: a start of 0 would count the engine's whole running time as
        // elapsed and begin in the middle of the morph.
        vectvid_working.start_ms = source_now_ms();
        break;
    case module_msg_time:
        if (inst)
            vectvid_time_step(*inst, msg->time);
        break;
    case module_msg_input:
        if (const input_block *in = source_event(msg); in && inst) {
            const uint8_t key = source_plain_key(*in);
            if (key == '1' || key == '2')
                vectvid_choose(*inst, key - '1', source_now_ms());
        }
        break;
    case module_msg_render:
        if (inst)
            vectvid_render(*inst, source_frame(msg), msg->row);
        break;
    case module_msg_read_line:
        if (inst)
            vectvid_line_read(msg->line, *inst, source_now_ms());
        break;
    case module_msg_shutdown:
        vectvid_release();
        break;
    case module_msg_build_panels:
        vectvid_build_panel(msg);
        break;
    default:
        break;
    }
    // Reached after every message, unknown ones included, because all cases break rather than
    // return.
    source_answer(msg, vectvid_working);
}
