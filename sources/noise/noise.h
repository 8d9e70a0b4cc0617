// noise.h: the noise source, which scrolls a picture over its own previous output.
//
// Each frame shows one picture of the module's list (or the previous frame of another deck):
// read from a scroll position that jumps by a large step every time step, every row shifted
// sideways by a sine of the engine clock, a steady shear and random jitter, and blended
// through the blend table over what the source drew the frame before, which it keeps in the
// row's channel work frame. The picture stays fixed, is drawn at random, or comes from an
// eight-entry sequence that the digit keys record.
//
// The list: the pictures of "noise\list.txt" (or of the file the key "noise_list" names),
// fitted to the frame width at message 0, then the registered 32-bit pictures of other owners
// at least the frame wide (message 13, and each one announced by message 14); at most 1024.
// Pictures of 8 rows or fewer are never taken: their scroll range would be empty.
//
// Limits kept against state lines: the integers are held to their panel items' ranges (the
// scroll steps' to 1 .. 4H and -4H .. 4H); an attr_hadd_freq of 0 gives the sine 0; the
// blend rows stay within 0..127 (0..255 for "burn"); a seq entry outside -4 .. count - 1
// shows the deck's own choice (pic) instead; attr_pos out of any range is brought back into
// it.
//
// The procedure is noise_proc (sources/module_procs.h), registry row "noise", enabled by
// "source_noise": 0 load, 1 reset, 2 time step, 3 keys, 4 render, 5 and 6 state lines,
// 11 two "NOISE" panels, 13 and 14 the registered pictures.
#pragma once

#include "core/modules.h"
#include "sources/kit/picture_choice.h"

#include <cstddef>
#include <cstdint>

struct input_block;

struct noise_state {
    int32_t pic;        // 0..count - 1 a list entry, -1..-4 the previous frame of deck 0..3
    uint8_t pic_rand;   // three frames in four show a random entry
    uint8_t pic_seq;    // every frame shows a random entry of seq (before pic_rand)
    int32_t seq[8];     // choices recorded by the digit keys
    uint8_t seq_pos;    // the seq entry the next recorded choice takes
    double attr_pos;    // scroll position in pixels from the picture's first pixel
    int32_t attr_add;   // the two factors of the scroll speed
    int32_t attr_addw;
    int32_t attr_hadd;  // every row's sideways shift, 1/256 pixel
    int32_t attr_hadd_freq; // period of the shift's sine, ms
    int32_t attr_hadd_amp;  // its amplitude, 1/256 pixel
    int32_t attr_hadd_rand; // span of a random shift drawn once a frame
    int32_t attr_hadd_rand_line; // and once a row
    int32_t attr_hadd_line; // growth of an extra shift from row to row, 1/256 pixel
    int32_t attr_blur;      // blend-table row of the previous output
    int32_t attr_blur_rand; // span of a random increase of it, once a frame
    uint8_t attr_blur_type; // 0: the picture takes row 127 - a; else ("burn") both take row a
    uint8_t attr_static;    // the scroll position is not applied
    uint8_t attr_solid;     // reading past the last row wraps around (else restarts at the top)
};
static_assert(offsetof(noise_state, seq) == 8);
static_assert(offsetof(noise_state, attr_pos) == 48);
static_assert(offsetof(noise_state, attr_blur_type) == 96);
static_assert(sizeof(noise_state) == 104);

// The working state: the defaults after message 1, edited by the keys and the panels.
extern noise_state noise_working;

// The module-wide picture list (cap 1024).
extern source_picture_list noise_pictures;

// Writes the defaults into st; attr_add and attr_addw from the render size.
void noise_defaults(noise_state &st);

// Message 0: reads the list file and appends its pictures, fitted to the render size.
void noise_list_load();

// Message 13 and 14: the registered pictures that the source takes (32-bit, at least the
// frame wide, more than 8 rows).
void noise_collect();
void noise_take(const module_msg *msg);

// Forgets the list and frees the pictures message 0 loaded (for tests; the program keeps
// them to its end).
void noise_forget_pictures();

// Message 2: advances the scroll position by ms milliseconds.
void noise_time_step(noise_state &st, int32_t ms);

// Message 3: one key, on the working state.
void noise_input(const input_block &in);

// Message 4: one frame into frame, for the deck in row.
void noise_render(const noise_state &st, uint32_t *frame, uint32_t row);

// Messages 5 and 6.
void noise_lines_write(const module_msg *msg, const noise_state &st);
void noise_line_read(const char *line, noise_state &st);

// Message 11: the two "NOISE" panels.
void noise_build_panels(module_msg *msg);
