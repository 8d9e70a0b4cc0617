// triangle.h: the triangle rasterisers of the software 3D engine.
//
// All fillers draw the projected triangle of a face (its corners' screen_x, screen_y) into
// dst, a frame of render_size (rows of exactly render_size.width pixels, bytes B, G, R, A),
// clipped to the frame, either winding, no depth test. Colours are three bytes R, G, B.
// The channel (0..9, see r3d/channel.h) selects per-channel scratch, so fills on
// different channels may run on different threads at once; two fills on one channel must
// not overlap. A channel outside 0..9 draws nothing.
//
// The flat fillers (tri_fill, tri_fill_alpha, tri_fill_blend_image, tri_fill_tint) walk
// the three edges (corner 0-1, 0-2, 1-2), each clipped by line_clip, into the channel's
// edge tables and fill every row from its left-most to its right-most edge pixel, both
// included. They refuse (draw nothing) when a corner lies m render sizes or more off the
// frame (m = 2; 8 for the tint), and when the render height exceeds r3d_edge_rows. A fill
// resets and reads only the rows that its clipped edges reach.
#pragma once

#include "r3d/channel.h"
#include "r3d/model3d.h"
#include "r3d/settled_pixels.h"

#include <cstdint>

// The tallest frame the edge tables serve.
constexpr int r3d_edge_rows = 2048;

// Markers of a row that received no edge pixel.
constexpr int32_t r3d_edge_empty_left = 777777;
constexpr int32_t r3d_edge_empty_right = -777777;

// Per channel and row the smallest and largest x recorded by the fill running on that
// channel. tri_edge_scan resets rows 0..h-1 of its channel first, a fill only the rows its
// clipped edges reach; after either, those rows hold its triangle.
struct r3d_edge_table_set {
    int32_t left[r3d_channel_count][r3d_edge_rows];
    int32_t right[r3d_channel_count][r3d_edge_rows];
};
extern r3d_edge_table_set r3d_edge_buffers;

// Clips the edge (x0, y0)-(x1, y1) with line_clip and records its pixels in the row
// tables left and right (rows 0..h-1). Returns 1 when nothing of the edge is in the frame
// (tables unchanged), else 0. The walk starts exactly at (x0, y0) and ends exactly at
// (x1, y1) of the clipped edge, its minor coordinate in 16.16 fixed point rounded from
// the first end.
int tri_edge_walk(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t *left, int32_t *right);

// Resets the channel's rows 0..h-1, rejects a triangle with a corner at x < -m*w,
// x >= m*w, y < -m*h or y >= m*h, and walks the three edges into the channel's tables.
// False when rejected (or the channel or render height is out of range).
bool tri_edge_scan(int channel, const obj3d_face *face, int m);

// The span of row y from the channel's tables: false when the row is empty or lies off
// the frame, else first and last column to draw (both included, within 0..w-1).
bool tri_row_span(int channel, int y, int32_t *first, int32_t *last);

// Triangles within a small box. A fill sets the same pixels for a triangle whose corners all
// lie in the frame within one box of tri_small_box x tri_small_box pixels wherever the box
// stands, so these are tabled once.
constexpr int tri_small_box = 4;

// The pixels a fill sets for a triangle whose corners, given relative to the top-left pixel
// of a box in the frame, lie in that box (0..3 each; else 0): bit 4 r + c for the pixel in
// row r, column c of the box.
uint16_t tri_small_coverage(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
// The table behind tri_small_coverage, for callers that look up many triangles known to lie
// in their box: entry x0 | y0 << 2 | x1 << 4 | y1 << 6 | x2 << 8 | y2 << 10 (4096 entries).
const uint16_t *tri_small_coverage_table();

// True when the flat fills on channel draw (the channel has tables and the frame fits them):
// then a triangle whose corners lie in the frame within one box of tri_small_box x
// tri_small_box pixels gets exactly the pixels tri_small_coverage gives.
bool tri_small_boxes_drawn(int channel);

// The pixels tri_fill sets for the face on the channel, handed over row by row as spans:
// put(user, y, first, last), first and last the columns (both included).
using tri_span_fn = void (*)(void *user, int32_t y, int32_t first, int32_t last);
void tri_fill_spans(int channel, const obj3d_face *face, tri_span_fn put, void *user);

// The spans of tri_fill_spans, band by band: the bands are the runs of band_rows rows from
// row 0 on. For each band the triangle reaches, wanted(user, top, first, last) is asked
// first, top the band's first row and first..last columns that hold every pixel of the
// triangle in the band; when it answers true, put takes the band's spans as tri_fill_spans
// hands them, else the band is passed over without walking its part of the edges. A caller
// that knows most bands need nothing thus pays little more than a test per band.
using tri_band_fn = bool (*)(void *user, int32_t top, int32_t first, int32_t last);
void tri_fill_spans_banded(int channel, const obj3d_face *face, int32_t band_rows, tri_band_fn wanted, tri_span_fn put,
                           void *user);

// Opaque fill: each pixel becomes R*65536 + G*256 + B (byte 3 = 0).
void tri_fill(uint32_t *dst, int channel, const obj3d_face *face, const uint8_t rgb[3]);

// Blended fill at the low byte of alpha, k = (alpha & 255) >> 1: each of B, G, R becomes
// coltab[127 - k][old] + coltab[k][colour] (low 8 bits), byte 3 becomes 255.
void tri_fill_alpha(uint32_t *dst, int channel, const obj3d_face *face, const uint8_t rgb[3], int alpha);

// Cross-fades src into dst inside the triangle: src is laid out like the frame (rows of
// render_size.width pixels, at least render_size.height rows) and read at the same
// position. Each of B, G, R becomes coltab[k][src] + coltab[127 - k][old] (low 8 bits),
// k = (alpha & 255) >> 1; byte 3 becomes 255; byte 3 of src is not read.
void tri_fill_blend_image(uint32_t *dst, int channel, const obj3d_face *face, const uint32_t *src, int alpha);

// Passes each covered pixel's B, G, R through coltab rows B >> 1, G >> 1, R >> 1 of the
// colour; byte 3 becomes 0. Accepts corners up to eight render sizes off the frame.
void tri_fill_tint(uint32_t *dst, int channel, const obj3d_face *face, const uint8_t rgb[3]);

// Rows of the texture row table of one channel: entry y addresses texture row
// min(y, height - 1).
constexpr int r3d_texture_table_rows = 4096;
extern const uint32_t *r3d_texture_rows[r3d_channel_count][r3d_texture_table_rows];

// Draws the face's triangle with its 32-bit texture picture, perspective-correct: per
// pixel the texel (trunc(U/Z), trunc(V/Z)) of U = u*(width-1)/cam_z, V = v*(height-1)/cam_z,
// Z = 1/cam_z interpolated along the edges and rows, copied whole (byte 3 included).
// The triangle is drawn one row higher than its corners: row y shows the span at y + 1,
// so the bottom corner's row is not drawn. Corners need cam_z > 0. Texel columns are held
// to 0..width-1 and rows to 0..4095 (rows past the last repeat it); a missing texture or
// one that is not a 32-bit picture draws nothing.
void tri_textured(uint32_t *dst, int32_t channel, const obj3d_face *face);

// tri_textured for drawing opaque textured faces near to far: of the pixels tri_textured
// sets, only those not yet settled take their texel, and they become settled. Draws nothing
// when settled was not reset for the render size.
void tri_textured_unsettled(uint32_t *dst, int32_t channel, const obj3d_face *face, r3d_settled_pixels &settled);

// Settles in cover the pixels tri_textured draws for the face, drawing nothing. Marks nothing
// when cover was not reset for the render size.
void tri_textured_cover(int32_t channel, const obj3d_face *face, r3d_settled_pixels &cover);

// Whether tri_textured draws with this texture: a 32-bit picture with pixels.
bool tri_texture_drawable(const picture *tex);

// Copies face and its corners into the calling thread's scratch face, moves the
// copies' screen positions toward the centroid (c + (p - c)*factor, truncated; the
// centroid is the integer sum / 3) and returns the copied face. The copy stays valid until
// the next call on the same thread; its corner pointers address the copied corners. Factor 1 keeps the corners, 0 puts them all on the
// centroid.
obj3d_face *tri_face_shrink(const obj3d_face *face, float factor);
