// picplasma.h: the picplasma source, a picture smeared sideways by a moving plasma field.
//
// Every frame row is read from one picture starting at a column that swings with a sine of
// the engine clock (period v1, width v2); along the row the reading position runs ahead of
// the written one by 1 + T[b] pixels per copied pixel, where b is the blue byte of the
// pixel just copied and T a triangle over the byte values (0 at 0 and 255, m at 127 and
// 128). The height m is v3 plus a wave (period v4, swing v7, scale v8 / 1024) whose phase
// is delayed row by row (v6 / 2 ms a row, wobbling with period v5). A reading position at
// or past the picture's end restarts at its first pixel, so rows run on into the following
// picture rows and the bottom wraps to the top.
//
// Pictures: the registered 32-bit pictures of other owners, collected once at message 13
// (at most 1024), or the previous frame of deck 0..3 (choices -1..-4). A choice that names
// no picture leaves the frame as it was.
//
// Limits: periods that a state line sets to 0 count as 1 (no swing); the step height is
// worked out in 64 bits, so large v7 and v8 from state lines only make long steps, and the
// reading position never leaves the picture. Frames and pictures of any size.
//
// The procedure is picplasma_proc (sources/module_procs.h): 1 reset, 3 picture keys (W on,
// Q back), 4 render, 5 and 6 state lines, 11 the two "PICPLASMA" panels, 13 the picture
// list. Registry row "picplasma", short name "picplsm", enabled by "source_picplasma".
#pragma once

#include "core/input.h"
#include "core/modules.h"
#include "sources/kit/picture_choice.h"

#include <cstddef>
#include <cstdint>

// The state; the field names are the state-line keys.
struct picplasma_state {
    int32_t pic; // picture choice
    int32_t v1;  // period of the row start's swing (ms)
    int32_t v2;  // width of that swing (pixels)
    int32_t v3;  // base height of the step table
    int32_t v4;  // period of the step-height wave (ms)
    int32_t v5;  // period of the row phase's wobble (ms)
    int32_t v6;  // row delay of the step-height wave: v6 / 2 ms a row before the wobble
    int32_t v7;  // full swing of the step-height wave
    int32_t v8;  // multiplier of the step-height wave, in 1024ths
};
static_assert(sizeof(picplasma_state) == 36);
static_assert(offsetof(picplasma_state, v8) == 32);

// The working state: the defaults after message 1, edited by the panels.
extern picplasma_state picplasma_working;

// The registered pictures (message 13), at most 1024.
extern source_picture_list picplasma_pictures;

// Message 1: the defaults into st (choice -2 while the list is empty).
void picplasma_defaults(picplasma_state &st);

// The step table of one row for height m: T[i] = i m / 127 for i = 0..127 and
// T[128 + j] = (127 - j) m / 127, truncated toward zero.
void picplasma_steps(int64_t (&table)[256], int64_t m);

// The step height m of frame row y at engine time t.
int64_t picplasma_height(const picplasma_state &st, int32_t t, int32_t y);

// Message 4: into frame (render size) for deck row row.
void picplasma_render(const picplasma_state &st, uint32_t *frame, uint32_t row);

// Message 3: W and Q step st's choice through -4 .. count - 1.
void picplasma_input(const input_block &in, picplasma_state &st);

// Messages 5 and 6.
void picplasma_lines_write(const module_msg *msg, const picplasma_state &st);
void picplasma_line_read(const char *line, picplasma_state &st);

// Message 11: the two "PICPLASMA" panels bound to the working state.
void picplasma_panels_build(module_msg *msg);

// The panel's "prev" (0) and "next" (1) labels, on the working state, cycling as the keys.
void picplasma_pic_step(int32_t button);
