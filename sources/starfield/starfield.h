// starfield.h: the starfield source, a star field with fading trails or a spiral of dots.
//
// Type 0, the star field: 1024 grey stars, each born at a random place at least 8 pixels
// from the centre on each axis, fly away from the centre along a straight line, k = age^2 /
// 100000 pixels after their birth (age in ms of the engine clock), pulsing from black to
// white and back every 100 pixels of travel; every render darkens the frame to 220/256
// first, so the stars leave trails, or clears it when this row's previous star-field render
// lies more than 1000 ms back (the first counts as one at -1 ms). A star that leaves the
// frame is born again at once.
// Any other type, the dot spiral: 50000 white dots along a curve from (100, 100) whose
// steps turn with the square of the curve parameter, wrapped round the frame edges, then
// softened by an 8-neighbour blur; the same engine time gives the same picture.
//
// The stars and the centre live in the deck's state: every deck flies its own field, round
// the frame's middle after a reset and round the mouse after a mouse event. Keys 1 and 2
// (without Ctrl) choose the star field and the spiral.
//
// Limits: births draw at most 64 times on an axis and then keep the last draw, so frames
// of 16 pixels or less (where no place is 8 pixels from the centre) neither divide by zero
// nor loop; their stars fly off at once and are born again. The spiral's blur works through
// the row's channel work frame: the scratch row 6 shows the spiral unblurred.
//
// The procedure is starfield_proc (sources/module_procs.h): 1 reset, 3 input, 4 render, 6 the
// state line "type"; its registry row "starfield", enabled by "source_starfield".
#pragma once

#include "core/input.h"
#include "core/modules.h"

#include <cstddef>
#include <cstdint>

constexpr int32_t starfield_star_count = 1024;

struct starfield_star {
    float x, y;   // offset from the centre at birth
    float dx, dy; // unit vector along the offset: the direction of flight
    int32_t birth; // engine time of the birth, ms
};
static_assert(sizeof(starfield_star) == 20);

struct starfield_state {
    uint8_t type; // "type" 0..3: 0 star field, else the dot spiral
    starfield_star stars[starfield_star_count];
    int32_t centre_x, centre_y; // frame pixels
};
static_assert(offsetof(starfield_state, stars) == 4);
static_assert(offsetof(starfield_state, centre_x) == 4 + 20 * 1024);
static_assert(sizeof(starfield_state) == 20492);

// The working state: after message 1 the frame's middle as centre, every star born at the
// reset's time, type 1.
extern starfield_state starfield_working;

// Message 1: the defaults of st at engine time now.
void starfield_defaults(starfield_state &st, int32_t now);

// A new birth of star at engine time now round the centre of st, in a frame of width x
// height, with the calling thread's random generator (x first, then y).
void starfield_birth(starfield_star &star, const starfield_state &st, int32_t now, int32_t width, int32_t height);

// Message 3: keys 1 and 2 set the type, a mouse event moves the centre.
void starfield_input(const input_block &in, starfield_state &st);

// Message 4: the picture of st's type into the frame the holder points to, at engine time
// now, on deck row (the spiral's blur exchanges the holder's frame with the row's channel
// work frame). Nothing without a frame.
void starfield_render(starfield_state &st, uint32_t **holder, uint32_t row, int32_t now);
// Forgets every deck row's last star-field render, as at start (tests; the program keeps the
// times to its end).
void starfield_rows_forget();

// Message 6: "type", clamped to 0..3.
void starfield_line_read(const char *line, starfield_state &st);
