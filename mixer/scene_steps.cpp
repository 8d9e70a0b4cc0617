// The mixer's part of the scene fades and overlays: capturing the frame shown last when one
// starts, stepping the running fade and the overlay levels after the mix.
#include "mixer/mixer.h"
#include "mixer/mixer_internal.h"

#include "core/frames.h"
#include "faders/scene_fx.h"
#include "platform/platform.h"

#include <cstring>

namespace {

// The requested scene fade's row, or null when the table has no such row.
const fx_scene_fade_row *requested_fade()
{
    const fx_scene_fade_row *row = fx_scene_fade_rows;
    for (int i = 0; row->name; ++i, ++row)
        if (i == fx_scene_fade_state.type)
            return row;
    return nullptr;
}

bool overlays_running()
{
    return fx_scene_fade_state.overlay_count != 0 && fx_overlay_rows[0].name;
}

// The overlay's level 0..2047 at elapsed ms, or -1 once it has run out. The products are
// taken in 64 bits: the times run up to 9,999,999 ms.
int32_t overlay_level(const fx_overlay_row &o, int64_t elapsed)
{
    const int64_t a = int64_t{o.start_level} * 2047 / 100;
    const int64_t b = int64_t{o.peak_level} * 2047 / 100;
    int64_t level;
    if (elapsed < o.fade_in)
        level = o.fade_in == 0 ? a : elapsed * (b - a) / o.fade_in + a;
    else if (elapsed < int64_t{o.fade_in} + o.hold)
        level = b;
    else if (elapsed < o.end)
        level = o.fade_out == 0 ? a : b - (elapsed - o.fade_in - o.hold) * (b - a) / o.fade_out;
    else
        return -1;
    // A clock set back gives a negative elapsed time; the draw functions take 0..2047.
    return static_cast<int32_t>(level < 0 ? 0 : level > 2047 ? 2047 : level);
}

} // namespace

void scene_fade_capture()
{
    fx_scene_fade_block &f = fx_scene_fade_state;
    if (f.active != 1 && f.active != 3)
        return;
    const fx_scene_fade_row *row = requested_fade();
    if (!row)
        return;
    if (row->capture & 0xFF)
        std::memcpy(scene_fade_start_frame, output_frame, mixer_frame_bytes());
    f.active = 1;
}

void overlay_capture()
{
    if (!overlays_running())
        return;
    for (fx_overlay_row *o = fx_overlay_rows; o->name; ++o)
        if (o->enabled && o->buffer_wanted && o->start_time == -1 && o->buffer)
            std::memcpy(o->buffer, output_frame, mixer_frame_bytes());
}

void scene_fade_step()
{
    fx_scene_fade_block &f = fx_scene_fade_state;
    if (f.active != 1 && f.active != 2)
        return;
    const fx_scene_fade_row *row = requested_fade();
    if (!row) {
        f.active = 0;
        return;
    }
    const int32_t now = mixer_clock_ms();
    if (f.active == 1) {
        f.active = 2;
        f.start_time = now;
        if (row->prepare)
            row->prepare(scene_fade_start_frame);
    }
    if (f.active != 2)
        return;
    const int32_t elapsed = now - f.start_time;
    if (elapsed >= f.duration) {
        f.active = 0;
        return;
    }
    if (!row->effect)
        return;
    row->effect(scene_fade_frame, scene_fade_start_frame, output_frame, elapsed, f.duration, f.parameter);
    sys_swap_pointers(scene_fade_frame, output_frame);
}

void overlay_step()
{
    if (!overlays_running())
        return;
    const int32_t now = mixer_clock_ms();
    for (fx_overlay_row *o = fx_overlay_rows; o->name; ++o) {
        if (!o->enabled)
            continue;
        if (o->start_time == -1) {
            o->start_time = now;
            o->shown = 1;
        }
        const int32_t level = overlay_level(*o, int64_t{now} - o->start_time);
        if (level < 0) {
            o->enabled = 0;
            if (fx_scene_fade_state.overlay_count)
                --fx_scene_fade_state.overlay_count;
            continue;
        }
        if (o->shown && o->draw)
            o->draw(output_frame, o->buffer, level, o->parameter);
    }
}
