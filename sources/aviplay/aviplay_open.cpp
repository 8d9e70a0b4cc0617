// Opening a clip in a slot: the slot's own reader, the clip's size, rate and length, its
// playable range and the slot's position at the range's start.
#include "sources/aviplay/aviplay.h"

#include "core/log.h"
#include "sources/kit/kit.h"

#include <atomic>
#include <cmath>

namespace {

// Milliseconds into a frame number at the clip's rate, truncated; -1 stays "not given".
int32_t frames_of_time(int32_t ms, double rate)
{
    if (ms == -1)
        return -1;
    double frames = std::trunc(double(ms) * rate / 1000.0);
    if (!(frames >= -1.0 && frames <= 2147483647.0))
        return -2; // refused below, like any negative frame
    return int32_t(frames);
}

// Frame and time values of a list are taken as written; they are checked here, against the
// clip's length. A start at or past the end, a start after the end and negative values are
// refused (each would leave an empty or negative range).
void range_check(aviplay_clip &clip)
{
    const int32_t s = clip.start_frame;
    const int32_t e = clip.end_frame;
    const bool crossed = s != -1 && e != -1 && s > e;
    if (crossed || s >= clip.length || s < -1 || e < -1) {
        log_printf("aviplay: illegal start/end frame/time");
        clip.start_frame = -1;
        clip.end_frame = -1;
    }
}

} // namespace

void aviplay_clip_open(aviplay_state &inst, int32_t n)
{
    if (n < 0 || n >= aviplay_clip_count)
        return;
    aviplay_clip &clip = aviplay_clips[n];
    if (clip.unplayable)
        return;
    const int32_t last_index = inst.reader.last_index;
    const int32_t previous = inst.clip;
    aviplay_clip_release(inst);
    // A preload clip plays on the reader its slot still holds, but only when that reader
    // belongs to this very clip: it never decodes another clip's file.
    if (clip.preload && previous != n)
        avi_reader_close(&inst.reader);

    if (!clip.preload && !aviplay_clip_open_reader(clip, inst.reader)) {
        avi_reader_close(&inst.reader);
        inst.clip = -1;
        return;
    }
    if (!inst.reader.open) {
        inst.clip = -1;
        return;
    }

    if (std::atomic_ref<int32_t>(clip.use_count).load() == 0) {
        std::lock_guard<std::mutex> hold(aviplay_clip_lock);
        aviplay_clip_buffers_build(n);
    }
    const int32_t now = source_now_ms();
    inst.range_count = clip.length;
    inst.clip = n;
    inst.anchor_time = now;
    if (clip.start_time != -1)
        clip.start_frame = frames_of_time(clip.start_time, clip.rate);
    if (clip.end_time != -1)
        clip.end_frame = frames_of_time(clip.end_time, clip.rate);
    range_check(clip);
    if (clip.start_frame != -1) {
        inst.range_first = clip.start_frame;
        inst.range_count = clip.length - inst.range_first;
    } else {
        inst.range_first = 0;
    }
    if (clip.end_frame != -1 && clip.end_frame < clip.length)
        inst.range_count = clip.end_frame - inst.range_first + 1;
    inst.frame_start = 0;
    inst.frame_end = inst.range_count - 1;
    inst.backward = 0;
    inst.anchor_frame = inst.keep_position ? last_index : 0;
    inst.frame = inst.anchor_frame;

    std::atomic_ref<int32_t>(clip.use_count).fetch_add(1);
    inst.direct_stream = clip.direct_stream;
    inst.rewind_forward = 0;
    inst.rewind_backward = 0;
    inst.frame_offset = 0;
    if (inst.fade_on_switch)
        inst.fade_start = now;
    inst.fade_marker = -1;
}
