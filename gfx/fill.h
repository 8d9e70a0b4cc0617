// fill.h: clearing and filling frames, rectangles, single pixels, inversion, byte planes and
// the map warps.
//
// Frames follow the frame convention of picture.h: render_size.width x render_size.height
// pixels, bytes B, G, R, A. An (r, g, b) colour points to three bytes R, G, B; operations
// that write one store (R << 16) | (G << 8) | B, so their A byte is 0. Rectangles take
// inclusive corners and are cut to the frame; points outside the frame are ignored.
//
// The operations without a frame argument (and frame_clear given null) work on the frame
// that work_frame (core/frames.h) points to: callers use them only where no other thread
// uses that frame at the same moment.
#pragma once

#include "core/frames.h"

#include <cstdint>

struct picture;

// Every pixel becomes the packed colour (A = 0).
void frame_fill(uint32_t *frame, const uint8_t *rgb);

// frame_clear (every pixel 0) comes with core/frames.h.

// Opaque outline: the four sides (x1,y1)-(x2,y1), (x2,y1)-(x2,y2), (x2,y2)-(x1,y2),
// (x1,y2)-(x1,y1), each drawn and clipped by line_solid.
void draw_rect_outline(uint32_t *frame, int32_t x1, int32_t y1, int32_t x2, int32_t y2, const uint8_t *rgb);

// The same four sides blended with line_aa at alpha.
void draw_rect_outline_aa(uint32_t *frame, int32_t x1, int32_t y1, int32_t x2, int32_t y2, const uint8_t *rgb,
                          uint8_t alpha);

// Fills the inclusive rectangle with the packed colour (nothing when x1 > x2 or y1 > y2).
void draw_rect_fill(uint32_t *frame, int32_t x1, int32_t y1, int32_t x2, int32_t y2, const uint8_t *rgb);

// XORs the inclusive rectangle with the packed colour (A is kept). Twice restores the frame.
void draw_rect_xor(uint32_t *frame, int32_t x1, int32_t y1, int32_t x2, int32_t y2, const uint8_t *rgb);

// Stores value (all four bytes) at (x, y) when the point lies in the frame.
void draw_pixel(uint32_t *frame, int32_t x, int32_t y, uint32_t value);

// Blends colour (0x00RRGGBB) at alpha into (x, y) when it lies in the frame: each of B, G, R
// becomes ((c * alpha) >> 8) + ((old * (255 - alpha)) >> 8); A is kept.
void draw_pixel_alpha(uint32_t *frame, int32_t x, int32_t y, uint32_t colour, uint8_t alpha);

// Builds the work frame from tex (32-bit pixels in rows of 256) through two byte maps of the
// frame's size: pixel i becomes tex[v * 256 + u] with u = (mapu[i] + du) mod 255 and
// v = (mapv[i] + dv) mod 255 (columns and rows 0..254 only).
void map_warp_frame(const uint8_t *mapu, const uint8_t *mapv, const uint32_t *tex, uint8_t du, uint8_t dv);

// The same, but texels whose value is 0 leave the pixel as it was.
void map_warp_frame_keyed(const uint8_t *mapu, const uint8_t *mapv, const uint32_t *tex, uint8_t du,
                          uint8_t dv);

// The same warp into a fixed 256 x 256 destination with 256 x 256 maps.
void map_warp_256(uint32_t *dst, const uint8_t *mapu, const uint8_t *mapv, const uint32_t *tex, uint8_t du,
                  uint8_t dv);

// Inverts B, G and R (255 - v) of every pixel of the work frame; A stays.
void frame_invert();

// Inverts B, G and R of every pixel of a 32-bit picture; A stays.
void img_invert(picture *pic);

// Splits a 256 x 256 block of three-byte pixels into three 65536-byte planes (byte k of each
// pixel into plane k) and releases src, a block from alloc_mem or malloc, with free(); the
// memory total is not changed.
void planes_from_rgb24_256(uint8_t *src, uint8_t *dst);

// Copies byte k (0 blue, 1 green, 2 red, 3 alpha) of every frame pixel into the plane.
void pix_extract_channel(uint8_t *dst, const uint32_t *src, int32_t k);

// Sets h rows of w bytes to 255 (nothing when w is 0).
void plane_fill_255(uint8_t *buf, uint32_t w, uint32_t h);
