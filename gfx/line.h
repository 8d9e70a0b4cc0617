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
//
// ---- Map of the antialiased lines ---------------------------------------------------------------
//
// Stages: cut (line_clip, then the pull inwards of the last column and row) -> walk (walk_of:
// major axis, first major coordinate, d, m0, step) -> the positions' pixel pairs blended. The
// PLAIN WALK blends one pair per position in turn (blend_pair_at in line.cpp); every other
// body below is a strategy that must give its pixels the very bytes the plain walk gives.
// tests/gfx/line_test.cpp writes the rule out byte by byte (reference_line_aa) and runs each
// test under every vector width (sse2, avx2, avx512 through vector_lanes::set_widest_lanes).
//
// The choice: gfx/line_dispatch.h reads the vector width, once per call of a function below,
// and holds every condition and threshold that picks a body; the width goes down as a
// line_lanes value and no body looks at it. A body's name says the lanes it runs: _avx2 256-bit
// AVX2, _avx512 512-bit AVX-512, no suffix the baseline's SSE2.
//
// One walk's positions (line_aa, line_aa_dotted, the pieces of the strips, a batch's walk in
// a band), tried in this order:
//   1. a row (along x, step 0), every position: blend_row_pairs, the row and the row below
//      eight pixels at a time (blend_rows_avx2), then four, then pair by pair;
//   2. every position, at least fewest_lanes_positions (8) of them, the frame below 2^31
//      pixels and the minor coordinates in 0..2^31 (lanes_fit): positions_in_lanes, the body
//      walk_body_for gives:
//        avx512, along y:                                              upright_positions_avx512
//        avx512, along x, a row at most every row_walk_positions (16): row_positions_avx512
//        avx512, along x, a row at most every slanted_rows_positions (3): slanted_positions_avx512
//        avx512, along x, steeper:                                     steep_positions_avx512
//        avx2:   eight positions at a time:                            aa_eights_avx2
//   3. the rest (a dotted line, n > 1; the positions the lanes leave; sse2): the plain walk.
//   Tests: LineStrategies.* (tests/gfx/line_strategies_test.cpp: random lines, each body
//   forced in turn, once and twice over, under sse2, avx2 and avx512, against the rule; and the
//   order of the choice), LineAa.*, LineAaRow.*, LineDotted.* against the rule at every width.
//
// A batch (line_aa_batch) is cut into walks (runs of 16 or more equal walks kept as one walk
// drawn that many times, A B A B of two walks kept as a pair), the walks sorted into bands of
// rows (64 rows; 128 when band_turned holds over the whole frame), and each band drawn with
// every walk that reaches it, in batch order:
//   - turned (band_turned: the band's walks along y take at least as many positions as it has
//     pixels, those along x at most half as many and none without AVX-512): the band is copied
//     turned on its side (turn_tile_avx2) and the walks run down its rows (line_turned.cpp:
//     sixteen positions at a time with AVX-512 where turned_in_chunks holds, eight with AVX2
//     (turned_run_avx2), else one);
//   - otherwise walk by walk: a pair by batch_draw_pair (the major coordinates both walks share,
//     pair_shared_positions (16) or more, gathered at once where pair_gathered holds:
//     pair_positions_avx512), a run by repeated_walk (each pair blended until it stops
//     changing), any other walk by aa_band_positions: along y on whole pixels four pairs at a
//     time (upright_fours: aa_fours_avx2), a row cut by the band (blend_run: blend_row_avx512,
//     blend_row_avx2), the runs on the rows just outside the band (band_edge_runs:
//     row_side_positions_avx512), and the positions with both pixels inside by the strategies
//     of one walk above.
//   Tests: LineAaBatch.* (the batch against line_aa one by one and against the rule, every
//   width), BandTurn.* (line_turned_test.cpp).
//
// A widened batch (line_aa_batch_widened) sorts its walks into bands of 32 rows without folding
// runs or pairs. When alpha is 255 with a colour byte of 255, under 30000 walks taking more
// pairs than the frame has pixels, each band's weak blends are counted (line_weak.cpp), the
// pixels sure not to end at 0 marked and only the pairs that can show drawn (draw_where_seen,
// line_seen_columns.cpp; the counting's loops four or sixteen lanes at a time with AVX2);
// otherwise, and for a band where too many can show, the band is drawn
// whole as a batch's band is. Then the widening pass, row by row.
//   Tests: LineAaBatchWidened.* (against line_aa_batch and then the pass, every width),
//   LineWeakPositions.* (line_weak_test.cpp).
//
// A strip (line_aa_strip, line_aa_strip_greys) leaves out its single-point pieces, blends the
// end pair of a one-step piece inside the frame directly and walks the others as line_aa does.
// A channel strip (line_aa_strip_channel, line_channel.h) draws one byte per pixel: pieces one
// by one (sse2), set up eight at a time (draw_pieces_avx2, line_channel_lanes.cpp) or, where
// channel_rows holds, sixteen at a time with walks of 6 positions or more blended sixteen at a
// time (walk_along_x_avx512, walk_along_y_avx512, line_channel_rows.cpp).
//   Tests: LineAaStrip.*, LineAaStripGreys.*, LineAaStripChannel.* at every width.
// line_aa_callback, line_coltab, line_solid and line_solid_dotted have the plain walk alone.
//
// Work tables: the batches keep theirs per thread (line.cpp's batch and widening), let go
// after a call that leaves more than 16 MB in them and at once by line_release_work.
//
// Who reaches which (all from the modules' panels unless said otherwise):
//   line_aa, line_aa_dotted: q42's figures, strings' dotted field, mk-3d's merge lines,
//     poemviz, 400pins' grid, crypto, curves, moxalogo's walks, the triangle outlines
//     (r3d/tri_outline: extra3d, kormel), draw_disc and draw_rect_outline_aa (gfx/);
//   line_aa_row: gfx/soft_discs (moxalogo's discs);
//   line_aa_strip: extra3d's outlines and walks; line_aa_strip_greys: 400pins' curves;
//   line_aa_strip_channel: r3d/walk_path (extra3d's walks on a grey plane);
//   line_aa_batch: kernels/luma_grid, picslicer's mesh ("3dplane" toggle) when its lines cross
//     much of the frame, which corners far beyond the frame (state lines and scripts only:
//     bench rows picslicer/mesh*, extreme*) make common;
//   line_aa_batch_widened: spectrum's bars (all bar styles and bar height 4000: rows
//     spectrum/busy, h4000, h4000clear);
//   line_aa_callback: picmaze's walkers.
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
// The batches keep their work tables (walks, bands, the turned copy of a band, the widening
// pass's counts) on the calling thread from call to call, so that frame after frame draws
// without allocating; a call that leaves them above a bound (16 MB) lets them go. This lets
// go of the calling thread's tables at once. A module that draws batches (spectrum's bars,
// picslicer's mesh through kernels/luma_grid) calls it when it is closed or shut down, on the
// core thread: the render workers' tables stay within the bound until the worker ends.
void line_release_work();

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
