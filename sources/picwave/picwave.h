// picwave.h: the picwave source, two pictures woven row by row in wave segments.
//
// ---- Map ---------------------------------------------------------------------------------
// Stages of a render (picwave_render, message 4): the kept frame (keep_bg) or the deck's
// frame; the picture choices; the scan (picwave_render.cpp): the steps worked out a batch
// ahead from their phase cycles (picwave_phase_cycle.h), walked into each row's columns and
// source rows; each row's segments drawn when the scan leaves it (picwave_segments.h), and
// the row copied out; last the wave lines (overlay, line_aa).
//
// The vector width is read once a render, in picwave_render.cpp, through the row blends'
// dispatch (alpha_row_block_lanes, gfx/alpha_row_blocks.h: 16, 8 or 0 pixels a block), and
// handed down as that value: to the walk of the steps and to picwave_row_segments. Paths,
// in the order they are tried:
//
// | stage | path                                   | taken when                                      |
// |-------|----------------------------------------|-------------------------------------------------|
// | walk  | sixteen steps a pass (picwave_walk_    | lanes 16, the columns stay below 2^31           |
// |       | avx512), eight (picwave_walk_avx2)     | lanes 8; else the plain loop step by step       |
// | row   | plain: each segment in turn from both  | the built-in table is not in use, lanes 0, a    |
// |       | pictures (img_draw_alpha_checked)      | picture overlaps the frame, or fewer than one   |
// |       | (draw_one_by_one)                      | step in 16 frame columns                        |
// | row   | suffix runs from 0 and 255             | the row's source rows move; segments in order   |
// |       | (alpha_row_suffixes)                   | and pictures below 2^31 pixels, at least dense  |
// |       |                                        | (3) blends a pixel; else one by one (sparse) or |
// |       |                                        | the blocks below (cannot)                       |
// | row   | repeats (alpha_row_repeats)            | one source row for the whole row, >= dense (3)  |
// |       |                                        | blends a pixel                                  |
// | row   | blocks in order (alpha_row_blends)     | several source rows, >= dense (3) blends a pixel|
// | row   | plain (draw_one_by_one)                | fewer than dense (3) blends a pixel             |
//
// Settings that reach them: the panel's v5 (64 .. 2048, a mean step of 32 .. 1024 pixels)
// leaves most rows below one step in 16 columns, so the panel mostly takes the plain row;
// the block paths (suffixes, repeats, blends) are reached through state lines and scripts,
// which allow v5 down to 0 (steps of a pixel or two). Picture 2 taller than the frame (q > 0)
// moves the source rows (suffixes); no room below the frame keeps one source row (repeats).
// The suffix runs' own strategies (cycles of source rows, stretches of one source row) are
// mapped in gfx/alpha_row_suffix.h.
//
// Work tables: the row tables belong to the render's picwave_row_segments, the phase memos to
// the scan; nothing is kept per thread or past the render.
//
// Tests holding each to the plain path (tests/sources/picwave): PicwaveSteps (the scan's
// render at sse2, avx2 and avx512 against each segment drawn in turn), PicwaveRowSegments
// (moving source rows at every width), PicwaveRender (the picture paths' bytes), and
// tests/gfx RowBlocks and RowSuffixes for the row bodies at every width.
// ------------------------------------------------------------------------------------------
//
// A scan runs through the frame row by row in horizontal segments whose length follows a
// sine (mean v5 / 2 pixels, period v4); each segment is blended from both pictures out of a
// source row that two sines move up and down (periods v7, v8, over the room picture 2 has
// below the frame's height), picture 2 with a cross-fade alpha (a v1 swing, a fast ripple
// and cros) and picture 1 with its complement, and lands shifted sideways by a sine of v9
// pixels (period v6). Consecutive segments overlap by 20 pixels; the scan's phases run on by
// v2 and v3 ms a segment. Picture 1's width is the scan's row length. The smoothed scan
// position of every row goes into the wave table, which the overlay draws as v11 wave lines
// (v11 pixels apart vertically, v13 apart sideways, offset v10) in one colour at alpha v12.
// With keep_bg (the default) the frame carries over from one render to the next in the
// row's background frame (source_bg_frame), so the segments blend over the last result.
//
// Pictures: the registered 32-bit pictures of other owners, collected once at message 13
// (at most 1024), or the previous frame of deck 0..3 (choices -1..-4). When either choice
// names no picture no segments are drawn and the wave table keeps its last contents.
//
// Limits: periods that a state line sets to 0 count as 1 (no swing); a scan step of 0 that
// would repeat for ever (v5 below 2, or v2 a whole number of v4 periods) counts as 1, so the
// scan always ends. The wave table
// holds 2048 rows: rows of a taller frame are drawn but keep no wave entry (they read as 0).
// Frames and pictures of any size: segments are clipped to both.
//
// The procedure is picwave_proc (sources/module_procs.h): 1 reset, 3 picture keys (W/Q pic1
// on/back, S/A pic2, X/Z pic1 and then pic2 = pic1), 4 render, 5 and 6 state lines, 9
// releases the background frames, 11 the two "PICWAVE" panels, 13 the picture list.
// Registry row "picwave", enabled by "source_picwave".
#pragma once

#include "core/input.h"
#include "core/modules.h"
#include "sources/kit/picture_choice.h"

#include <cstddef>
#include <cstdint>

constexpr int32_t picwave_wave_rows = 2048;

// The state; the field names are the state-line keys (cros and wave have none).
struct picwave_state {
    int32_t pic1; // picture 1: its width is the scan's row; blended with 255 - alpha
    int32_t pic2; // picture 2: its height gives the vertical room; blended with alpha
    int32_t v1;   // period of the cross-fade swing (ms)
    int32_t v2;   // ms added to the first scan phase per segment
    int32_t v3;   // ms added to the second scan phase per segment
    int32_t v4;   // period of the step-length sine (ms)
    int32_t v5;   // largest segment step (pixels)
    int32_t v6;   // period of the sideways shift (ms)
    int32_t v7;   // period of the first vertical sine (ms)
    int32_t v8;   // period of the second vertical sine (ms)
    int32_t v9;   // amplitude of the sideways shift (pixels)
    int32_t v10;  // sideways offset of the wave lines
    int32_t v11;  // number of wave lines and their vertical step
    int32_t v12;  // alpha of the wave lines
    int32_t v13;  // sideways distance between successive wave lines
    int32_t cros; // added to the cross-fade alpha
    int32_t wave[picwave_wave_rows]; // smoothed scan position of each frame row
    uint8_t keep_bg;
    uint8_t overlay;
    uint8_t col_r, col_g, col_b; // colour of the wave lines, consecutive
};
static_assert(offsetof(picwave_state, wave) == 64);
static_assert(offsetof(picwave_state, keep_bg) == 64 + 4 * picwave_wave_rows);

// The working state: the defaults after message 1, edited by the panels.
extern picwave_state picwave_working;

// The registered pictures (message 13), at most 1024.
extern source_picture_list picwave_pictures;

// Message 1: st zeroed, then the defaults.
void picwave_defaults(picwave_state &st);

// The cross-fade alpha of frame row y at engine time t, 0..255.
int32_t picwave_alpha(const picwave_state &st, int32_t t, int32_t y);

// Message 4: into frame (render size) for deck row row: the segments, then the wave lines.
void picwave_render(picwave_state &st, uint32_t *frame, uint32_t row);

// The wave lines of st's wave table into frame.
void picwave_lines_draw(const picwave_state &st, uint32_t *frame);

// Message 3: the picture keys, on st.
void picwave_input(const input_block &in, picwave_state &st);

// Messages 5 and 6.
void picwave_lines_write(const module_msg *msg, const picwave_state &st);
void picwave_line_read(const char *line, picwave_state &st);

// Message 11: the two "PICWAVE" panels bound to the working state.
void picwave_panels_build(module_msg *msg);

// The panel actions, on the working state: "prev" (0) and "next" (1) of pic1 and pic2
// (list entries only), and "col" (shared colour 1 into col_r, col_g, col_b).
void picwave_pic1_step(int32_t button);
void picwave_pic2_step(int32_t button);
void picwave_colour_take();
