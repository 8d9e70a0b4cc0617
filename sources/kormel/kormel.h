// kormel.h: the about screen, the engine's own title and credits picture.
//
// A textured 3D ring turns in the middle of the frame; pulsing red outlines of its faces,
// dotted edge lines in random dark colours that zoom out from the point (320, 240) and leave
// a rising fire trail (a feedback image blurred upwards every render), light streaks drawn
// from the logo's middle row, a luma blur of the logo that breathes, a row-shift wave, the
// credit lines and the engine's logo picture make one composite. The credits, the logo
// picture and the shifted ring are drawn on a 640 x 360 layer that is scaled to the frame
// and luma-keyed over it.
//
// Data (message 0): the model "wendarolith\kormel\kormel.3d", the texture
// "wendarolith\kormel\txt3.tga" (a 32-bit picture 256 wide and at least 255 rows high, of
// which a 128-row window scrolls one row a millisecond), the font strip
// "wendarolith\kormel\fontterminal12.tga" and the logo picture
// "wendarolith\kormel\velm_logo.tga". What fails to load is left out of the picture (a
// missing model leaves a dark frame); a texture of another size is windowed inside its own
// rows.
//
// Its state is module-wide (kormel_working): the mixer calls it outside any deck while the
// "kormel" event has the about screen on (message 2 with the frame's time, then message 4
// into the output frame, row 0), and the executor resets it when switching it on. As a deck
// source it draws the same state on the deck's row (the logo's 3D needs rows 0..3, which
// have face renderers). Every message takes the module's lock, so two renders never share
// the feedback image, the model's vertex records or the scratch frames. The render works in
// two frames and a few rows of its own (render size plus a spare row, and render width; made
// at load or when the render size changes, released at message 9) beside the frame it draws,
// and allocates nothing else.
// Render sizes below 640 x 360 scale what of the layer the frame holds and sample the row
// shift at the frame's last column.
//
// The procedure is kormel_proc (sources/module_procs.h): 0 load, 1 reset, 2 time step,
// 4 render, 9 shut down; its registry row "kormel", always loaded.
#pragma once

#include "core/modules.h"
#include "gfx/picture.h"
#include "r3d/model3d.h"

#include <cstddef>
#include <cstdint>

struct kormel_state {
    float logo_angle_z; // radians: += t * 0.005 a time step of t ms
    float logo_angle_x; // += t * 0.0115
    float wave_phase;   // -= t * 0.0075: the blur amount and the row-shift wave
    float pulse_phase;  // += t * 0.0245436926015625 (a turn in 256 ms): outline shrink, line zoom
    uint8_t dot_phase;  // 0..31, one up every time step: the dotted lines' step
    int32_t texture_row; // 0..127, += t: the texture window's first row
    float logo_camera[16]; // identity moved to (0, 0, -200)
};
static_assert(offsetof(kormel_state, dot_phase) == 16);
static_assert(offsetof(kormel_state, texture_row) == 20);
static_assert(sizeof(kormel_state) == 88);

// The state, module-wide.
extern kormel_state kormel_working;

// What message 0 loads, module-wide.
struct kormel_assets {
    model3d model;
    picture texture;
    picture font;
    picture logo;
};
extern kormel_assets kormel_data;

// Message 0: the assets and the feedback image of the render size.
void kormel_load();

// Message 1: the state zeroed, the camera at (0, 0, -200), the feedback image black.
void kormel_reset();

// Message 2: every field advanced by t ms (the increments in double precision, stored as
// floats); dot_phase advances by one whatever t is.
void kormel_time_step(kormel_state &st, uint8_t t);

// The dotted lines' step of a dot_phase: 2, 3, .., 17 for 0..15, then 17, 16, .., 2.
int32_t kormel_dot_step(uint8_t dot_phase);

// The 128-row window of the texture that texture_row selects: the picture's rows from
// texture_row on (one row a millisecond, 1024 bytes for a 256-wide texture), held inside the
// picture: a picture of fewer rows gives a window of all of them, and the start cycles
// through the rows that leave room for the window. An empty record for a texture that is not
// a 32-bit picture with pixels.
picture kormel_texture_window(const picture &texture, int32_t texture_row);

// The feedback image's blur, in place on width x height pixels, each byte on its own: row
// y - 1 takes (P(x-1, y) + P(x+1, y) + 2 P(x-1, y+1) + 2 P(x, y+1) + 2 P(x+1, y+1)) / 8 for
// y = 1 .. height - 2 and x = 1 .. width - 2, so the picture moves up a row as it blurs; then
// the outer rows and columns become 0.
void kormel_feedback_blur(uint32_t *pixels, int32_t width, int32_t height);

// The credit lines: a style character, then the text; null ends the table. "_" white, "!"
// orange, "-" grey, "=" sand; a line of another first character keeps its row empty.
extern const char *const kormel_credits[];

// The colour (R, G, B) of a style character; false for any other character.
bool kormel_credit_colour(char style, uint8_t rgb[3]);

// Message 4: the about screen into the frame that holder points to, on render channel row.
void kormel_render(uint32_t **holder, uint32_t row);

// Message 9: releases the feedback image and the scratch frames (made again when needed).
void kormel_release_frames();
