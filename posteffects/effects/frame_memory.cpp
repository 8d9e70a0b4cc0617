// FEEDBACK IN and OUT, MERGE IN, OUT and SWAP, GAPPER, DIFFERENCE and FADER SNAP.
#include "posteffects/effects/frame_memory.h"

#include "core/engine_settings.h"
#include "core/mixer_state.h"
#include "faders/maps.h"
#include "gfx/pixelops.h"
#include "gfx/scale.h"
#include "kernels/difference.h"
#include "posteffects/effect_support.h"
#include "posteffects/effects/blend_modes.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int32_t gap_min = 2, gap_max = 64;

size_t frame_pixels() { return static_cast<size_t>(render_size.width) * render_size.height; }

// A kept frame of the channel, or null when it is missing or was built for another size.
uint32_t *kept(uint32_t *const (&frames)[pfx_channel_count], int channel)
{
    return pfx_buffers_fit() ? frames[channel] : nullptr;
}

void store(module_msg *msg, uint32_t *keep)
{
    if (const uint32_t *frame = pfx_msg_frame(msg); frame && keep)
        std::memcpy(keep, frame, pfx_frame_bytes());
}

// The settings of FEEDBACK OUT or MERGE OUT.
struct mix_setting {
    int32_t *level;
    uint8_t gen;
    uint8_t direction;
    uint8_t fader;
};

// The blend step mixes the kept frame into the channel's frame ("up"), or the frame into the
// kept one, which comes out as the channel's frame while the frame that came in is kept
// ("down"). The step hands frames on by exchanging pointers; a kept frame that ends up in
// the slot or as the work frame trades contents instead, so the kept buffer stays the
// module's own and the slot and the work frame hold the engine's.
void mix_out(module_msg *msg, uint32_t *keep, const mix_setting &m)
{
    uint32_t *frame = pfx_msg_frame(msg);
    const int c = pfx_msg_channel(msg);
    pfx_state *s = pfx_msg_state(msg);
    uint32_t **work = pfx_work_frame_ref(c);
    if (!frame || !keep || !*work)
        return;
    const int32_t level = pfx_resolve_level(c, m.level, m.gen, *s, 0, 255);
    if (level == 0)
        return;
    uint32_t *picture = keep;
    pfx_blend_step(c, msg->frame, &picture, work, level, m.direction, m.fader);
    if (*msg->frame == keep) {
        std::swap_ranges(keep, keep + frame_pixels(), picture);
        *msg->frame = picture;
    } else if (*work == keep) {
        std::memcpy(keep, picture, pfx_frame_bytes());
        *work = picture;
    }
}

} // namespace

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
    if (!frame || !pfx_buffers_fit() || !gaps[0] || !gaps[1])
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
        std::memcpy(gaps[q], frame, pfx_frame_bytes());
    }
    const int32_t next = (n + 1) % 256 % (2 * n_frames);
    s->gapper_counter = static_cast<uint8_t>(next);
    if (s->gapper_filled)
        std::memcpy(frame, gaps[1 - q], pfx_frame_bytes());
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
    const uint32_t *before = pfx_fade_keep(frame, s->difference_fade_mode, work);
    if (s->gray_on)
        frame_difference_grey(history, s->difference_type, frame);
    else
        frame_difference(history, s->difference_type, frame);
    pfx_fade_blend(frame, before, s->difference_fade_mode, s->combo_fade_level);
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
