// mixer_frames.h: points the engine frames that the mixer frame touches at buffers of a
// test or benchmark, and lets them go again.
#pragma once

#include "core/frames.h"
#include "faders/maps.h"

#include <cstdint>

// The frames in the order of the buffers: the work frame, the output frame, channel 0's
// work frame, the scene fade's blend and start frames, the eight store slots and the four
// deck images.
constexpr int mixer_frame_buffer_count = 17;

// buffers: mixer_frame_buffer_count containers of frames (each with .data()).
template <typename Buffers>
void mixer_frames_attach(Buffers &buffers)
{
    work_frame = buffers[0].data();
    output_frame = buffers[1].data();
    channel_work_frames[0] = buffers[2].data();
    scene_fade_frame = buffers[3].data();
    scene_fade_start_frame = buffers[4].data();
    for (int i = 0; i < 8; ++i)
        frame_store[i] = buffers[5 + i].data();
    for (int i = 0; i < 4; ++i)
        deck_image_buffers[i] = buffers[13 + i].data();
}

inline void mixer_frames_detach()
{
    for (uint32_t **f : {&work_frame, &output_frame, &channel_work_frames[0], &scene_fade_frame,
                         &scene_fade_start_frame})
        *f = nullptr;
    for (uint32_t *&f : frame_store)
        f = nullptr;
    for (int i = 0; i < 4; ++i)
        deck_image_buffers[i] = nullptr;
}
