// picwave.h: the picwave source, two pictures woven row by row in wave segments.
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
