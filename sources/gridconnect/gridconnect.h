// gridconnect.h: the gridconnect source, six copies of one 3D model joined by thin lines.
//
// The model "gridconnect\grid.3d" (read at message 0) is placed six times around a frame that
// tumbles slowly with the engine clock: two copies on each axis of the frame, 100 units from
// the point 100 units below its origin, the four side copies turned a quarter turn, so a flat
// grid reaching 100 units makes the six faces of a cube of edge 200. Each copy is culled and
// projected with the software 3D engine on the deck's row as render channel; no face is
// drawn, only the projected vertices count. The render fills the frame with the background
// colour and joins vertex i of one copy with vertex i of others by antialiased lines in the
// pen colour at alpha 64: type 0 between opposite copies, each line stretched and shrunk
// about its middle by two waves of the clock with a phase of its own; type 1 a ring through
// all six copies.
//
// Limits: only the model's first object is used, and of it the first 1024 vertices (the rest
// are left out). A model that did not load (or has no vertices) leaves the background alone.
// The render rewrites the model's object matrix and vertex records, so every deck row has a
// copy of the model of its own (and its own point lists): decks on several render threads
// never share what they write, and a vertex that the view leaves out keeps the position its
// own row last gave it.
//
// The procedure is gridconnect_proc (sources/module_procs.h): 0 load, 1 reset, 4 render,
// 5 write and 6 read the state lines, 11 the panel "BLACK"; its registry row "gridconnect",
// enabled by "source_gridconnect".
#pragma once

#include "core/modules.h"
#include "r3d/model3d.h"

#include <cstddef>
#include <cstdint>

// The state; colours are stored blue, green, red.
struct gridconnect_state {
    int32_t type;       // "type" 0..1: 0 lines between opposite copies, 1 the ring
    int32_t col_bg[3];  // "col_bg_b", "col_bg_g", "col_bg_r" 0..255
    int32_t col_pen[3]; // "col_pen_b", "col_pen_g", "col_pen_r" 0..255
    int32_t distance;   // "distance" -1000..1000: the camera's z in world units
};
static_assert(sizeof(gridconnect_state) == 32);
static_assert(offsetof(gridconnect_state, col_pen) == 16);
static_assert(offsetof(gridconnect_state, distance) == 28);

// The most vertices of the model a copy uses.
constexpr int32_t gridconnect_max_points = 1024;

// The working state: the defaults after message 1 (type 0, background black, pen 192 grey,
// distance -150), edited by the panel.
extern gridconnect_state gridconnect_working;

// The deck rows (0..6) that have a copy of the model; a deck in another row draws only the
// background.
constexpr int gridconnect_rows = 7;

// The model read at message 0, one copy per deck row.
extern model3d gridconnect_models[gridconnect_rows];

// Message 0: reads the model into every row's copy (the loader logs "3D model fileread
// error %s" once when it cannot).
void gridconnect_load();

// Message 4: the background, then the lines of the deck's state, on render channel row at
// engine time now. Nothing without a frame.
void gridconnect_render(const gridconnect_state &st, uint32_t *frame, uint32_t row, int32_t now);

// The face renderer the render registers for its channel: the face's projected triangle
// outlined in white at full alpha into the frame user points to.
void gridconnect_face_outline_cb(void *user, int channel, obj3d_face *face);

// Message 5: "type", "col_bg_r" .. "col_bg_b", "col_pen_r" .. "col_pen_b", "distance".
void gridconnect_lines_write(const module_msg *msg, const gridconnect_state &st);

// Message 6: one state line, clamped to the field's range.
void gridconnect_line_read(const char *line, gridconnect_state &st);

// Message 11: the panel "BLACK" in the first slot, bound to the working state.
void gridconnect_build_panel(module_msg *msg);
