// vertical3d.h: relief extrusions, each pixel lifted by a height from its brightness.
//
// Two-buffer kernels (channel_frames.h) taking a size S (low byte; 0 returns at once and
// exchanges nothing). Heights, truncating: by luma hl = ((B + G + R) / 3) S / 255, by byte
// hb = v S / 255.
#pragma once

#include <cstdint>

// Type 0: solid bars by luma. Every column is swept bottom up; each pixel paints rows
// y - hl .. y of its column not yet painted, so nearer (lower) bars hide those above.
void vertical3d_bars(uint32_t **frame_ref, uint32_t **work_ref, int size);

// Type 1: the same sweep for B, G and R on their own with hb; the work frame's alpha bytes
// are not written.
void vertical3d_bars_rgb(uint32_t **frame_ref, uint32_t **work_ref, int size);

// Type 2: on a cleared work frame, every fourth row's pixels land hl + 1 rows higher (later
// rows overwrite; pixels that would land above the frame are dropped).
void vertical3d_points(uint32_t **frame_ref, uint32_t **work_ref, int size);

// Type 3: the same per byte with hb; alpha stays 0.
void vertical3d_points_rgb(uint32_t **frame_ref, uint32_t **work_ref, int size);

// Type 4: on a cleared work frame, bars that fade over hl + 1 rows through coltab rows
// 0..127, placed from the top while the input is read from the bottom (the picture comes
// out upside down); alpha 0.
void vertical3d_bars_fade(uint32_t **frame_ref, uint32_t **work_ref, int size);

// The VERTICAL 3D effect's type 0..4 as its kernel, or null.
using vertical3d_kernel = void (*)(uint32_t **frame_ref, uint32_t **work_ref, int size);
vertical3d_kernel vertical3d_kernel_for_type(int type);
