// shift.h: copies that move pixels without changing them.
#pragma once

#include <cstdint>

// dst(x, y) = src((x - dx) mod W, (y + dy) mod H), all four bytes, for the W x H pixels of
// two different render-size frames: the picture moves right by dx and up by dy and wraps
// around on both axes. dx and dy are reduced into 0..W-1 and 0..H-1 (true modulo) first,
// so any value stays inside the frames. The spare row is not touched.
void frame_shift_wrap(uint32_t *dst, const uint32_t *src, int32_t dx, int32_t dy);

// Row-channel pointers address byte 0 (B), 1 (G) or 2 (R) of a row's first pixel; pixel k
// of the channel is the byte 4k further on. Only those W bytes of dst are written.

// dst pixel k = src pixel (k + n) mod W (true modulo, any n): the channel turns left by n.
void row_channel_rotate_mod(const uint8_t *src, uint8_t *dst, int32_t n);

// The channel moves sideways without wrapping, 0 filling the uncovered end. With n reduced
// into 0..W-1 (true modulo; the callers keep -W < n < 2W, where this equals adding or
// subtracting W once): below W/2 it moves left by n, else right by W - n.
void row_channel_rotate(const uint8_t *src, uint8_t *dst, int32_t n);
