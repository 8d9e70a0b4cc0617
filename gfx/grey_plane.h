// grey_plane.h: drawing a grey picture held as a plane of one byte per pixel.
//
// A frame whose pixels all have equal B, G and R bytes and byte 3 zero is a grey picture: the
// antialiased lines and the midpoint circles blend each colour byte on its own with the same
// weights, so drawing it in greys keeps it grey, and its plane (plane[y * pitch + x], render
// size, pitch = grey_plane_pitch(width)) takes exactly the bytes of each channel. A plane is
// about a quarter of the frame's memory, which keeps a picture of many long lines in the cache
// while they pass over it.
#pragma once

#include <cstdint>

// The distance from one row of a plane to the next, in bytes, for frames w pixels wide: an odd
// number of 64-byte cache lines, at least w bytes, so that the bytes of one column in rows
// one below another fall in every set of the cache. A width of a whole even number of lines
// (1280 is 20) would put a column's rows in a quarter or fewer of the sets, and a steep line
// would push its own pairs out of the cache between reading and writing them. Widths for which
// that is more than 4w (below 16) keep rows w bytes apart.
constexpr int64_t grey_plane_pitch(int32_t w)
{
    const int64_t lines = (int64_t{w} + 63) / 64;
    const int64_t pitch = (lines % 2 == 0 ? lines + 1 : lines) * 64;
    return w > 0 && pitch <= 4 * int64_t{w} ? pitch : w;
}

// Turns a grey frame of the render size into its plane, in the frame's own memory: byte 0 (B)
// of each pixel, rows grey_plane_pitch(width) apart from the frame's start. Returns the plane;
// the rest of the frame, and the bytes between the plane's rows, are left undefined until
// grey_frame_of_plane.
uint8_t *grey_plane_in_frame(uint32_t *frame);

// Turns the plane that grey_plane_in_frame made of the frame's memory back into the frame: each
// pixel becomes the grey of its plane byte on B, G and R, byte 3 0.
void grey_frame_of_plane(uint32_t *frame);

// The bytes line_aa gives each channel of a grey frame for the grey colour byte.
void grey_line_aa(uint8_t *plane, int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint8_t grey, uint8_t alpha,
                  uint8_t skip_first);

// The walk line_aa takes along a line: clipped, limited so that both pixels of a pair stay in
// the frame (no coordinate beyond W-2 or H-2), running toward the larger major coordinate.
// Position p (0..d) lies at major coordinate a0 + p and minor coordinate (m0 + p * step) >> 16;
// its pair is that pixel and the next one down (x-major) or right (y-major).
struct grey_line_walk {
    bool x_major;
    int32_t a0, d;
    int64_t m0, step;
};

// The walk of the line from (x0, y0) to (x1, y1); false when line_aa draws nothing of it.
bool grey_line_walk_of(int32_t x0, int32_t y0, int32_t x1, int32_t y1, grey_line_walk &walk);

// Positions first..last of the walk (cut to 0..d) mixed as grey_line_aa mixes them: drawing
// every position from 0 (or 1, to skip the first) to d gives grey_line_aa's bytes.
void grey_line_aa_positions(uint8_t *plane, const grey_line_walk &walk, int32_t first, int32_t last, uint8_t grey,
                            uint8_t alpha);

// The bytes line_aa_dotted gives each channel of a grey frame for the grey colour byte.
void grey_line_aa_dotted(uint8_t *plane, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t n, uint8_t grey,
                         uint8_t alpha, uint8_t skip_first);

// The bytes draw_circle gives each channel of a grey frame for the grey colour byte.
void grey_circle(uint8_t *plane, int32_t cx, int32_t cy, int32_t r, uint8_t grey, int32_t alpha);
