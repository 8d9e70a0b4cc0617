// mkschm.h: the mk-schm source, one picture scrolled, panned, zoomed or breathing, or cut
// into a pulsing grid of tiles.
//
// The state's type chooses the motion: 0 scrolls the picture upward with wrap-around, ever
// faster the longer it runs since the reset or the last type button, plus two sine wobbles;
// 1 stretches a window over the whole frame that pans along the picture's diagonal and
// zooms with two sines; 3, 4 and 5 stretch a window that breathes horizontally,
// vertically or both; 6 draws a grid of v2 x v3 tiles of the picture, each pulsing in size;
// 2 and others draw nothing. Windows are stretched bilinearly. Message 2 computes the window
// (or the scroll offset) from the engine clock, message 4 draws it; the deck's speed has no
// effect. The frame is not cleared first: what a type leaves uncovered keeps its content.
//
// Pictures: the registered 32-bit pictures of other owners (owner tag "mkscheme"),
// collected once at message 13 (at most 1024; later registrations are not seen), or the
// previous frame of deck 0..3 (choices -1..-4). A choice that names no picture (the row's
// own deck, an empty list, one at or beyond the count) clears the frame; the time step then
// takes the render size as the picture size.
//
// Limits: periods and divisors that a state line sets to 0 count as 1 (a sine of period 0
// stays 0). The scroll's growing increment is computed in 64 bits. The tile grid holds at
// most one cell per frame pixel, a tile's pulse at most 512 (twice a cell, the panel's
// limit) and a tile at most the frame, so the row's work frame is never overrun; tiles
// narrower or lower than a pixel of the picture are skipped. Windows are fitted to the
// picture the render finds, also when the choice changed after the time step.
//
// The procedure is mkscheme_proc (sources/module_procs.h): 1 reset, 2 time step, 3 picture
// keys (Q back, W on), 4 render, 5 and 6 the 12 state lines, 11 the two "BLACK" panels, 13
// the picture list. Registry row "mk-schm", enabled by "source_mk-schm"; its log lines
// begin with "MK-Scheme".
#pragma once

#include "core/input.h"
#include "core/modules.h"
#include "sources/kit/picture_choice.h"

#include <cstddef>
#include <cstdint>

// The state; the field names are the state-line keys where there is one.
struct mkscheme_state {
    int32_t scheme;    // picture choice
    int32_t time_base; // engine ms at the last reset or type button
    int32_t win_x;     // type 0: scroll offset in picture rows; types 3, 5: window's left column
    int32_t win_y;     // types 4, 5: window's top row
    int32_t type;      // 0..6
    int32_t v1, v2, v3, v4, v5, v6, v7, v8, v9; // parameters, meaning by type
    int32_t pan_x, pan_y; // type 1: the window's corner in the picture
    int32_t win_w, win_h; // types 1, 3, 4, 5: window size in picture pixels
    uint8_t keep_bg;      // kept, written and shown; the drawing does not use it
};
static_assert(sizeof(mkscheme_state) == 76);
static_assert(offsetof(mkscheme_state, v1) == 20);
static_assert(offsetof(mkscheme_state, keep_bg) == 72);

// The working state: the defaults after message 1, edited by the panels.
extern mkscheme_state mkscheme_working;

// The pictures (message 13), at most 1024.
extern source_picture_list mkscheme_pictures;

// Message 1: the defaults into st, time_base the engine time now; win_x and win_y stay.
void mkscheme_defaults(mkscheme_state &st, int32_t now);

// Message 2: the window or scroll offset of st's type at engine time now, for the picture
// st.scheme names (the render size for a deck frame or no picture).
void mkscheme_motion_step(mkscheme_state &st, int32_t now);

// Message 4: st's picture drawn into frame (render size) for deck row row.
void mkscheme_render(const mkscheme_state &st, uint32_t *frame, uint32_t row);

// Message 3: the picture keys, on st.
void mkscheme_input(const input_block &in, mkscheme_state &st);

// Messages 5 and 6.
void mkscheme_lines_write(const module_msg *msg, const mkscheme_state &st);
void mkscheme_state_parse(const char *line, mkscheme_state &st);

// Message 11: the two "BLACK" panels bound to the working state.
void mkscheme_panels_build(module_msg *msg);

// The panel actions, on the working state: "prev" (0) and "next" (1) of the picture, and
// "fx--" (0) and "fx++" (1) of the type, which also sets the grid's defaults on arriving
// at type 6, runs a time step and restarts time_base.
void mkscheme_picture_step(int32_t button);
void mkscheme_type_step(int32_t button);
