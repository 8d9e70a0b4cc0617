// mtadist.h: the mtadist source, one picture cut into vertical slices of varying height.
//
// Every output column shows one column of the picture, cut to a slice around the picture's
// vertical middle and stretched (nearest row) over the whole frame height. The slice heights
// follow two sine waves over time and across the columns (time1, time1_mul, time1_amp;
// time2, time2_amp), and the columns scroll sideways by one every hor_shift_speed ms,
// mirrored once at the picture's right edge. The sound spectrum can shift the second
// wave's phase (time2_fft_mul) and the sideways offset (hor_fft_mul) column by column, and
// its sum sets how many columns share one band (div1_*, div2_*). All of it follows the
// engine clock: the deck's speed does not change it, and every deck running it moves in step.
//
// Pictures: the registered 32-bit pictures of other owners at least as large as the frame,
// collected once at message 13 (at most 128), or the current frame of deck 0..3. An empty
// list, or the deck's own frame, gives a black frame.
//
// Limits: the spectrum holds 1024 bands; a column past the last band reads the last one.
// Frames of any width are drawn, in runs of 4096 columns.
//
// The procedure is mtadist_proc (sources/module_procs.h): 1 reset, 3 picture keys (Q back,
// W on), 4 render, 5 and 6 the 13 state lines, 11 the two "BLACK" panels, 13 the picture
// list. Registry row "mtadist", enabled by "source_mtadist".
#pragma once

#include "core/input.h"
#include "core/modules.h"
#include "sources/kit/picture_choice.h"

#include <cstddef>
#include <cstdint>

// The state; the field names are the state-line keys.
struct mtadist_state {
    int32_t div1_add;        // base of the first band divisor
    int32_t div1_mul;        // spectrum weight of the first band divisor, in 1/256
    int32_t div2_add;        // base of the second band divisor
    int32_t div2_mul;        // spectrum weight of the second band divisor, in 1/256
    int32_t time1;           // period of the first wave (ms)
    int32_t time1_mul;       // phase step of the first wave per column (ms)
    int32_t time1_amp;       // amplitude of the first wave (picture rows)
    int32_t time2;           // period of the second wave (ms)
    int32_t time2_amp;       // amplitude of the second wave (picture rows)
    int32_t time2_fft_mul;   // spectrum weight of the second wave's phase (ms per band unit)
    int32_t hor_shift_speed; // ms per column of sideways scrolling
    int32_t hor_fft_mul;     // spectrum weight of the sideways offset (columns per band unit)
    int32_t pic;             // picture choice
};
static_assert(sizeof(mtadist_state) == 52);
static_assert(offsetof(mtadist_state, time1) == 16);
static_assert(offsetof(mtadist_state, pic) == 48);

// The working state: the defaults after message 1, edited by the panels.
extern mtadist_state mtadist_working;

// The pictures (message 13), at most 128.
extern source_picture_list mtadist_pictures;

// Message 1: the defaults into st.
void mtadist_defaults(mtadist_state &st);

// The slice of output column i: its height in picture rows and the picture column it shows.
struct mtadist_slice {
    int32_t height, column;
};

// The slice of column i for a picture of pic_w x pic_h, the frame's size and the engine
// time now, with the spectrum (1024 bands) and the two band divisors.
mtadist_slice mtadist_slice_at(const mtadist_state &st, int32_t i, int32_t now, int32_t pic_w, int32_t pic_h,
                               const float *spectrum, int32_t div1, int32_t div2);

// A band divisor: the integer part of mul / 256 x the spectrum's sum + add (single
// precision), 1 when that is 0 or less.
int32_t mtadist_divisor(int32_t mul, int32_t add, float sum);

// Message 4: into frame (render size) for deck row row.
void mtadist_render(const mtadist_state &st, uint32_t *frame, uint32_t row);

// Message 3: Q and W step the picture choice of st.
void mtadist_input(const input_block &in, mtadist_state &st);

// Messages 5 and 6.
void mtadist_lines_write(const module_msg *msg, const mtadist_state &st);
void mtadist_line_read(const char *line, mtadist_state &st);

// Message 11: the two "BLACK" panels bound to the working state.
void mtadist_panels_build(module_msg *msg);
