// Message 2: the slot's position from its anchor, the clip's rate and the speed, and what
// happens past the ends of the loop range; the group pick.
#include "sources/aviplay/aviplay.h"

#include "core/log.h"
#include "platform/platform.h"
#include "sources/kit/kit.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace {

// Saturates instead of wrapping, so sums made in 64 bits stay at the int32_t limits.
int32_t clamp32(int64_t v)
{
    return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// Past the end of the loop range.
void past_end(aviplay_state &inst, int64_t s, int64_t e, int32_t now)
{
    const aviplay_clip &clip = aviplay_clips[inst.clip];
    if (clip.next[0]) {
        const int32_t n = aviplay_clip_find(clip.next, inst.clip);
        if (n >= 0)
            aviplay_clip_open(inst, n);
        else
            log_printf("AVIPLAY: next file %s not found", clip.next);
    } else if (!clip.loop) {
        aviplay_stop(inst);
    } else if (clip.pingpong) {
        // The turn takes a new anchor at e; with the old one, the reversed sense would count the
        // whole elapsed run backward.
        inst.anchor_time = now;
        inst.backward = 1;
        inst.anchor_frame = inst.frame = clamp32(e);
    } else {
        inst.anchor_time = now;
        // The overshoot carries into the new pass: for a range of 10 to 19, frame 22 becomes 10 +
        // 3 - 1 = 12.
        const int64_t length = e - s + 1;
        // A crossed range (only state lines make one) stands at its start.
        inst.frame = clamp32(length > 0 ? s + (int64_t(inst.frame) - e) % length - 1 : s);
        inst.anchor_frame = clamp32(s);
        // Fast forward can pass the end while the clip plays backward; the direction is then kept.
        if (inst.rewind_forward == 0)
            inst.backward = 0;
        if (inst.fade_on_switch)
            inst.fade_start = now;
        inst.fade_marker = -1;
    }
}

// Past the start of the loop range, playing backward.
void past_start(aviplay_state &inst, int64_t s, int64_t e, int32_t now)
{
    const aviplay_clip &clip = aviplay_clips[inst.clip];
    if (clip.prev[0]) {
        const int32_t n = aviplay_clip_find(clip.prev, inst.clip);
        if (n < 0) {
            log_printf("AVIPLAY: prev file %s not found for %s", clip.prev, clip.path);
            return;
        }
        aviplay_clip_open(inst, n);
        // Opening can leave the slot without a clip, and then there is no range to read.
        if (inst.clip < 0)
            return;
        // The new clip plays backward from its end.
        int64_t new_s = 0, new_e = 0;
        aviplay_loop_range(inst, new_s, new_e);
        inst.anchor_time = now;
        inst.backward = 1;
        inst.anchor_frame = inst.frame = clamp32(new_e);
    } else if (!clip.loop) {
        aviplay_stop(inst);
    } else if (clip.pingpong) {
        inst.anchor_time = now;
        inst.backward = 0;
        // A backward run comes down through s, so the forward run starts one further on.
        inst.anchor_frame = inst.frame = clamp32(s + 1);
    } else {
        inst.anchor_time = now;
        const int64_t length = e - s + 1;
        // Mirrors the wrap at the end: for 10 to 19, frame 7 becomes 19 - 3 + 1 = 17.
        inst.frame = inst.anchor_frame = clamp32(length > 0 ? e - (s - int64_t(inst.frame)) % length + 1 : s);
        if (inst.rewind_backward == 0)
            inst.backward = 1;
        if (inst.fade_on_switch)
            inst.fade_start = now;
        inst.fade_marker = -1;
    }
}

} // namespace

// The slot keeps its range in shown frames, while a deinterlaced clip's position counts two per
// frame: 3 to 10 becomes 6 to 20. The 64-bit results leave room for the doubling.
void aviplay_loop_range(const aviplay_state &inst, int64_t &s, int64_t &e)
{
    s = inst.frame_start;
    e = inst.frame_end;
    if (const aviplay_clip *clip = aviplay_slot_clip(inst); clip && clip->deinterlace) {
        s *= 2;
        e *= 2;
    }
}

// aviplay_tick recomputes the frame from the anchor, so a frame or direction set by hand needs
// this call, or the next step counts from the old anchor.
void aviplay_reanchor(aviplay_state &inst)
{
    inst.anchor_time = source_now_ms();
    inst.anchor_frame = inst.frame;
}

int32_t aviplay_shown_frame(const aviplay_state &inst, const aviplay_clip &clip)
{
    return clip.deinterlace ? inst.frame >> 1 : inst.frame;
}

// The slot may hold a clip again on return: a running group countdown picks the next one at once.
void aviplay_stop(aviplay_state &inst)
{
    aviplay_clip_release(inst); // a recording slot's file is closed with it
    inst.wheel_scrub = 0;
    inst.rewind_backward = 0;
    inst.rewind_forward = 0;
    if (inst.group_countdown != 0)
        aviplay_group_pick(inst);
}

// The point moves only if it stays at least two frames before the end: with an end of 10, frame 8
// is taken and 9 is ignored.
void aviplay_in_point_set(aviplay_state &inst, const aviplay_clip &clip)
{
    const int32_t f = aviplay_shown_frame(inst, clip);
    if (int64_t(inst.frame_end) - f > 1)
        inst.frame_start = f;
}

void aviplay_out_point_set(aviplay_state &inst, const aviplay_clip &clip)
{
    const int32_t f = aviplay_shown_frame(inst, clip);
    if (int64_t(f) - inst.frame_start > 1)
        inst.frame_end = f;
}

// Counts the group's clips, then walks to the k-th match. A group without clips switches the
// countdown off.
void aviplay_group_pick(aviplay_state &inst)
{
    int32_t count = 0;
    for (int32_t i = 0; i < aviplay_clip_count; ++i)
        if (std::strncmp(aviplay_clips[i].group, inst.group, sizeof inst.group) == 0)
            ++count;
    if (count == 0) {
        inst.group_countdown = 0;
        return;
    }
    int32_t k = sys_rand() % count;
    for (int32_t i = 0; i < aviplay_clip_count; ++i)
        if (std::strncmp(aviplay_clips[i].group, inst.group, sizeof inst.group) == 0 && k-- == 0) {
            aviplay_clip_open(inst, i);
            break;
        }
    inst.group_countdown = inst.group_period;
}

// Needs a valid clip index when no group countdown runs, as the index is checked only in that
// branch.
void aviplay_tick(const module_msg *msg, aviplay_state &inst)
{
    const int32_t now = source_now_ms();
    if (inst.group_countdown != 0) {
        inst.group_countdown = clamp32(int64_t(inst.group_countdown) - msg->time);
        if (inst.group_countdown <= 0)
            aviplay_group_pick(inst);
        if (inst.clip < 0 || inst.clip >= aviplay_clip_count)
            return;
    }
    const aviplay_clip &clip = aviplay_clips[inst.clip];

    // Rewinds move the anchor back, so the position runs ahead.
    const int64_t sense = inst.backward ? -1 : 1;
    // The sense here cancels the one in the position formula, so forward stays forward in either
    // play direction. The shift adds up: 250 gains 250 ms of play on each step.
    if (inst.rewind_forward != 0)
        inst.anchor_time = clamp32(inst.anchor_time - sense * inst.rewind_forward);
    if (inst.rewind_backward != 0)
        inst.anchor_time = clamp32(inst.anchor_time + sense * inst.rewind_backward);

    // A changed speed applies on the second step that sees it, from a new anchor.
    if (inst.fps_scale == inst.fps_scale_pending) {
        // The new anchor starts from the last step's frame, so the new speed does not rescale time
        // already played.
        inst.fps_scale_applied = inst.fps_scale;
        inst.anchor_time = now;
        inst.anchor_frame = inst.frame;
        inst.fps_scale_pending = -1;
    }
    if (inst.fps_scale != inst.fps_scale_applied)
        inst.fps_scale_pending = inst.fps_scale;

    if (!inst.wheel_scrub) {
        // At a speed of -128 (or a rate of 0) a frame lasts for ever: the position stands.
        const double ms_per_frame = 1000.0 / (clip.rate * (inst.fps_scale_applied + 128) / 128.0);
        // The position is offset + anchor frame + elapsed time / frame time. At 25 frames a second
        // and scale 0 a frame takes 40 ms, so 400 ms from anchor 100 gives 110, or 90 backward;
        // scale 128 halves the frame time.
        const float base = float(inst.frame_offset) + float(inst.anchor_frame);
        const double run = double(sense) * (double(now) - double(inst.anchor_time)) / ms_per_frame;
        // std::clamp lets a NaN through, hence the run == run test; the bounds keep the value
        // finite as a float.
        inst.frame_exact = float(std::clamp(double(base) + (run == run ? run : 0.0), -1e30, 1e30));
        inst.frame = source_trunc(inst.frame_exact);
    } else {
        // The offset is added outside scrub_base, so it does not pile up. The steps are used once
        // and cleared, or the wheel would keep turning.
        inst.scrub_base = clamp32(int64_t(inst.scrub_base) + inst.wheel_steps);
        inst.frame = clamp32(int64_t(inst.scrub_base) + inst.frame_offset);
        inst.wheel_steps = 0;
    }

    int64_t s = 0, e = 0;
    aviplay_loop_range(inst, s, e);
    if (inst.frame > e)
        past_end(inst, s, e, now);
    else if (inst.frame < s)
        past_start(inst, s, e, now);
}
