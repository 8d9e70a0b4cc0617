// picmaze.h: the picmaze source, 256 walkers revealing two pictures along their paths.
//
// Each deck owns 256 walkers that move over the frame in straight horizontal or vertical
// segments of random length at a fixed speed (v5 ms a pixel), turning at random at the end
// of a segment or at an edge; their positions follow the engine clock, not the deck's speed.
// A render draws, for the first `slides` walkers, either short strips of the two chosen
// pictures laid across each walker's path (type 0: pic1 along horizontal moves, pic2 along
// vertical ones) or lines between walker pairs textured with both pictures (type 1). With
// keep_bg the drawing piles up in the row's background frame (source_bg_frame) into a maze;
// levels darkens the whole frame every render, so old paths fade. The overlay adds discs
// (type 0) or mirrored lines (type 1) in one colour between walkers that come close.
//
// Pictures: the registered 32-bit pictures of other owners, collected once at message 13
// (at most 1024; later registrations are not seen), or the previous frame of deck 0..3
// (choices -1..-4). A choice that names no picture (the row's own deck, an empty list, one
// at or beyond the count) draws no picture that render; levels, the background copies and
// the disc overlay still run.
//
// Limits: periods and sizes that a state line sets to 0 count as 1 (a speed of 0 ms a pixel
// keeps the walkers where they are). Frames of any size: everything is clipped to the frame.
//
// The procedure is picmaze_proc (sources/module_procs.h): 1 reset, 2 walker step, 3 picture
// keys (W/Q pic1 on/back, S/A pic2, X/Z pic1 and pic2 together), 4 render, 5 and 6 state
// lines, 9 releases the background frames, 11 the two "PICMAZE" panels, 13 the picture list.
// Registry row "picmaze", enabled by "source_picmaze".
#pragma once

#include "core/input.h"
#include "core/modules.h"
#include "sources/kit/picture_choice.h"

#include <cstdint>

struct picture;

// One walker, nine 32-bit fields.
struct picmaze_walker {
    int32_t start_x, start_y; // where the current segment began
    int32_t x, y;             // position; 0 until the first time step
    int32_t dir;              // 0 right (+x), 1 left, 2 down (+y), 3 up
    int32_t start_time;       // engine ms at the segment's start; -1 not started
    int32_t steps;            // segment length in pixels
    int32_t step_ms;          // ms per pixel of this segment
    int32_t width;            // strip width of the walker at the last type 0 render
};
static_assert(sizeof(picmaze_walker) == 36);

constexpr int picmaze_walker_count = 256;

// The state; the field names are the state-line keys (strip_jitter has none).
struct picmaze_state {
    int32_t slides; // walkers drawn: 0 .. slides - 1
    int32_t type;   // 0 strips, 1 textured lines, other values draw nothing
    int32_t v1;     // type 1: horizontal texture pan, 256ths of the picture's excess width
    int32_t v2;     // type 1: vertical texture pan, 256ths of the excess height
    int32_t v3;     // shortest segment (pixels)
    int32_t v4;     // random part of a segment's length
    int32_t v5;     // ms per pixel of walker movement
    int32_t v6;     // type 0: base strip width
    int32_t v7;     // type 0: period of the strip-width swing (ms)
    int32_t v8;     // type 0: lag of that swing per walker number (ms)
    int32_t v9;     // type 0: strip-width swing (pixels)
    int32_t v10;    // period of the picture weight swing (ms)
    int32_t v11;    // picture weight swing
    int32_t v12;    // picture weight base
    int32_t v13;    // overlay: largest walker distance (exclusive)
    int32_t v14;    // period of the horizontal picture pan (ms)
    int32_t v15;    // type 1: period of the vertical picture pan (ms)
    int32_t v16;    // overlay alpha factor
    int32_t strip_jitter; // type 0: range of a random amount added to each strip width
    uint8_t keep_bg;
    uint8_t overlay;
    uint8_t mid;  // centre each strip on the path
    uint8_t skew; // shift horizontal walkers' strips down with the pan
    int32_t levels; // brightness factor 0..255 after drawing; 255 leaves the frame
    picmaze_walker walkers[picmaze_walker_count];
    uint8_t col_r, col_g, col_b; // overlay colour, consecutive
    int32_t pic1, pic2;          // picture choices
    // Working fields of a type 1 render, read back by picmaze_texel_cb through the instance.
    const picture *cb_picture; // valid only during the render that set it
    int32_t cb_index;          // the choice cb_picture came from
    int32_t cb_off_x, cb_off_y;
};

// The working state: the defaults after message 1, edited by the panels.
extern picmaze_state picmaze_working;

// The registered pictures (message 13), at most 1024.
extern source_picture_list picmaze_pictures;

// Message 1: defaults and 256 new random walkers for the render size into st (four draws of
// sys_rand per walker, in walker order).
void picmaze_reset(picmaze_state &st);

// Message 2: every walker moves to where the engine time now puts it on its segment, or
// starts a new segment (a new direction and length, two draws of sys_rand) at an edge or at
// the segment's end.
void picmaze_walkers_step(picmaze_state &st, int32_t now);

// Message 4: into frame (render size) for deck row row.
void picmaze_render(picmaze_state &st, uint32_t *frame, uint32_t row);

// The colour of one position of a type 1 line: the texel of st.cb_picture under frame pixel
// (x, y) moved by (cb_off_x, cb_off_y), tiled, each byte scaled by the line's shade through
// coltab row shade >> 1; a deck frame's texel counts as opaque. user is the picmaze_state.
uint32_t picmaze_texel_cb(int32_t offset, int32_t x, int32_t y, void *user, int32_t shade);

// Message 3: the picture keys, on st.
void picmaze_input(const input_block &in, picmaze_state &st);

// Messages 5 and 6.
void picmaze_lines_write(const module_msg *msg, const picmaze_state &st);
void picmaze_line_read(const char *line, picmaze_state &st);

// Message 11: the two "PICMAZE" panels bound to the working state.
void picmaze_panels_build(module_msg *msg);

// The panel actions, on the working state: the "prev" (0) and "next" (1) buttons of pic1 and
// pic2, "fx++" (0) and "fx--" (1), and "col" (shared colour 1 into col_r, col_g, col_b).
void picmaze_pic1_step(int32_t button);
void picmaze_pic2_step(int32_t button);
void picmaze_type_step(int32_t button);
void picmaze_colour_take();
