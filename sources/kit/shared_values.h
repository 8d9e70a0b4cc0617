// shared_values.h: the values that one module edits and others read, module-wide and
// shared by every deck.
//
// shared_colours: the engine's five shared colours, colour 1..5 at index 0..4, each three
// signed 32-bit components 0..255 stored blue, green, red (the order the colors tool's
// pickers bind to), all 255 at start. The colors tool edits them; the picture sources'
// "col" buttons copy colour 1 into their own colour and mk-3d's copies all five. Read them
// by the fields' names (shared_colours[0].red), never by position in the record.
//
// mk3d_dot_settings: mk-3d's three dot layers, group 1..3 at index 0..2; at start size 8,
// sin 5000 and size_sin 5000 in each group, every other field 0. The colors tool edits them;
// mk-3d draws its dot layers with them and writes and reads them as the state lines
// "dot1_col" .. "dot3_size_mul" through mk3d_dot_keys. Nothing resets them while the
// program runs (a deck's reset leaves them).
//
// Threads: the GUI and the state lines write them on the core thread; renders on the
// render workers read them without a lock, one aligned 32-bit (or 8-bit) field at a time,
// so a value may change between two frames.
#pragma once

#include "sources/kit/kit.h"

#include <cstddef>
#include <cstdint>

// ---- The five shared colours ----------------------------------------------------------------

struct shared_colour {
    int32_t blue;
    int32_t green;
    int32_t red;
};
static_assert(sizeof(shared_colour) == 12);
static_assert(offsetof(shared_colour, green) == 4);
static_assert(offsetof(shared_colour, red) == 8);

constexpr int shared_colour_count = 5;
constexpr shared_colour shared_colour_start = {255, 255, 255};

extern shared_colour shared_colours[shared_colour_count];

// Colour number 1..5 (the colors tool's numbering), a copy; white for another number.
shared_colour shared_colour_get(int32_t number);

// A panel's "col" button: colour 1 into the three consecutive bytes red, green, blue at rgb
// (a module's col_r, col_g, col_b), each component's low 8 bits.
void source_colour_take(uint8_t *rgb);

// ---- mk-3d's dot layers -----------------------------------------------------------------

struct mk3d_dot_group {
    int32_t col;       // first dot colour
    int32_t size;      // base size index
    uint8_t size_wrap; // sizes wrap around 0..39 instead of stopping at the ends
    int32_t sin;       // colour cycle period, ms
    int32_t amp;       // colour cycle amplitude
    int32_t mul;       // colour phase between neighbouring dots, ms
    int32_t zsub;      // size taken off per 1024 of depth
    int32_t size_sin;  // size cycle period, ms
    int32_t size_amp;  // size cycle amplitude
    int32_t size_mul;  // size phase between neighbouring dots, ms
};

constexpr int mk3d_dot_group_count = 3;
constexpr mk3d_dot_group mk3d_dot_group_start = {0, 8, 0, 5000, 0, 0, 0, 5000, 0, 0};

extern mk3d_dot_group mk3d_dot_settings[mk3d_dot_group_count];

// The 30 state-line keys of the dot layers, in mk-3d's written order ("dot1_col",
// "dot1_size", "dot1_size_wrap", "dot1_sin", "dot1_amp", "dot1_mul", "dot1_zsub",
// "dot1_size_sin", "dot1_size_amp", "dot1_size_mul", then dot2_ and dot3_), each clamped
// to -10000..10000, size_wrap keeping the low byte. Offsets are into mk3d_dot_settings:
//     source_lines_write(msg, mk3d_dot_settings, mk3d_dot_keys);     // message 5
//     source_line_read(line, mk3d_dot_settings, mk3d_dot_keys);      // message 6
extern const source_key mk3d_dot_keys[mk3d_dot_group_count * 10];

// ---- Start values ---------------------------------------------------------------------------

// Both records back to their start values (the program starts with them; tests call this).
void shared_values_reset();
