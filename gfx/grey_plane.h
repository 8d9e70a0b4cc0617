// grey_plane.h: drawing a grey picture held as a plane of one byte per pixel.
//
// A frame whose pixels all have equal B, G and R bytes and byte 3 zero is a grey picture: the
// antialiased lines and the midpoint circles blend each colour byte on its own with the same
// weights, so drawing it in greys keeps it grey, and its plane (plane[y * width + x], render
// size) takes exactly the bytes of each channel. A plane is a quarter of the frame's memory,
// which keeps a picture of many long lines in the cache while they pass over it.
#pragma once

#include <cstdint>

// The plane of a grey frame: byte 0 (B) of each of its count pixels.
void grey_plane_of(uint8_t *plane, const uint32_t *frame, int64_t count);

// The frame of a plane: each pixel becomes the grey of its plane byte on B, G and R, byte 3 0.
void grey_plane_to_frame(uint32_t *frame, const uint8_t *plane, int64_t count);

// The bytes line_aa gives each channel of a grey frame for the grey colour byte.
void grey_line_aa(uint8_t *plane, int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint8_t grey, uint8_t alpha,
                  uint8_t skip_first);

// The bytes draw_circle gives each channel of a grey frame for the grey colour byte.
void grey_circle(uint8_t *plane, int32_t cx, int32_t cy, int32_t r, uint8_t grey, int32_t alpha);
