// polar.h: polar tables of the frame and the sphere mapping built on them.
//
// polar_tables_init maps every pixel to its direction and distance from the frame centre and
// casts 512 rays from the centre; sphere3d_polar lifts each ray step by the brightness under
// it and gives every pixel the first step of its ray whose lifted radius reaches it, so the
// picture bulges out where it is bright (or dark, inverted).
//
// Rays have as many steps as reach the frame's farthest corner (at least 512), so the
// mapping covers the whole frame at any size.
#pragma once

#include <cstdint>

struct polar_tables_t {
    int32_t width = 0, height = 0; // render size the tables were built for
    int32_t ray_steps = 0;         // steps per ray: 512, or more for large frames
    int32_t *angle_map = nullptr;  // per pixel: its ray's offset in ray_map (ray * ray_steps)
    int32_t *radius_map = nullptr; // per pixel: distance from the centre, truncated
    int32_t *ray_map = nullptr;    // 512 rays x ray_steps: pixel index of the step, or -1 outside
    int32_t ray_length[512] = {};  // first step outside the frame, or ray_steps
    int32_t *sphere_heights[4] = {}; // per channel: lifted radius of every ray step
    int32_t *sphere_picks[4] = {};   // per channel, ray x distance: pixel index the distance takes, or -1
};

extern polar_tables_t polar_tables;

// Builds the tables for the current render size (counted allocations). Returns 1, or 0 when
// an allocation failed (the tables then stay empty and sphere3d_polar does nothing).
int polar_tables_init();

// Releases the tables.
void polar_tables_free();

// Sphere mapping of *frame_ref into *work_ref, then exchanged (a two-buffer kernel, see
// channel_frames.h); channel 0..3 picks the channel's own height buffer. size uses its low 8
// bits (1..255; 0 does nothing); invert (low 8 bits non-zero) lifts dark areas instead of
// bright ones. Pixels no lifted step reaches keep what the work frame held.
void sphere3d_polar(uint32_t **frame_ref, uint32_t **work_ref, int channel, int size, int invert);
