// line.h: lines, and the segment clipper they share with the 3D engine's triangle fillers.
//
// Every line draws into a 32-bit frame of render_size (bytes B, G, R, A) and first cuts
// copies of its end points with line_clip. The walk runs along the major axis (x when
// |dx| > |dy|, else y) from the end with the smaller major coordinate; the minor coordinate
// steps in 16.16 fixed point with one truncating division per line. Both end points are
// drawn. Colours are three bytes R, G, B; opaque writes store 0x00RRGGBB (byte 3 becomes 0).
//
// The antialiased lines blend a pixel pair per position: the pixel on the minor coordinate
// and its neighbour one step further along the minor axis, weighted by the fraction of the
// minor coordinate and scaled by (alpha + 1) / 256. They keep both pixels of every pair in
// the frame by pulling end points in the last column or row one pixel inwards.
#pragma once

#include <cstdint>
#include <span>

// Clips the segment (x0, y0)-(x1, y1) to the frame in place. 0 when a segment is left (the
// moved points are written back), -1 when nothing is (the points keep their values).
int line_clip(int32_t *x0, int32_t *y0, int32_t *x1, int32_t *y1);

// Opaque 1-pixel line.
void line_solid(uint32_t *dst, int32_t x0, int32_t y0, int32_t x1, int32_t y1, const uint8_t *rgb);

// Opaque line at every n-th position from the first (n below 1 draws nothing).
void line_solid_dotted(uint32_t *dst, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t n,
                       const uint8_t *rgb);

// Antialiased line at alpha (255 opaque). With skip_first 1 the end with the smaller major
// coordinate is not drawn, so joined lines do not blend their shared point twice. Byte 3 of
// the pixels is kept.
void line_aa(uint32_t *dst, int32_t x0, int32_t y0, int32_t x1, int32_t y1, const uint8_t *rgb,
             uint8_t alpha, uint8_t skip_first);

// The antialiased row line from (x0, y) to (x1, y) at alpha, with the bytes line_aa gives it
// with skip_first 0, for a line that needs no cut: 0 <= x0 < x1 <= W-2 and 0 <= y <= H-2.
// Each of its pixels is blended at alpha and the one below it at weight 0, without the walk's
// set-up, so that many short spans (filled discs) cost about their pixels.
void line_aa_row(uint32_t *dst, int32_t x0, int32_t x1, int32_t y, const uint8_t *rgb, uint8_t alpha);

// A point of a strip of lines.
struct line_point {
    int32_t x, y;
};

// The antialiased pieces points[0]-points[1], points[1]-points[2], ... at alpha, in order,
// each as line_aa draws it with skip_first 1: a curve drawn in one call, its pieces of a
// single point left out before any other work.
void line_aa_strip(uint32_t *dst, std::span<const line_point> points, const uint8_t *rgb, uint8_t alpha);

// line_aa_strip with a grey of its own for each piece: piece points[i]-points[i + 1] is drawn
// in greys[i] on all three colour bytes (greys holds one entry per piece). A curve whose grey
// changes along it is drawn in one call.
void line_aa_strip_greys(uint32_t *dst, std::span<const line_point> points, std::span<const uint8_t> greys,
                         uint8_t alpha);

// A segment of a batch of lines.
struct line_segment {
    int32_t x0, y0, x1, y1;
};
// The antialiased lines of segments at alpha, with the bytes that line_aa with skip_first 0
// gives them one after another. They are drawn band of rows by band of rows, each band
// taking every segment's pixels in it in order, so that the band's pixels stay in the cache
// while the segments pass over it: many long lines across the frame draw far faster than
// one by one.
void line_aa_batch(uint32_t *dst, std::span<const line_segment> segments, const uint8_t *rgb, uint8_t alpha);
// line_aa_batch followed by a widening pass over the frame: every pixel whose left neighbour
// is not 0 (all four bytes taken) turns white with alpha 0 (0x00FFFFFF), the neighbours taken
// as the lines left them, so a pixel turned white does not spread further. The blends that
// the pass is sure to overwrite are left out.
void line_aa_batch_widened(uint32_t *dst, std::span<const line_segment> segments, const uint8_t *rgb, uint8_t alpha);
// Antialiased line at every n-th position from the first drawn one (n below 1 draws nothing).
void line_aa_dotted(uint32_t *dst, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t n,
                    const uint8_t *rgb, uint8_t alpha, uint8_t skip_first);

// The colour of one position of line_aa_callback: called with the byte offset of the pair's
// first pixel from the start of a frame (4 * (y * width + x)), that pixel's x and y and the
// caller's user pointer and byte. Returns 0xAARRGGBB; A is the alpha of the position.
using line_colour_fn = uint32_t (*)(int32_t offset, int32_t x, int32_t y, void *user, int32_t user_byte);

// Antialiased line coloured per position by fn. Byte 3 of each touched pixel accumulates the
// position's alpha times the pixel's colour weight, saturating at 255. No end point is
// pulled inwards; a second pixel past the frame's last pixel is not written.
void line_aa_callback(uint32_t *dst, int32_t x0, int32_t y0, int32_t x1, int32_t y1, line_colour_fn fn,
                      void *user, uint8_t user_byte, uint8_t skip_first);

// 1-pixel line mixed through the blend table at weight k (0..127; above 127 draws nothing):
// each of B, G, R becomes coltab[127 - k][old] + coltab[k][colour], kept in eight bits.
void line_coltab(uint32_t *dst, int32_t x0, int32_t y0, int32_t x1, int32_t y1, const uint8_t *rgb,
                 uint8_t k);
