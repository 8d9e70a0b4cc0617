// The aviplay slot's state lines (messages 5 and 6).
#include "sources/aviplay/aviplay.h"

#include "core/fields.h"
#include "platform/platform.h"
#include "sources/kit/kit.h"

#include <cstring>

// Writes a slot's state as text lines and applies such lines to a slot again, one line per call.
// The file line comes first because reading it opens the clip, and opening resets the range,
// direction, rewind and anchor fields; the lines after it then set these again. Loop and ping-pong
// belong to the shared clip table and not to the slot, so a loop line read for one slot changes
// the clip for each slot that plays it. Clips are found by path or by name, and the lowest index
// wins when several match.
int32_t aviplay_clip_find(const char *text, int32_t skip)
{
    for (int32_t i = 0; i < aviplay_clip_count; ++i)
        if (i != skip && (std::strcmp(aviplay_clips[i].path, text) == 0 || std::strcmp(aviplay_clips[i].name, text) == 0))
            return i;
    return -1;
}

void aviplay_lines_write(const module_msg *msg, const aviplay_state &inst)
{
    if (const aviplay_clip *clip = aviplay_slot_clip(inst)) {
        source_line_write(msg, "file,%s", clip->path);
        source_line_write(msg, "frame,%d", inst.frame);
        if (inst.frame_start != clip->start_frame)
            source_line_write(msg, "frame_start,%d", inst.frame_start);
        if (inst.frame_end != clip->end_frame)
            source_line_write(msg, "frame_end,%d", inst.frame_end);
        source_line_write(msg, inst.backward == 1 ? "dir_backward" : "dir_forward");
        source_line_write(msg, clip->loop ? "loop" : "noloop");
        if (clip->pingpong)
            source_line_write(msg, "pingpong");
        if (clip->deinterlace)
            source_line_write(msg, "deinterlace");
    } else {
        source_line_write(msg, "nofile");
    }
    // From here on the settings belong to the slot and are written with or without a clip. Zero
    // rewinds and unset flags are left out.
    if (inst.rewind_forward != 0)
        source_line_write(msg, "rewind_forward,%d", inst.rewind_forward);
    if (inst.rewind_backward != 0)
        source_line_write(msg, "rewind_backward,%d", inst.rewind_backward);
    if (inst.rand_frame)
        source_line_write(msg, "rand_frame");
    if (inst.mouse_pos)
        source_line_write(msg, "mouse_pos");
    source_line_write(msg, "fps_scale,%d", inst.fps_scale);
    source_line_write(msg, "bank,%d", inst.bank);
}

// The slot's clip is looked up before the key is tested, and the keys that change the clip itself
// do nothing when there is none. A key that matches no branch is ignored.
void aviplay_line_read(const char *line, aviplay_state &inst)
{
    const source_line l = source_line_split(line);
    const char *key = l.key;
    const char *value = l.value;
    aviplay_clip *clip = aviplay_slot_clip(inst);

    if (std::strcmp(key, "nofile") == 0) {
        inst.clip = -1;
    } else if (std::strcmp(key, "file") == 0) {
        const int32_t n = aviplay_clip_find(value);
        if (n < 0)
            return;
        char third[64];
        field_third(line, third);
        // Taken before the open, which may close or replace the reader. A third field of "prev"
        // then moves the slot from its default start to this index.
        const int32_t before = inst.reader.last_index;
        aviplay_clip_open(inst, n);
        if (std::strcmp(third, "prev") == 0) {
            inst.anchor_frame = before;
            inst.frame = before;
        }
    } else if (std::strcmp(key, "frame") == 0) {
        // Sets the anchor, a frame paired with the time it was set, and leaves inst.frame as it
        // is.
        inst.anchor_frame = str_to_int(value);
        inst.anchor_time = source_now_ms();
    } else if (std::strcmp(key, "frame_start") == 0) {
        inst.frame_start = str_to_int(value);
    } else if (std::strcmp(key, "frame_end") == 0) {
        inst.frame_end = str_to_int(value);
    } else if (std::strcmp(key, "frame_rate") == 0) {
        if (clip)
            inst.reader.fps = str_to_int(value);
    } else if (std::strcmp(key, "dir_forward") == 0) {
        inst.backward = 0;
    } else if (std::strcmp(key, "dir_backward") == 0) {
        inst.backward = 1;
    } else if (std::strcmp(key, "loop") == 0) {
        if (clip)
            clip->loop = 1;
    } else if (std::strcmp(key, "noloop") == 0) {
        if (clip)
            clip->loop = 0;
    } else if (std::strcmp(key, "pingpong") == 0) {
        if (clip)
            clip->pingpong = 1;
    } else if (std::strcmp(key, "rewind_forward") == 0) {
        inst.rewind_forward = str_to_int(value);
    } else if (std::strcmp(key, "rewind_backward") == 0) {
        inst.rewind_backward = str_to_int(value);
    } else if (std::strcmp(key, "rand_frame") == 0) {
        inst.rand_frame = 1;
    } else if (std::strcmp(key, "rand_seek") == 0) {
        if (!clip)
            return;
        // Both ends can be picked. With deinterlace the limits count double, so 10..19 becomes
        // 20..38 with a span of 19; 64-bit values keep the doubling from overflowing.
        int64_t s = inst.frame_start;
        int64_t e = inst.frame_end;
        if (clip->deinterlace) {
            s *= 2;
            e *= 2;
        }
        // An empty or crossed range (from state lines) stays at its start.
        const int64_t span = e - s + 1;
        const int64_t pick = span > 0 ? s + sys_rand() % span : s;
        inst.frame = inst.anchor_frame = int32_t(pick);
        inst.anchor_time = source_now_ms();
    } else if (std::strcmp(key, "mouse_pos") == 0) {
        inst.mouse_pos = 1;
    } else if (std::strcmp(key, "fps_scale") == 0) {
        inst.fps_scale = str_to_int_clamped(value, -128, 128);
    } else if (std::strcmp(key, "bank") == 0) {
        inst.bank = str_to_int_clamped(value, 0, 99); // the hundred banks of the keys and the panel
    } else if (std::strcmp(key, "load") == 0) {
        if (aviplay_clip_count < aviplay_max_clips)
            aviplay_list_line_parse(value, nullptr);
    }
}
