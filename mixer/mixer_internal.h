// mixer_internal.h: the steps of the mixer frame, shared by the mixer's own files.
#pragma once

#include "core/frames.h"

#include <cstddef>
#include <cstdint>

// The bytes of one frame's picture (the spare row not included).
inline size_t mixer_frame_bytes()
{
    return static_cast<size_t>(render_size.width) * static_cast<size_t>(render_size.height) * 4;
}

// The engine time, or 0 while the engine has not installed its clock.
int32_t mixer_clock_ms();

// The mixer's own buffers exist (mixer_init succeeded).
bool mixer_buffers_ready();

// The frame store feed at a point (0 after the faders, 1 at the output) with its frame.
void store_feed(uint8_t point, const uint32_t *frame);

// At the start of a frame: the frame shown last becomes the start frame of a requested scene
// fade and the buffer of an overlay that wants one.
void scene_fade_capture();
void overlay_capture();

// After the mix: the running scene fade replaces the output frame by its blend, then the
// running overlays draw over it.
void scene_fade_step();
void overlay_step();

// The output shift, the output shader picture, the master level and the scanline blanking.
void output_finish();

// Rebuilds the colour tables from mixer_state (colorize, brightness, contrast, key band)
// and copies the work frame into the output frame through them, or through the grey table
// while gray is set. The output's alpha bytes keep their values (grey output: 0).
void colour_stage();
