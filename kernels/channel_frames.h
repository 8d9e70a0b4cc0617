// channel_frames.h: how the image-processing kernels see frames and a channel's scratch.
//
// A frame is a bare array of 32-bit pixels (bytes B, G, R, A in memory, 0xAARRGGBB as a
// word) of render_size, rows top down, stride exactly W pixels. Every frame buffer the
// engine allocates holds one spare row below the frame (W x (H + 1) pixels, zeroed): a
// kernel may read that row where it says so, and never touches anything past it.
//
// Kernels take no size argument: they read render_size at every call. A kernel that only
// works for some sizes checks render_size and leaves its frames alone (or hands the pointers
// over unchanged) when the size does not fit.
//
// Each posteffects channel lends its kernels a work frame and an aux frame (the engine owns
// them: render size plus spare row, allocated at start and kept for the run). The kernels
// take the address of the variable holding the channel's work-frame pointer (work_ref), not
// a channel number, so no kernel reaches for engine-wide frame tables and two channels never
// share anything a kernel writes.
//
// Two-buffer kernels, (frame_ref, work_ref, ...): read *frame_ref, write *work_ref, then
// exchange the two pointers whole, so the caller's variable designates the result and the
// old frame becomes the channel's next work frame. Bytes a kernel does not write keep what
// the work frame held.
#pragma once

#include "platform/platform.h"

#include <cstdint>

// Ends a two-buffer kernel: the caller's frame and the channel's work frame change places.
inline void kernel_exchange_frames(uint32_t **frame_ref, uint32_t **work_ref) noexcept
{
    sys_swap_pointers(*frame_ref, *work_ref);
}
