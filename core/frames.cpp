/*
 * Defines the shared render size and frame pointers, which start out null, and zeroes one frame at
 * the current size.
 */
#include "core/frames.h"

#include <cstring>

frame_size render_size = {640, 480};

uint32_t *work_frame = nullptr;
uint32_t *output_frame = nullptr;
uint32_t *scene_fade_frame = nullptr;
uint32_t *channel_work_frames[6] = {};
uint32_t *channel_work_frames_b[4] = {};
uint32_t *channel_work_frames_c[4] = {};
uint32_t *scene_fade_start_frame = nullptr;
uint32_t *work_frame_copy = nullptr;
uint32_t *frame_store[8] = {};
uint32_t *fader_tool_deck_frame = nullptr;

void frame_clear(uint32_t *frame)
{
    if (frame == nullptr)
        frame = work_frame;
    if (frame == nullptr)
        return;
    // The product is taken in 64 bits so it cannot overflow; 640 x 480 clears 1,228,800 bytes.
    std::memset(frame, 0, static_cast<size_t>(int64_t{render_size.width} * render_size.height) * 4);
}
