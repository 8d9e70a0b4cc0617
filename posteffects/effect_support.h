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

// A level for this run: the stored *value modulated by its selector, within lo..hi.
// Selector 0: the stored value. A touchpad code ('L', 'M'): the stored value (the touchpad
// may store a new one for the next run). 1..6: the value plus that generator's output. A
// pair code (12, 34, 56) or any other selector names no single generator: the stored
// value. The stored value is never changed here but by the touchpad. The result is clamped
// to lo..hi.
int32_t pfx_resolve_level(int channel, int32_t *value, uint8_t selector, const pfx_state &state,
                          int32_t lo, int32_t hi);

// A 32-bit picture record of the render size over a frame's pixels, for the effects that
// draw a frame as a texture.
inline picture pfx_frame_picture(uint32_t *frame)
{
    picture pic{};
    pic.type = 2;
    pic.width = render_size.width;
    pic.height = render_size.height;
    pic.pixels = reinterpret_cast<uint8_t *>(frame);
    return pic;
}
