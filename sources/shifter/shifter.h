// shifter.h: the shifter source, a feedback stage on the deck's own frame.
//
// The shifter draws no picture of its own: every render transforms the frame as the last
// render left it. In order: it clears it (key I, or every clear_count renders), fades it
// through row fade_speed + fade_satur of the blend table (127 leaves it; with hold only
// while the mixer's cross-fade is not 0), scrolls it with wrap-around by the accumulated
// position plus the extra offset shift_x, shift_y scaled by (64 - smooth) / 64 (so the
// position acts as a speed), pulls every pixel through the twirl map, moves pixels back
// along the rows by the shift picture, and lets colours rise like flames (fire). The
// position grows by step_x, step_y at every time step; keys, the deck's relative knobs, the
// MIDI touchpad and drags with the second mouse button set position, speed and offset.
//
// Data: "shifter\twirl_x.tga" and "shifter\twirl_y.tga" make the twirl map (each grey byte
// b moves the source by (b >> 5) - 4 pixels across and b >> 5 down, held to the frame) and
// "shifter\shift.tga" the shift picture, all grey and scaled to the render size at message
// 0. A map that did not load, or was made for another render size, does nothing.
//
// Frames: the steps that move pixels write into the row's channel work frame and exchange
// it with the deck's frame; in the scratch row 6, which has none, they are left out. The
// fade level is held to the blend table's 384 rows; the shift step wraps the pixels before
// the frame's start to its end.
//
// The procedure is shifter_proc (sources/module_procs.h): 0 load, 1 reset, 2 time step,
// 3 input, 4 render, 5 and 6 state lines, 11 the two "SHIFTER" panels. Registry row
// "shifter", enabled by "source_shifter".
#pragma once

#include "core/input.h"
#include "core/modules.h"
#include "gfx/picture.h"

#include <cstdint>

struct shifter_state {
    float pos_x, pos_y;        // accumulated scroll position (pixels)
    int32_t shift_x, shift_y;  // extra offset from keys, touchpad and panel
    int32_t smooth;            // scales the extra offset by (64 - smooth) / 64; reset leaves it
    float step_x, step_y;      // added to the position at every time step
    int32_t pulse_x, pulse_y;  // set by the pulse keys and kept in the state lines only
    int32_t fade_speed;        // first part of the fade row
    int32_t fade_satur;        // second part of the fade row
    int32_t drag_x, drag_y;    // mouse position at the last drag event; reset leaves them
    uint8_t wrap;              // kept and saved only
    uint8_t hold;              // fade only while the mixer's cross-fade is not 0
    uint8_t clear_now;         // clear the frame at the next render
    int32_t clear_count;       // clear every clear_count renders; 0 never
    uint8_t clear_left;        // renders left until the next periodic clear
    uint8_t twirl;             // apply the twirl map
    uint8_t twirl_hold;        // twirl only while the mixer's cross-fade is not 0
    uint8_t shift;             // apply the shift picture
    uint8_t fire;              // apply the fire filter
};

// The working state: the defaults after message 1, edited by the panels.
extern shifter_state shifter_working;

// The module-wide maps of message 0, for the render size they were made at: the twirl map
// (source pixel index of every pixel) and the shift picture (grey, one byte a pixel).
struct shifter_maps {
    int32_t width, height;
    int32_t *twirl;   // width * height entries, or null
    picture shift;    // type 1, width x height, or no pixels
};
extern shifter_maps shifter_data;

// Message 0: the three grey pictures loaded at the render size and the twirl map built
// (whatever was loaded before released first).
void shifter_load();

// The maps released (shifter_data emptied).
void shifter_maps_release();

// The twirl map's entry for grey bytes a (twirl_x) and b (twirl_y) at pixel (x, y) of a
// width x height frame.
int32_t shifter_twirl_entry(int32_t x, int32_t y, uint8_t a, uint8_t b, int32_t width, int32_t height);

// Message 1: the defaults into st, smooth, drag_x and drag_y as they were.
void shifter_defaults(shifter_state &st);

// Message 2: the position moves by the step.
void shifter_time_step(shifter_state &st);

// Message 4: the deck's frame (*holder, render size) transformed for deck row row; the
// moving steps exchange *holder with the row's channel work frame.
void shifter_render(shifter_state &st, uint32_t *&frame, uint32_t row);

// Message 3: keys, knobs, touchpad and drags for the deck in row row.
void shifter_input(const input_block &in, shifter_state &st, uint32_t row);

// Messages 5 and 6.
void shifter_lines_write(const module_msg *msg, const shifter_state &st);
void shifter_line_read(const char *line, shifter_state &st);

// Message 11: the two "SHIFTER" panels bound to the working state, each with its own 80 x 60
// preview picture.
void shifter_panels_build(module_msg *msg);

// The panel's reset labels on the working state: 0 both offsets, 1 shift_x, 2 shift_y.
void shifter_offset_reset(int32_t label);
