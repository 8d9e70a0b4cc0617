// effect_support.h: what an effect's apply function works with.
//
// The chain hands every effect the module message: row is the channel (0..3), instance
// the channel's pfx_state, frame the address of the frame pointer being processed. Frames
// are render_size; buffers of the channel are in module_data.h.
#pragma once

#include "core/frames.h"
#include "core/modules.h"
#include "posteffects/module_data.h"
#include "posteffects/state.h"

#include <cstddef>
#include <cstdint>

inline int pfx_msg_channel(const module_msg *msg) { return msg->row; }
inline pfx_state *pfx_msg_state(module_msg *msg) { return static_cast<pfx_state *>(msg->instance); }

// The frame in the message's slot; null when the message carries none or the render size
// is empty, and the effect then does nothing.
inline uint32_t *pfx_msg_frame(const module_msg *msg)
{
    if (!msg->frame || render_size.width <= 0 || render_size.height <= 0)
        return nullptr;
    return *msg->frame;
}

// The channel's work frame, for two-buffer kernels: write it, then exchange it with the
// frame slot (kernel_exchange_frames), so the slot holds the result.
inline uint32_t **pfx_work_frame_ref(int channel) { return &channel_work_frames[channel]; }

// The channel's scratch frame; its content between uses is not defined.
inline uint32_t *pfx_scratch_frame(int channel) { return channel_work_frames_b[channel]; }

// The per-channel buffers of module_data.h were built for the render size.
inline bool pfx_buffers_fit()
{
    return pfx_buffer_size.width == render_size.width && pfx_buffer_size.height == render_size.height;
}

// Bytes of the W x H pixels of a render-size frame (the spare row not counted).
inline size_t pfx_frame_bytes() { return static_cast<size_t>(render_size.width) * render_size.height * 4; }

// A colour of three 0..255 components (each held to that range) as a pixel 0x00RRGGBB.
inline uint32_t pfx_pack_rgb(int32_t r, int32_t g, int32_t b)
{
    auto byte = [](int32_t v) { return static_cast<uint32_t>(v < 0 ? 0 : v > 255 ? 255 : v); };
    return byte(r) << 16 | byte(g) << 8 | byte(b);
}

// A combo fade may cross-fade one effect's result with the frame the effect received: mode
// 1 (the effect fades out) blends the result toward that frame by the state's
// combo_fade_level, mode 2 (it fades in) by 255 - combo_fade_level, mode 0 not at all.
// pfx_fade_keep copies the frame into keep (a render-size buffer) when the mode blends and
// returns the copy, else null; pfx_fade_blend then blends the result with it (nothing when
// kept is null).
uint32_t *pfx_fade_keep(const uint32_t *frame, uint8_t mode, uint32_t *keep);
void pfx_fade_blend(uint32_t *frame, const uint32_t *kept, uint8_t mode, int32_t level);

// Bytes B, G and R of every pixel of the render-size frame replaced by table[value]; alpha
// kept.
void pfx_map_colour_bytes(uint32_t *frame, const uint8_t table[256]);

// A level for this run: the stored *value modulated by its selector, within lo..hi.
// Selector 0: the stored value. A touchpad code ('L', 'M'): the stored value (the touchpad
// may store a new one for the next run). 1..6: the value plus that generator's output. A
// pair code (12, 34, 56) or any other selector names no single generator: the stored
// value. The stored value is never changed here but by the touchpad. The result is clamped
// to lo..hi.
int32_t pfx_resolve_level(int channel, int32_t *value, uint8_t selector, const pfx_state &state,
                          int32_t lo, int32_t hi);
