// geometric.h: effects that move pixels about the frame.
//
// LENS/TWIRL bends a 440 x 440 square around the channel's mouse position through the
// channel's lens or twirl map; FLIP turns the frame over; MIRROR and MIRROR SMOOTH mirror
// one half onto the other (the smooth one with a 256-pixel cross-faded seam, cut to the
// frame when the frame is narrower or lower than that); ZOOM2X zooms over eight frames into
// a quarter of the frame and then doubles its pixels; ZOOM crops a centred window and
// scales it to the whole frame.
#pragma once

#include <cstdint>

struct module_msg;

void pfx_apply_lens_twirl(module_msg *msg);
void pfx_apply_flip(module_msg *msg);
void pfx_apply_mirror(module_msg *msg);
void pfx_apply_mirror_smooth(module_msg *msg);
void pfx_apply_zoom2x(module_msg *msg);
void pfx_apply_zoom(module_msg *msg);

// ZOOM's table for a margin of m pixels (held to 0..W/2 so every entry lies in the frame):
// one byte offset per pixel of the render size, sampling the centred window that leaves m
// columns at the left and right and m x H / W rows at the top, stretched over the frame.
void pfx_zoom_table_build(int32_t *table, int32_t m);
