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
// Speed: blends that cannot change a byte (alpha bytes of 2 or less) are left out, and where
// every blend over a pixel reads the same photo pixel at the same weight and there are enough
// of them, the pixel is drawn as one table step (picslicer_settle.h), with the same bytes.
// Where only the photo pixel is shared and the alphas differ, narrow strips give most columns
// and rows the same sequence of blends, each tabled once and looked up a pixel
// (picslicer_compose.h). Otherwise the vertical strips' edge columns are drawn 16 columns and four rows at a time,
// each pixel taking all its blends in registers in the strips' order (picslicer_edges.h), and
// blended horizontal strips and their edge rows row by row, 64 pixels at a time, each row's
// drawings gathered in their order (picslicer_rows.h).
//
// The procedure is picslicer_proc (sources/module_procs.h): 1 reset, 3 photo keys (W on,
// Q back), 4 render, 5 and 6 state lines, 9 releases the background frames, 11 the "BLACK"
// panel, 12 the mesh, 13 and 14 the photo list. Registry row "picslicer", short name
// "picslic", enabled by "source_picslicer".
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
