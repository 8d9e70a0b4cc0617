// picblock.h: the picblock source, blocks cut from a photo piling up into a mosaic.
//
// At the first render of every period of v9 ms of engine time the source cuts a piece out
// of the photo, scales it into a smaller block (bilinear), gives the block soft edges (an
// alpha ramp across it, shad) or a round shape (alpha from the mask "picblock\round.tga",
// blocks of 320 x 320), and blends it onto the deck's frame where its piece lies in the
// photo, mirrored to the frame (a piece near the photo's right edge lands near the frame's
// right edge). A sine pulse (v10, v11, v12) sets each block's opacity; a 7-second sine
// swings the piece's size (v7, v8). With keep_bg (the default) the frame persists in the
// row's background frame (source_bg_frame), so the blocks pile up; with fade_pic the current
// block is blended again on every frame of its period, fading in and out; clear_bg clears
// the frame before drawing. Message 12 outlines the latest block of the working state with
// nested frames (overlay).
//
// The photo: a registered 32-bit picture of another owner (collected at message 13, grown by
// message 14) or the previous frame of deck 0..3. A choice that names no photo draws
// nothing; a deck choice while the list is empty clears the frame.
//
// Limits: one 800 x 800 block buffer per deck row 0..3 (allocated at message 0); a render
// on another row draws no block. The render always blends from its own row's buffer, also
// for a state copied from another deck, whose block then shows what that buffer holds until
// the next period. Periods and sizes that a state line sets to 0 count as 1. Without a mask
// of at least 320 x 320 8-bit pixels round blocks stay square (alpha 255).
//
// The procedure is picblock_proc (sources/module_procs.h): 0 load, 1 reset, 4 render, 5 and
// 6 the 23 state lines, 9 releases the background frames, 11 the two "PICBLOCK" panels,
// 12 the overlay frames, 13 and 14 the photo list. Registry row "picblock", short name
// "picblck", enabled by "source_picblock".
#pragma once

#include "core/modules.h"
#include "gfx/picture.h"
#include "sources/kit/picture_choice.h"

#include <cstdint>

// The state; the field names are the state-line keys.
struct picblock_state {
    int32_t photo;  // photo choice
    int32_t period; // the period (engine ms / v9) in which the current block was cut; -1 none
    int32_t v1;     // smallest block width
    int32_t v2;     // smallest block height
    int32_t v3;     // random spread of the width
    int32_t v4;     // random spread of the height
    int32_t v5;     // pixels the cut piece is wider than the block
    int32_t v6;     // and higher
    int32_t v7;     // swing of the piece's width over the 7000 ms sine
    int32_t v8;     // swing of its height
    int32_t v9;     // period of a block (ms)
    int32_t v10;    // base opacity
    int32_t v11;    // period of the opacity pulse (ms)
    int32_t v12;    // amplitude of the opacity pulse
    int32_t src_x, src_y; // the current block's piece: top-left pixel in the photo
    uint8_t keep_bg;
    uint8_t fade_pic;
    uint8_t clear_bg;
    uint8_t round;
    uint8_t overlay; // message 12 draws the overlay frames
    uint8_t shad;    // soft edges
    uint8_t shad_dir; // 0 the alpha changes from column to column, 1 from row to row
    picture block;    // the current block: its size, and its row's block buffer as pixels
    int32_t src_w, src_h; // the current block's piece: size
    int32_t overlay_amp;  // opacity amplitude of the overlay frames (nothing sets it)
    uint8_t col_r, col_g, col_b; // colour of the overlay frames, consecutive
};

// The working state: the defaults after message 1, edited by the panels, drawn by message 12.
extern picblock_state picblock_working;

// The photos (messages 13 and 14), at most 1024.
extern source_picture_list picblock_photos;

// The block buffers of deck rows 0..3 (800 x 800, 32-bit, message 0) and the mask.
constexpr int32_t picblock_block_size = 800;
extern picture picblock_blocks[4];
extern picture picblock_mask;

// Message 0: the mask loaded (at its own size; a failure is logged by the loader and the
// module goes on without it) and the block buffers allocated; false when they could not be.
bool picblock_load();

// Message 1: the defaults into st.
void picblock_defaults(picblock_state &st);

// Message 4: into frame (render size) for deck row row.
void picblock_render(picblock_state &st, uint32_t *frame, uint32_t row);

// A block's opacity at engine time t, 0..255: v10 plus a pulse of v12 over the period v11,
// then with fade_pic scaled up from 0 over the first half of the period v9 and back down
// over the second.
int32_t picblock_opacity(const picblock_state &st, int32_t t);

// The alpha ramp of soft edges over length entries (at most the block size): with
// k = length / 2, entries i and 2k - 1 - i are 255 i / k for i < k, the rest 0.
void picblock_ramp(uint8_t *table, int32_t length);

// Message 12: the overlay frames of st's block into frame.
void picblock_overlay(const picblock_state &st, uint32_t *frame);

// Messages 5 and 6.
void picblock_lines_write(const module_msg *msg, const picblock_state &st);
void picblock_line_read(const char *line, picblock_state &st);

// Message 11: the two "PICBLOCK" panels bound to the working state.
void picblock_panels_build(module_msg *msg);

// The panel actions, on the working state: "prev" (0) and "next" (1) of the photo, and "col"
// (shared colour 1 into col_r, col_g, col_b).
void picblock_photo_step(int32_t button);
void picblock_colour_take();
