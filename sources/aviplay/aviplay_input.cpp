// Message 3: banks, clips and play modes from keys, the mouse wheel, MIDI controllers and
// the touch pad; the thumbnail remake and the clip-list append.
#include "sources/aviplay/aviplay.h"

#include "core/log.h"
#include "midi/midi.h"
#include "platform/platform.h"
#include "sources/kit/kit.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <optional>

namespace {

// The main keyboard's minus and equals keys, as letters or as virtual keys.
bool minus_key(uint8_t key)
{
    return key == '-' || key == 0xBD;
}

bool plus_key(uint8_t key)
{
    return key == '+' || key == 0xBB;
}

int digit(uint8_t key)
{
    // Callers test for d >= 0, so -1 stands for every key that is not a digit.
    return key >= '0' && key <= '9' ? key - '0' : -1;
}

// The keys of LCtrl with a clip open.
void lctrl_key(aviplay_state &inst, aviplay_clip &clip, uint8_t key)
{
    switch (key) {
    case 'A': inst.fade_on_switch = inst.fade_on_switch ? 0 : 1; break;
    case 'E': inst.keep_position = inst.keep_position ? 0 : 1; break;
    case 'R': {
        int64_t s = 0, e = 0;
        aviplay_loop_range(inst, s, e);
        // Both ends belong to the range: 10 to 19 gives a span of 10. A span of zero or less falls
        // back to s, which also keeps the modulo from dividing by zero.
        const int64_t span = e - s + 1;
        const int64_t pick = span > 0 ? s + sys_rand() % span : s;
        inst.frame = inst.anchor_frame = int32_t(std::clamp<int64_t>(pick, INT32_MIN, INT32_MAX));
        // Frame, anchor frame and anchor time change together, because aviplay_tick derives the
        // position from the anchor and would otherwise leave the picked frame at once.
        inst.anchor_time = source_now_ms();
        break;
    }
    // The rewind lasts while the key is down; key_released sets it back to 0.
    case 'W': inst.rewind_forward = 250; break;
    case 'Q': inst.rewind_backward = 500; break;
    case 'T': inst.rand_frame = 1; break;
    // Ping-pong, loop, deinterlace and field order sit in the shared clip table, so these toggles
    // reach every slot that plays the clip, unlike the switches kept in inst.
    case 'P': clip.pingpong = clip.pingpong ? 0 : 1; break;
    case 'L': clip.loop = clip.loop ? 0 : 1; break;
    case 'X': inst.mouse_pos = 1; break;
    case 'G':
        if (clip.group[0]) {
            // A nonzero countdown means the group is cycling, so the same key ends it. Starting
            // copies the group name into the slot, where aviplay_group_pick looks for it.
            if (inst.group_countdown != 0) {
                inst.group_countdown = 0;
            } else {
                inst.group_countdown = inst.group_period;
                std::memcpy(inst.group, clip.group, sizeof inst.group);
            }
        }
        break;
    case 'S': aviplay_list_append(clip); break;
    case 'D': {
        clip.deinterlace = clip.deinterlace ? 0 : 1;
        // aviplay_clip_buffers_build expects its caller to hold this lock. The flag is reversed
        // beforehand, since it decides whether a field buffer is built.
        std::lock_guard<std::mutex> hold(aviplay_clip_lock);
        aviplay_clip_buffers_build(inst.clip);
        break;
    }
    case 'F': clip.field_select = clip.field_select ? 0 : 1; break;
    case 'I': aviplay_in_point_set(inst, clip); break;
    case 'O': aviplay_out_point_set(inst, clip); break;
    case 'Y': inst.frame_start = 0; break;
    // The end frame is part of the range, so a range_count of 100 puts it at 99.
    case 'U': inst.frame_end = inst.range_count - 1; break;
    case 'V': aviplay_vector_record_switch(inst); break;
    default: break;
    }
}

// The modifiers choose the tens of the bank and the digit its units: none gives 0 to 9, LCtrl 10
// to 19, LAlt 20 to 29, LAlt with LCtrl 30 to 39, Shift 40 to 49, and all three 50 to 59. Banks
// from 60 up are reached by stepping with minus and plus.
void key_pressed(const input_block &in, aviplay_state &inst)
{
    const uint8_t key = in.input_key;
    const int d = digit(key);
    const bool lctrl = in.input_lctrl, lalt = in.input_lalt, shift = in.input_shift;

    if (!in.input_ctrl && !lalt && !shift) {
        if (d >= 0) {
            inst.bank = d;
            return;
        }
        // Every playable clip of the bank on that key opens in turn: the last one stays.
        for (int32_t i = 0; i < aviplay_clip_count; ++i) {
            const aviplay_clip &c = aviplay_clips[i];
            if (!c.unplayable && c.bank == inst.bank && uint8_t(c.key) == key) {
                // Ends group cycling, so the countdown does not replace the clip chosen by hand.
                inst.group_countdown = 0;
                aviplay_clip_open(inst, i);
            }
        }
    }

    if (key == ' ' && !in.input_ctrl) {
        if (in.input_alt) {
            aviplay_scrub_switch(inst);
        } else {
            inst.backward = inst.backward ? 0 : 1;
            // The position is computed from the anchor, so a change of direction needs a new one
            // at the current frame to avoid a jump.
            aviplay_reanchor(inst);
        }
    } else if (minus_key(key)) {
        // Stepping down from bank 0 gives 99, and stepping up from 99 gives 0.
        inst.bank = aviplay_bank_wrap(int64_t(inst.bank) - 1);
    } else if (plus_key(key)) {
        inst.bank = aviplay_bank_wrap(int64_t(inst.bank) + 1);
    }

    if (lctrl && !lalt && !shift) {
        if (d >= 0) {
            inst.bank = 10 + d;
            return;
        }
        // These letters act on the open clip, so a slot without one ignores them.
        if (aviplay_clip *clip = aviplay_slot_clip(inst))
            lctrl_key(inst, *clip, key);
    } else if (lalt && !lctrl && !shift) {
        if (key == 'G')
            inst.vector_paint = inst.vector_paint ? 0 : 1;
        if (d >= 0)
            inst.bank = 20 + d;
    } else if (lalt && lctrl && !shift) {
        if (d >= 0)
            inst.bank = 30 + d;
    } else if (shift && !lctrl && !lalt) {
        if (d >= 0)
            inst.bank = 40 + d;
    } else if (shift && lctrl && lalt) {
        if (d >= 0)
            inst.bank = 50 + d;
        if (key == 'T' && aviplay_slot_clip(inst))
            aviplay_thumb_remake(inst);
    }
}

void key_released(const input_block &in, aviplay_state &inst)
{
    if (!in.input_lctrl)
        return;
    switch (in.input_key) {
    case 'W': inst.rewind_forward = 0; break;
    case 'Q': inst.rewind_backward = 0; break;
    case 'T': inst.rand_frame = 0; break;
    case 'X': log_printf("aviplay: fix me"); break;
    default: break;
    }
}

void mouse(const input_block &in, aviplay_state &inst)
{
    // The switch comes first, so a wheel movement in the same event already follows the new mode.
    // The steps replace the earlier value: a wheel of 2 with LCtrl and Shift gives 2 * 4 * 25 =
    // 200.
    if (in.wheel_button)
        aviplay_scrub_switch(inst);
    if (inst.wheel_scrub)
        inst.wheel_steps = in.wheel * (in.input_lctrl ? 4 : 1) * (in.input_shift ? 25 : 1);
}

void controller(const input_block &in, aviplay_state &inst, uint32_t row)
{
    // A clip called up by its controller at the value 127: the first such clip only.
    if (midi_controls.last_value == 127)
        for (int32_t i = 0; i < aviplay_clip_count; ++i)
            if (aviplay_clips[i].midi_controller == midi_controls.last_controller) {
                inst.group_countdown = 0;
                aviplay_clip_open(inst, i);
                break;
            }

    // The sum is made in 64 bits and then held within -128 to 128, so a large knob step cannot
    // overflow.
    if (const int32_t step = source_knob_step(in, row, 0))
        inst.fps_scale = int32_t(std::clamp<int64_t>(int64_t(inst.fps_scale) + step, -128, 128));
    if (const int32_t step = source_knob_step(in, row, 2)) {
        // A step of 3 adds 300 ms, or 3000 ms with LCtrl; a result below zero becomes 100.
        int64_t period = int64_t(inst.group_period) + int64_t(step) * (in.input_lctrl ? 1000 : 100);
        if (period < 0)
            period = 100;
        inst.group_period = int32_t(std::min<int64_t>(period, INT32_MAX));
        // A shortened period also cuts the countdown already running, so it takes effect at once
        // instead of after the old wait.
        inst.group_countdown = std::min(inst.group_countdown, inst.group_period);
    }

    // The knobs above work for their row regardless of this test; the touch pad drives only the
    // row whose page is selected.
    if (!midi_touchpad_page_selected(int32_t(row)))
        return;
    if (midi_control_changed("midi_touchpad_x")) {
        const int32_t v = midi_control_value("midi_touchpad_x");
        // Each half clears the other direction's rewind. The speed grows away from the middle: 59
        // gives 3 and 0 gives 180 backward, 68 gives 3 and 127 gives 180 forward, while 60 to 67
        // stops both.
        if (v < 64) {
            inst.rewind_forward = 0;
            inst.rewind_backward = v <= 59 ? 180 - 3 * v : 0;
        } else {
            inst.rewind_backward = 0;
            inst.rewind_forward = v >= 68 ? 3 * v - 201 : 0;
        }
    }
    if (midi_control_changed("midi_touchpad_y")) {
        const int32_t v = midi_control_value("midi_touchpad_y");
        inst.frame_offset = v <= 48 ? v - 47 : v <= 79 ? 0 : v - 79;
    }
}

} // namespace

void aviplay_scrub_switch(aviplay_state &inst)
{
    // Leaving scrub mode anchors playback at the scrubbed frame; with the old anchor the position
    // would jump to where the elapsed time puts it.
    if (inst.wheel_scrub) {
        inst.wheel_scrub = 0;
        aviplay_reanchor(inst);
    } else {
        inst.wheel_scrub = 1;
        inst.scrub_base = inst.frame;
    }
}

void aviplay_thumb_remake(const aviplay_state &inst)
{
    aviplay_clip *clip = aviplay_slot_clip(inst);
    if (!clip)
        return;
    log_printf("recreated thumb");
    // The frame the slot shows: its position within the range (fields halved) as a stream
    // index; the middle frame for a slot without a position.
    std::optional<int64_t> index;
    // For a deinterlaced clip, position 41 is a field of frame 20; range_first is then added to
    // reach the index in the file.
    if (inst.frame != -1)
        index = (clip->deinterlace ? inst.frame >> 1 : inst.frame) + int64_t(inst.range_first);
    aviplay_thumb_from_frame(*clip, index);
}

bool aviplay_list_append(const aviplay_clip &clip)
{
    const int handle = sys_file_open_update("avi_list.txt");
    if (handle < 0)
        return false;
    // The eight extra bytes cover the four-character prefix, the newline and the terminator, so a
    // full-length path is not cut.
    char line[sizeof clip.path + 8];
    const int length = std::snprintf(line, sizeof line, "_ _ %s\n", clip.path);
    // Seeking to the end keeps the lines already in the file. A failed seek skips the write, a
    // short write counts as failure, and the handle is closed in either case.
    const bool written = sys_file_seek(handle, 0, sys_seek_end) >= 0 && length > 0 &&
                         sys_file_write(handle, line, length) == length;
    sys_file_close(handle);
    return written;
}

// aviplay_proc also calls this for a slot without a clip, so the handlers check for one themselves
// where they need it.
void aviplay_input(const input_block &in, aviplay_state &inst, uint32_t row)
{
    switch (in.kind) {
    case 2: key_pressed(in, inst); break;
    case 1: key_released(in, inst); break;
    case 3: mouse(in, inst); break;
    case 4: controller(in, inst, row); break;
    default: break;
    }
}
