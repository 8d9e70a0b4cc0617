// FEEDBACK IN and OUT, MERGE IN, OUT and SWAP, GAPPER, DIFFERENCE and FADER SNAP.
#include "posteffects/effects/frame_memory.h"

#include "core/engine_settings.h"
#include "core/mixer_state.h"
#include "faders/luma_key.h"
#include "faders/maps.h"
#include "gfx/pixelops.h"
#include "gfx/scale.h"
#include "kernels/channel_frames.h"
#include "kernels/difference.h"
#include "posteffects/effect_support.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr uint8_t direction_down = 1;
constexpr int32_t gap_min = 2, gap_max = 64;

size_t frame_pixels() { return static_cast<size_t>(render_size.width) * render_size.height; }
size_t frame_bytes() { return frame_pixels() * 4; }

bool buffers_fit() { return pfx_buffer_size.width == render_size.width && pfx_buffer_size.height == render_size.height; }

// A kept frame of the channel, or null when it is missing or was built for another size.
uint32_t *kept(uint32_t *const (&frames)[pfx_channel_count], int channel)
{
    return buffers_fit() ? frames[channel] : nullptr;
}

void store(module_msg *msg, uint32_t *keep)
{
    if (const uint32_t *frame = pfx_msg_frame(msg); frame && keep)
        std::memcpy(keep, frame, frame_bytes());
}

// The settings of FEEDBACK OUT or MERGE OUT.
struct mix_setting {
    int32_t *level;
    uint8_t gen;
    uint8_t direction;
    uint8_t fader;
};

// Up: the kept frame is mixed into the channel's frame. Down: the channel's frame is mixed
// into the kept frame (at the opposite factor, but for lumashade), which then comes out as
// the channel's frame while the incoming frame is kept.
void mix_out(module_msg *msg, uint32_t *keep, const mix_setting &m)
{
    uint32_t *frame = pfx_msg_frame(msg);
    const int c = pfx_msg_channel(msg);
    pfx_state *s = pfx_msg_state(msg);
    uint32_t **work = pfx_work_frame_ref(c);
    if (!frame || !keep || !*work || m.fader > 9)
        return;
    const int32_t level = pfx_resolve_level(c, m.level, m.gen, *s, 0, 255);
    if (level == 0)
        return;
    if (m.direction != direction_down) {
        if (pfx_fader_mix(m.fader, c, frame, keep, level, *work) == *work)
            kernel_exchange_frames(msg->frame, work);
        return;
    }
    const int32_t f = m.fader == pfx_fader_lumashade ? level : 255 - level;
    if (pfx_fader_mix(m.fader, c, keep, frame, f, *work) == *work) {
        std::memcpy(keep, frame, frame_bytes());
        kernel_exchange_frames(msg->frame, work);
    } else {
        std::swap_ranges(frame, frame + frame_pixels(), keep);
    }
}

} // namespace

uint32_t *pfx_fader_mix(uint8_t fader, int32_t key_set, uint32_t *target, const uint32_t *source, int32_t f,
                        uint32_t *out)
{
    switch (fader) {
    case 0: pix_crossfade(target, source, f, -1); return target;
    case 1:
        luma_key_tables_build(key_set, 0);
        pix_blend_luma_key(key_set, target, source, f, -1);
        return target;
    case pfx_fader_lumashade: luma_key_shade(key_set, target, source, f); return target;
    case 3: pix_multiply_fade(target, source, f); return target;
    case 4: pix_add_fold_fade(target, source, f, -1); return target;
    case 5: pix_add_sat_fade(target, source, f, -1); return target;
    case 6: pix_sub_fold_fade(target, source, f); return target;
    case pfx_fader_offset:
        if (f < 128) {
            pix_displace_luma(out, target, source, f);
        } else {
            pix_displace_luma(out, target, source, 255 - f);
            pix_crossfade(out, source, 2 * f - 256, -1);
        }
        return out;
    case 8: luma_key_copy_above(target, source, f); return target;
    case 9: luma_key_copy_below(target, source, 255 - f); return target;
    default: return nullptr;
    }
}

void pfx_apply_feedback_in(module_msg *msg) { store(msg, kept(pfx_feedback_frames, pfx_msg_channel(msg))); }

void pfx_apply_merge_in(module_msg *msg) { store(msg, kept(pfx_merge_frames, pfx_msg_channel(msg))); }

void pfx_apply_feedback_out(module_msg *msg)
{
    pfx_state *s = pfx_msg_state(msg);
    mix_out(msg, kept(pfx_feedback_frames, pfx_msg_channel(msg)),
            {&s->feedback_level, s->feedback_level_gen, s->feedback_level_dir, s->feedback_fader});
}

void pfx_apply_merge_out(module_msg *msg)
{
    pfx_state *s = pfx_msg_state(msg);
    mix_out(msg, kept(pfx_merge_frames, pfx_msg_channel(msg)),
            {&s->merge_level, s->merge_level_gen, s->merge_level_dir, s->merge_fader});
}

// The channel's frame and its merge frame trade contents.
void pfx_apply_merge_swap(module_msg *msg)
{
    uint32_t *frame = pfx_msg_frame(msg);
    uint32_t *keep = kept(pfx_merge_frames, pfx_msg_channel(msg));
    if (frame && keep)
        std::swap_ranges(frame, frame + frame_pixels(), keep);
}

// Two gap frames take turns: while one gathers the first frame (or the mean) of the current
// gap of N frames, the other, completed in the gap before, is shown. The counter runs
// through 0..2N-1; a gap length lowered below it is reduced into that range first.
void pfx_apply_gapper(module_msg *msg)
{
    uint32_t *frame = pfx_msg_frame(msg);
    const int c = pfx_msg_channel(msg);
    pfx_state *s = pfx_msg_state(msg);
    uint32_t *const gaps[2] = {pfx_gap_frames[c][0], pfx_gap_frames[c][1]};
    if (!frame || !buffers_fit() || !gaps[0] || !gaps[1])
        return;
    if (s->gapper_pending != s->gapper_frames)
        s->gapper_frames = s->gapper_pending;
    const int32_t n_frames = std::clamp(s->gapper_frames, gap_min, gap_max);
    const int32_t n = s->gapper_counter % (2 * n_frames);
    const int32_t q = n / n_frames, r = n % n_frames;
    if (s->gapper_xfd) {
        if (r == 0)
            frame_clear(gaps[q]);
        pix_add_sat_fade(gaps[q], frame, 128 / n_frames, -1);
    } else if (r == 0) {
        std::memcpy(gaps[q], frame, frame_bytes());
    }
    const int32_t next = (n + 1) % 256 % (2 * n_frames);
    s->gapper_counter = static_cast<uint8_t>(next);
    if (s->gapper_filled)
        std::memcpy(frame, gaps[1 - q], frame_bytes());
    else if (next == 0)
        s->gapper_filled = 1;
}

// Colour or grey (while GRAY is on) difference against the channel's history; a combo fade
// cross-faded with the frame as it came in.
void pfx_apply_difference(module_msg *msg)
{
    uint32_t *frame = pfx_msg_frame(msg);
    const int c = pfx_msg_channel(msg);
    const pfx_state *s = pfx_msg_state(msg);
    uint32_t *history = kept(pfx_difference_history, c);
    uint32_t *work = *pfx_work_frame_ref(c);
    if (!frame || !history)
        return;
    const uint8_t mode = s->difference_fade_mode;
    const bool fade = (mode == 1 || mode == 2) && work;
    if (fade)
        std::memcpy(work, frame, frame_bytes());
    if (s->gray_on)
        frame_difference_grey(history, s->difference_type, frame);
    else
        frame_difference(history, s->difference_type, frame);
    if (fade)
        pix_crossfade(frame, work, mode == 1 ? s->combo_fade_level : 255 - s->combo_fade_level, -1);
}

// The brightness of the frame into the fader map the mixer's "fader_map" names, when that
// row is loaded at the frame's size; then the request is done either way.
void pfx_apply_fader_snap(module_msg *msg)
{
    const uint32_t *frame = pfx_msg_frame(msg);
    pfx_state *s = pfx_msg_state(msg);
    const int32_t row = mixer_state.fader_map;
    s->fader_snap = 0;
    if (!frame || row < 0 || row >= fader_map_count)
        return;
    picture &map = fader_maps[row].map;
    if (map.type != 1 || !map.pixels || map.width != render_size.width || map.height != render_size.height)
        return;
    const size_t n = frame_pixels();
    for (size_t i = 0; i < n; ++i) {
        const uint32_t p = frame[i];
        map.pixels[i] = rgb_sum_mean_table[(p & 255) + ((p >> 8) & 255) + ((p >> 16) & 255)];
    }
    picture &thumb = fader_maps[row].thumbnail;
    if (engine_settings.gui_shown && thumb.pixels && thumb.width == 32 && thumb.height == 24)
        img_thumb_grey_32x24(map.pixels, thumb.pixels);
}
