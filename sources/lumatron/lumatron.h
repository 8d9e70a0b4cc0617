// lumatron.h: the lumatron source, two pictures cut out by luminance bands of the first.
//
// The luminance of picture 1 gives two masks: the pixels whose luminance lies in band 1
// show picture 1, those in band 2 show picture 2. Each masked layer is a whole frame laid
// over black at an offset that drifts at its own speed (pixels per ms of the deck's time)
// and wraps around the frame; it is clipped at the frame's edges. Layer 2 lies over layer 1.
// With keep_bg the deck's background frame holds the last output, which a failed picture
// choice shows again.
//
// Pictures: the registered 32-bit pictures of other owners of exactly the render size,
// collected at message 13 (up to 1024), or the previous frames of decks 0..3 (choices
// -1..-4). Pictures registered later never join.
//
// Limits: a picture that is not of the render size at the render (the size changed) draws
// nothing; offsets far outside the frame clip the layer away. The luminance plane lives in
// a buffer per deck row, made at the row's first render and freed at message 9; the keyed
// layer is built in the row's work frame (rows 0..5; the scratch row 6 draws nothing).
//
// The procedure is lumatron_proc (sources/module_procs.h): 1 reset, 2 drift, 3 keys,
// 4 render, 5 and 6 the seven state lines, 9 frees, 11 the two "lumatron" panels, 13 the
// picture list. Registry row "lumatron", enabled by "source_lumatron".
#pragma once

#include "core/modules.h"
#include "sources/kit/picture_choice.h"

#include <cstdint>

struct input_block;

// The state; fields with a state-line key bear its name.
struct lumatron_state {
    int32_t pic1, pic2;
    int32_t pos1_x, pos1_y;
    int32_t pos2_x, pos2_y;
    int32_t speed1_x, speed1_y;
    int32_t range1_start, range1_end; // luminance band of layer 1 (low bytes, inclusive)
    int32_t speed2_x, speed2_y;
    int32_t range2_start, range2_end;
    uint8_t keep_bg;
    uint8_t overlay;             // kept and written; the render does not use it
    uint8_t col_r, col_g, col_b; // kept and written; the render does not use them
};

extern lumatron_state lumatron_working;
extern source_picture_list lumatron_pictures;

// Message 1: the defaults.
void lumatron_reset(lumatron_state &st);

// Message 2: the layers drift by ms x speed and wrap once around the frame.
void lumatron_drift(lumatron_state &st, int32_t ms);

// Message 4: composes the deck frame of row row.
void lumatron_render(const lumatron_state &st, uint32_t *frame, uint32_t row);

// Message 9: the luminance planes.
void lumatron_free();

// Messages 5 and 6.
void lumatron_state_write(const module_msg *msg, const lumatron_state &st);
void lumatron_state_parse(const char *line, lumatron_state &st);

// Message 11 and the panels' actions.
void lumatron_panel_build(module_msg *msg);
void lumatron_pic1_step(int32_t button);
void lumatron_pic2_step(int32_t button);
void lumatron_colour_take();
