// picslicer.h: the picslicer source, a photo cut into sliding, shaded strips.
//
// Vertical strips (dir_v) each show the photo at their own column, moved up or down; the
// horizontal ones (dir_h) the photo at their own row, moved sideways. A strip's size is v1
// plus a swing of v3 (period v2) whose phase is delayed by v4 ms a pixel of its position;
// its offset is the sum of two sines (periods v5, v7, delays v6, v8 ms a pixel) over a
// quarter of the room the photo has beyond the frame, so waves of movement run across the
// frame. Every skip-th strip is drawn (phase skip_add; 0 draws all); photo_alfa 255 copies
// them, below that they are blended through the photo's own alpha. With shade, fading edges
// v9 pixels wide are drawn beside each strip (vertical strips: only the edges). levels below
// 255 darkens the frame; keep_bg carries the frame over from one render to the next in the
// row's background frame (source_bg_frame); the overlay (3dplane) draws a luma-displaced
// line mesh over the result, also on message 12.
//
// Photos: the registered 32-bit pictures of other owners, collected at message 13 and grown
// by message 14 (at most 1024); deck frames cannot be chosen. While the list is empty, or
// the choice names no entry, no strips are drawn (levels, keep_bg and the mesh still run)
// and the "next" key and button leave the choice as it is.
//
// Limits: periods that a state line sets to 0 count as 1 (no swing); strip sizes below 1
// count as 1. A strip is cut at the photo's right and bottom edges, never wrapped past them.
// The edge rows of horizontal strips read the photo at the strip's own (wrapped) column.
//
// Map of the render. picslicer_render.cpp is the one place that chooses: it reads the vector
// width once a render (picslicer_width_allowed, picslicer_width.h) and takes the paths in the
// order of the table below, handing the width down as a value; no other file asks the
// processor. Stages, in order:
//   1. keep_bg: the frame is first overwritten with the row's background frame.
//   2. Layout: the vertical strips (column_strips: x, size, photo row) and the horizontal ones
//      (row_strips: y, size, photo column, drawn under skip), sines once a strip; where opaque
//      horizontal copies replace every row, the vertical strips are not laid out at all.
//   3. Strips: one of the paths below draws both directions, or each direction its own.
//   4. levels (pix_mul_colour), keep_bg's copy back, the mesh (kernels/luma_grid.h).
//
// The plain path, which every other path gives byte for byte: each strip drawn in turn with
// img_blit / img_draw_alpha_checked (draw_part), each shade edge column or row with its own
// blend (draw_edge_band, each_edge_row), blends that cannot change a byte left out. It is
// what the render takes when the blend table is not the built-in one (alpha_table_check),
// whenever photo_alfa is 255 or shade is off (apart from the horizontal blended rows below),
// and for whatever the faster paths turn away.
//
// Paths of the strips, in the order they are tried (each "built-in table" path needs the
// blend table to be the built-in one: its formula is worked out, gfx/builtin_blend.h):
//
//   path            | taken where                                         | width | file
//   ----------------+-----------------------------------------------------+-------+-----------------------
//   settled         | shade, photo_alfa not 255, one photo pixel a frame  | any   | picslicer_settle.cpp
//                   | pixel (picslicer_one_source), and every pixel takes |       |
//                   | at least `settled` (255) blends, or at least the    |       |
//                   | longest run of each of at most `tried_rows` (8)     |       |
//                   | blend rows its photo pixels use                     |       |
//   composed, both  | as above but not settled, one photo alpha under the | any   | picslicer_compose.cpp
//   directions      | strips, and picslicer_compose_pays: blends >= 15 a  |       |
//                   | pixel of both directions                            |       |
//     - banded      | the last blends of every row (vertical alone: every | any   | picslicer_compose_banded.cpp,
//                   | column) end each byte within a band no blend moves, |       | _bands*.cpp, _fixes.cpp,
//                   | or a few bytes take exact ends (fixes); sequences   |       | _kept.cpp, _walk*.cpp,
//                   | gathered below `most_forgetting` (2^21; columns     |       | _band_runs.cpp,
//                   | 2^22), search below `most_steps` (2^21; 2^22 kept)  |       | _band_filter.cpp
//     - tables      | at most picslicer_most_tables (128) distinct        | any   | picslicer_compose.cpp,
//                   | sequences, made only where their cost               |       | _tables.cpp, _draw.cpp
//                   | (`blends_a_table_row` 2048 a row) is below the      |       |
//                   | blends they replace; pairs shared by at least       |       |
//                   | `combined_least` (16) get one combined table (at    |       |
//                   | most `most_combined`, 64)                           |       |
//     - borders     | more than 128 sequences: those few columns or rows  | 512   | picslicer_compose_borders.cpp
//                   | share drawn strip by strip around the tables        |       |
//   composed, one   | the same for the vertical strips alone (edges >= 10 | any   | as above
//   direction       | blends a column) or the horizontal ones alone (>=   |       |
//                   | 24 blends a row), each direction tried by itself    |       |
//   edge columns    | shade on the vertical strips: 16 columns x 4 rows a | 512   | picslicer_edges.cpp
//   (_avx512)       | block, each pixel in a register through its blends  |       |
//   row blends      | horizontal strips with photo_alfa not 255 and their | 512   | picslicer_rows.cpp
//   (_avx512)       | edge rows: each row's blends gathered, 64 pixels at |       |
//                   | a time in registers                                 |       |
//   plain           | everything else, and every width below AVX-512 for  | any   | picslicer_render.cpp
//                   | the edge columns, row blends and borders            |       |
//
// Width: "512" needs the AVX-512 (F, BW) lanes and is otherwise turned away to the next path;
// "any" paths have bodies in AVX-512 lanes and a plain one (the bands' runs an AVX2 one too),
// all giving the same bytes. The bands' drawing uses byte permutes (AVX-512 VBMI) where the
// processor has them. Names say the width: a body or target macro in 512-bit lanes ends in
// _avx512 / PICSLICER_AVX512 (PICSLICER_AVX512_VL, _VBMI with those extensions), one in
// 256-bit AVX2 lanes in _avx2, the baseline in _plain or no suffix. The blend's formula, scalar
// and in lanes, is gfx/builtin_blend.h's.
//
// Settings that reach the paths: the panel keeps v1 (size) at 1 .. 320, v9 (shds) at
// 1 .. 128, photo_alfa (pal) at 0 .. 255 and skip at 0 .. 8; state lines and scripts allow
// v1, v9, photo_alfa and skip up to 100000. The settled, composed, edge-column and row-blend
// paths are all within the panel's reach (shade, photo_alfa below 255, narrow strips); edges
// wider than 128 pixels (the "extreme" benchmark rows, shade across the whole frame) and
// photo_alfa above 255 (blended with its low byte) come only from state lines and scripts.
// Most settled and composed layouts need the photo to be taken at one offset by every strip,
// as a photo of the frame's size gives them (no room, so offset 0).
//
// Tests holding each path to the plain one (tests/sources/picslicer/):
//   the whole render, every path:   picslicer_each_strip_test.cpp (strips drawn one by one)
//   settled:                        picslicer_each_strip_test.cpp (Wide, Tall)
//   composed, banded, tables:       picslicer_compose_test.cpp, picslicer_each_strip_test.cpp
//                                   (Composed); the bands' parts in picslicer_compose_bands_test.cpp,
//                                   _band_runs_test, _band_filter_test, _walks_test, _sequences_test
//   edge columns:                   picslicer_edges_test.cpp
//   row blends:                     picslicer_rows_test.cpp
//   plain path's own behaviour:     picslicer_render_test.cpp
// Each runs at every width the processor has (SSE2, AVX2, AVX-512), the steps by the width
// handed to them, the whole render through gfx/vector_lanes.h's narrowing.
//
// Work tables kept from render to render (the composed tables, up to 8 MB, the bands' last
// three searches, the gathered sequences and blends) are one store of each kind a rendering
// thread, owned by the module (picslicer_work.h): message 9 lets go of every thread's, and a
// thread that ends of its own.
//
// The procedure is picslicer_proc (sources/module_procs.h): 1 reset, 3 photo keys (W on,
// Q back), 4 render, 5 and 6 state lines, 9 releases the background frames and every render
// thread's work tables, 11 the "BLACK" panel, 12 the mesh, 13 and 14 the photo list. Registry
// row "picslicer", short name "picslic", enabled by "source_picslicer".
#pragma once

#include "core/input.h"
#include "core/modules.h"
#include "sources/kit/picture_choice.h"

#include <cstddef>
#include <cstdint>

// The state; the field names are the state-line keys.
struct picslicer_state {
    int32_t photo_alfa; // alpha of the strips; 255 copies them opaque
    int32_t photo;      // index of the photo in the list
    uint8_t dir_h;      // draw horizontal strips
    uint8_t dir_v;      // draw vertical strips
    uint8_t overlay;    // draw the luma mesh over the result
    int32_t levels;     // brightness; below 255 every colour byte is scaled by levels / 256
    int32_t v1;         // base strip size (pixels)
    int32_t v2;         // period of the strip-size sine (ms)
    int32_t v3;         // swing of the strip size
    int32_t v4;         // phase delay of the size sine (ms a pixel of position)
    int32_t v5;         // period of the first offset sine (ms)
    int32_t v6;         // its phase delay (ms a pixel)
    int32_t v7;         // period of the second offset sine (ms)
    int32_t v8;         // its phase delay (ms a pixel)
    int32_t v9;         // width of the shade edges (pixels)
    int32_t skip;       // draw only every skip-th strip; 0 draws all
    int32_t skip_add;   // phase of the skip pattern
    int32_t pos_x, pos_y;       // offset of the mesh's corner points
    int32_t pos2_x, pos2_y;     // offset of its cell points
    int32_t level_x, level_y;   // luma displacement of the corner points (256ths a step)
    int32_t level2_x, level2_y; // luma displacement of the cell points
    uint8_t col_r, col_g, col_b; // colour of the mesh lines, consecutive
    int32_t overlay_alfa;        // alpha of the mesh lines
    uint8_t keep_bg;             // the frame carries over from render to render
    uint8_t shade;               // draw strips with fading edges
};

// The working state: the defaults after message 1, edited by the panel.
extern picslicer_state picslicer_working;

// The registered photos (messages 13 and 14), at most 1024.
extern source_picture_list picslicer_photos;

// Message 1: the defaults into st.
void picslicer_defaults(picslicer_state &st);

// Message 4: into frame (render size) for deck row row.
void picslicer_render(const picslicer_state &st, uint32_t *frame, uint32_t row);

// The luma mesh of st into frame (message 4 with the overlay, and message 12).
void picslicer_mesh(const picslicer_state &st, uint32_t *frame);

// Message 3: W and Q step st's photo.
void picslicer_input(const input_block &in, picslicer_state &st);

// Messages 5 and 6.
void picslicer_lines_write(const module_msg *msg, const picslicer_state &st);
void picslicer_line_read(const char *line, picslicer_state &st);

// Message 11: the "BLACK" panel bound to the working state.
void picslicer_panel_build(module_msg *msg);

// The panel actions, on the working state: "<<" (0) and ">>" (1), and "col" (shared colour
// 1 into col_r, col_g, col_b).
void picslicer_photo_step(int32_t button);
void picslicer_colour_take();
