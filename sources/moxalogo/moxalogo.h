// moxalogo.h: the moxalogo source, a client logo assembled from flying discs.
//
// Message 0 loads the logo pictures ("moxalogo\moxalogo_sm.tga" twice, "colors.tga",
// "android.tga", the mask "moxalogo_bw_sm.tga") and three models, packs the mask's opaque
// black pixels (0xFF000000) with circles from a fixed seed, lifts every circle to a 3D disc
// that projects back onto it (focal length 4096), builds random walks over the logo mesh and
// tabulates three eased curves. The mask and the colour picture must be 32-bit, exactly the
// render width wide and at least the render height high; otherwise the packing is skipped
// (logged) and the scene has no discs.
//
// After a reset each deck flies the discs into the logo over 5120 ms (a curve step every
// 5 ms); the nearer discs (load depth below 768) detach one after another and grow without
// end. The per-frame disc fields and the detach marks are kept per deck row, so decks that
// show the source at once do not disturb each other.
//
// The walk drawings (ribbon and wobbling line) and the tiled fly-in of the logo are called
// by no message; a caller passes a frame, a transformed mesh and its parameters.
// The procedure is moxalogo_proc (sources/module_procs.h), registry row "moxalogo"; message 9
// frees the drawing's work tables.
//
// Map of moxalogo's discs, drawn as one list of soft discs a frame (draw_soft_discs,
// gfx/disc.h and gfx/soft_discs.cpp: the disc family's one drawing with more than one way
// through). No vector width is read on the way: every path is scalar.
//
// Stages of draw_soft_discs(frame, discs, colour, alpha):
//   1. backward pass, last disc to first: what the discs after disc k settle, a bit per pixel
//      (a span's own pixels at alpha 255, a pixel lowered 255 times with nothing between);
//      disc k keeps the box of its pixels they leave open;
//   2. forward pass, first disc to last: each disc's spans over the open columns of the rows
//      of its box, its spans that reach the last column, its ring steps that reach the box,
//      the last column or the bottom row; the bottom row's one-step darkenings are gathered
//      and applied before a ring blends there and at the end.
// Paths, in the order they are chosen:
//   | path                                 | condition                                         |
//   |--------------------------------------|---------------------------------------------------|
//   | plain: draw_disc + draw_disc_aa each | the reference; also any table entry a test swaps  |
//   |                                      | in for source_draw.soft_discs                     |
//   | disc skipped whole                   | every row settled by later discs (all_rows_full)  |
//   | spans settle nothing                 | alpha & 0xFF != 255: only the darkenings count    |
//   | small ring drawn whole               | disc partly open, ring's last step <= 64          |
//   | ring steps in the open box only      | any other ring                                    |
// Settings that reach it: moxalogo has no state lines and its panel is the help box alone;
// the list comes from the scene's clock (the flight, then detached discs growing without
// end), always white at alpha 255. Other alphas and colours only from tests.
// Held to the plain path by tests/gfx/soft_discs_test.cpp (SoftDiscs.*: random lists of
// small and huge discs across every edge at alphas 255, 200 and 511, and the edge cases
// named in each test) and by tests/sources/moxalogo (render against draw_recorder's calls).
// The work tables (settled pixels, bottom-row sums, open boxes) are each drawing thread's,
// kept from frame to frame; message 9 frees them all (soft_discs_release, gfx/soft_discs.h)
// with the rows' frame lists.
#pragma once

#include "core/modules.h"
#include "gfx/disc.h"
#include "gfx/picture.h"
#include "r3d/model3d.h"

#include <cstddef>
#include <cstdint>
#include <vector>

struct moxalogo_state {
    int32_t unused0[2];
    int32_t start_ms; // engine clock at the reset
    int32_t unused1[16];
};
static_assert(sizeof(moxalogo_state) == 76);
static_assert(offsetof(moxalogo_state, start_ms) == 8);

struct moxalogo_circle {
    int32_t x, y, r;
    uint8_t red, green, blue;
};

struct moxalogo_disc {
    float x, y, z;  // load position in camera space
    float size;     // radius in camera-space units
    float tx, ty, tz;
    float sx, sy;
    float frozen_offset;
    int32_t detach_ms; // 0 while attached
    uint8_t red, green, blue;
};

constexpr int32_t moxalogo_circle_limit = 131072;
// Deck rows whose disc fields are kept (the engine renders rows 0..5).
constexpr int moxalogo_rows = 8;
constexpr int moxalogo_curve_samples = 1025;
constexpr int32_t moxalogo_walk_length = 64;

extern moxalogo_state moxalogo_working;

// Module-wide data, written at load only.
extern picture moxalogo_logo, moxalogo_logo_colour, moxalogo_colors, moxalogo_android, moxalogo_logo_mask;
extern model3d moxalogo_model_logo, moxalogo_model_neuron, moxalogo_model_claim;
extern moxalogo_circle *moxalogo_circles;
extern int32_t moxalogo_circle_count;
extern moxalogo_disc *moxalogo_discs; // the lifted discs; their render fields stay zero
extern double moxalogo_curve_depth[2 * moxalogo_curve_samples];
extern double moxalogo_curve_turn[2 * moxalogo_curve_samples];
extern double moxalogo_curve_side[2 * moxalogo_curve_samples];
extern int32_t *moxalogo_walks;
extern int32_t moxalogo_walk_count;

// Per deck row: the row's copy of the disc table (render fields and detach marks), the
// order it draws them in (by load depth; sorted at the row's first render, empty until then),
// the storage of the frame's list of discs to draw and the scene time of its last render.
struct moxalogo_row {
    std::vector<moxalogo_disc> discs;
    std::vector<int32_t> order;
    std::vector<soft_disc> drawn;
    float scene_ms = 0.0f;
};
extern moxalogo_row moxalogo_rows_data[moxalogo_rows];

// ---- Load (message 0) ----------------------------------------------------------------------

// Loads the pictures and models, packs, lifts, builds the walks and the curves. Loading
// again replaces the circles, discs, walks and rows.
void moxalogo_load();
// True when pic can serve the packing: 32-bit with pixels, exactly the render width wide
// and at least the render height high.
bool moxalogo_picture_fits(const picture &pic);

// ---- Circle packing ------------------------------------------------------------------------

// Packs the mask (render-size pixels) with up to limit circles coloured from colour;
// seeds the generator with 13623. Logs "--------------------" per size, then "num: %d", or
// "out of data" when the table fills.
void moxalogo_pack_circles(const uint32_t *mask, const uint32_t *colour, moxalogo_circle *table, int32_t *count,
                           int32_t limit);
// Ring test and overlap test against the first count circles (pairwise scan).
bool moxalogo_circle_fits(const uint32_t *mask, int32_t x, int32_t y, int32_t r, const moxalogo_circle *table,
                          int32_t count);
bool moxalogo_circle_overlaps(int32_t x, int32_t y, int32_t r, const moxalogo_circle *table, int32_t count);
// The ring test alone: every sample of rings r-1 .. 1 is a logo pixel.
bool moxalogo_rings_inside(const uint32_t *mask, int32_t x, int32_t y, int32_t r);
// Lifts count circles into discs (seeds the generator with 201527, one draw per disc).
void moxalogo_circles_lift(moxalogo_disc *discs, const moxalogo_circle *circles, int32_t count);
// Sort order of disc indices by load depth: -1 when z(a) > z(b), 0 when equal, else 1.
int moxalogo_disc_depth_compare(const moxalogo_disc *discs, int32_t a, int32_t b);
// The disc nearest (x, y) in screen space among row's discs other than skip, strictly
// between the two distances; -1 when none.
int32_t moxalogo_nearest_disc(const moxalogo_disc *discs, int32_t count, int32_t skip, float x, float y,
                              int32_t min_distance, int32_t max_distance);

// ---- Reset and render ---------------------------------------------------------------------

// Message 9: frees every row's frame list and the disc drawing's work tables (the discs stay
// until the next load).
void moxalogo_release();
// Message 1: clears the working state, sets start_ms, clears row's detach marks.
void moxalogo_reset(uint8_t row);
// Message 4: one frame of the deck row.
void moxalogo_render(const moxalogo_state &inst, uint32_t *frame, uint8_t row);
// The curve step of a scene time: ms / 5, held to 0..1024.
int32_t moxalogo_anim_step(float scene_ms);
// Message 11: the panel "EXTRA3D" with the help box only.
void moxalogo_build_panel(module_msg *msg);

// ---- Mesh walks ----------------------------------------------------------------------------

// Walks of walk_length vertex indices from corner c (0, corner_step, ... < 3) of every
// face f (0, face_stride, ...), each beginning as if it had just crossed face 0.
void moxalogo_mesh_walk(int32_t *table, obj3d *object, int32_t face_stride, int32_t corner_step,
                        int32_t walk_length);
// Walks the table needs for an object of face_count faces: 3 * floor(faces / 4), but
// never fewer than ceil(faces / 4).
int32_t moxalogo_walk_room(int32_t face_count);

struct moxalogo_point {
    float x, y, z;
};
constexpr int moxalogo_point_room = 129;
// The walk's point list (first vertex, then vertex/midpoint pairs up to a clipped vertex,
// at most 128 + 1 points); returns the count. Indices outside the object's vertices end it.
int moxalogo_walk_points(const obj3d *object, const int32_t *walk, int32_t walk_length,
                         moxalogo_point out[moxalogo_point_room]);
// The curve sampling step of a mean depth: 0.05, 0.1 or 0.2.
float moxalogo_walk_step(float mean_depth);

// The ribbon drawing; channel is also the deck row whose scene time sets the colour cut.
void moxalogo_draw_walk(uint32_t *frame, int32_t walk_number, int channel, const obj3d *object, const int32_t *walk,
                        int32_t walk_length, float spread, float window_position, float window_length);
// The wobbling line drawing at alpha level / 2.
void moxalogo_draw_walk_lines(uint32_t *frame, int32_t walk_number, const obj3d *object, const int32_t *walk,
                              int32_t walk_length, int32_t level);

// ---- Logo tiles ----------------------------------------------------------------------------

// The colour logo as 30 x 17 tiles of 64 pixels that fade in and glide home as level rises.
void moxalogo_logo_tiles(uint32_t *frame, int32_t level);
