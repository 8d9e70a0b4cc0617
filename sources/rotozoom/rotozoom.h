// rotozoom.h: the rotozoom source, two tiled pictures turned and zoomed, mixed by ten blends.
//
// Each picture covers the whole frame, tiled without seams, turned by a start angle, a
// constant rotation and a sine oscillation, zoomed by a start zoom and a sine oscillation,
// all from the engine clock. Picture 1 is drawn into the row's work frame, picture 2 into
// the deck's frame, and the two are mixed at a level (alfa plus its own oscillation) by one
// of ten blends (sources/kit/blend.h); at level 255 the work frame is exchanged into the
// deck, at level 0 picture 2 shows alone.
//
// Pictures: "rotozoom\list.txt" names files of the folder "rotozoom", one a line, loaded at
// message 0 and registered under the tag "rotozoom"; then the registered 32-bit pictures of
// other owners (message 13) and those announced later (message 14), up to 1024.
//
// Limits: state lines are held to the panel's ranges; the zoom is bounded at the render to
// less than the picture's smaller side (beyond it one step would pass a whole tile); an index
// outside the list (a copied state) draws nothing; keys do nothing on an empty list. The
// scratch row 6 has no work frame: there the deck shows one picture unmixed.
//
// The procedure is rotozoom_proc (sources/module_procs.h): 0 load, 1 reset, 3 keys,
// 4 render, 5 and 6 the 26 state lines, 11 the two "BLACK" panels, 13 and 14 the picture
// list. Registry row "rotozoom", enabled by "source_rotozoom".
#pragma once

#include "core/modules.h"
#include "sources/kit/picture_choice.h"

#include <cstdint>

struct input_block;
struct picture;

// The state; the field names are the state-line keys.
struct rotozoom_state {
    int32_t blend;          // 0..9
    int32_t alfa;           // mix level, 0 picture 2 .. 255 picture 1
    int32_t alfa_t, alfa_a; // its oscillation: period (ms, 0 none), amplitude
    int32_t p1, p2;         // list indexes
    int32_t x1, y1, x2, y2; // placement offsets (frame pixels)
    uint8_t adir1, adir2;   // non-zero reverses the angle's sign
    int32_t ans1, ans2;     // start angle in 1/256 turn
    int32_t anp1, anp2;     // constant rotation period (ms, 0 none)
    int32_t ant1, ant2;     // angle oscillation period (ms, 0 none)
    int32_t ana1, ana2;     // its amplitude in 1/128 radian
    int32_t zms1, zms2;     // start zoom in 1/128
    int32_t zmt1, zmt2;     // zoom oscillation period (ms, 0 none)
    int32_t zma1, zma2;     // its amplitude in 1/256
};

extern rotozoom_state rotozoom_working;
extern source_picture_list rotozoom_pictures;

// Message 0: loads "rotozoom\list.txt" and its pictures (kept until the program ends).
void rotozoom_list_load();

// Message 1: the defaults.
void rotozoom_reset(rotozoom_state &st);

// Message 3: Q/W and A/S step the pictures within the list, Z/X the blend.
void rotozoom_input(const input_block &in, rotozoom_state &st);

// The mix level at engine time t: alfa plus its oscillation, held to 0..255.
int32_t rotozoom_level(const rotozoom_state &st, int32_t t);

// One picture's angle (radians) and zoom (picture pixels per frame pixel) at time t.
struct rotozoom_turn {
    float angle, zoom;
};
rotozoom_turn rotozoom_turn_of(const rotozoom_state &st, int which, int32_t t);

// The zoom held to less than the picture's smaller side, where one 16.16 step stays within
// a tile.
float rotozoom_zoom_bound(float zoom, const picture &pic);

// Message 4: composes the frame held by slot for deck row row at engine time t; may
// exchange *slot with the row's work frame.
void rotozoom_render(const rotozoom_state &st, uint32_t **slot, uint32_t row, int32_t t);

// Messages 5 and 6.
void rotozoom_state_write(const module_msg *msg, const rotozoom_state &st);
void rotozoom_state_parse(const char *line, rotozoom_state &st);

// Message 11.
void rotozoom_panel_build(module_msg *msg);
