// extra3d.h: the extra3d source, eight scenes of 3D models drawn by the software 3D engine.
//
// Message 0 loads seven models ("demos\400pins\head.3ds", "human_angle.3ds" to
// "human_angle4.3ds", "head2.3ds", "titles.3ds"), builds for every face of each model three
// random walks of 32 vertices over the mesh (one from each corner) and the hit-time arrays,
// and places the camera 70 units back. A "type" state line (0..255) chooses the scene,
// "phase" the pose of scene 5; message 2 moves the figures and the walkers' windows. The
// render (message 4) draws scene 0..7 with face callbacks: flat and gradient fills, streaks,
// rounded ring outlines that fly off their faces once a walker hit them, spikes, and the
// random walks as white curves; scenes 1 and 4 compose two layers over deck 0's previous
// frame (a displacement, then a folding blend).
//
// Limits: only each model's first object is used. A model that is missing or holds no
// object is left out: the scenes that draw it draw nothing of it, and the time steps count
// its faces as 0.
//
// Threads: decks render on up to four threads at once, one render channel (deck row) each.
// The render places, culls and projects a copy of each model of its own channel (rows 0..3,
// which the face callbacks draw on); the callback context is kept per channel. The
// hit-time arrays are shared by every deck, as the scenes have it, and are read and written
// as atomics.
//
// The procedure is extra3d_proc (sources/module_procs.h): 0 load, 1 reset, 2 time step,
// 4 render, 6 state line, 11 the panel "EXTRA3D"; registry row "extra3d", enabled by
// "source_extra3d". It writes no state lines and takes no input.
//
// Map of the render's paths. Stages of a frame (extra3d_render): the scene's copies placed
// (extra3d_scene_copies), each copy run through the object pipeline on the deck's channel,
// its faces drawn by the scene's callbacks (or listed, then drawn by the scene's own pass),
// scenes 1 and 4 composed over deck 0's previous frame. The vector width is read in one place,
// extra3d_render.cpp (extra3d_widest_lanes), once a frame into the channel's callback context
// (extra3d_cb[c].lanes); the leaves below take it as a value.
//   | scene, stage      | path                                  | condition                           |
//   |-------------------|---------------------------------------|-------------------------------------|
//   | 0 reveal fills    | plain: streak + reveal fill callbacks | tri_fill swapped, or the channel's  |
//   |                   | per face, far to near                 | fills draw no small boxes           |
//   |                   | faces listed, filled near to far over | otherwise                           |
//   |                   | settled pixels (extra3d_reveal_fills) |                                     |
//   |   per face        | leaf tables (extra3d_reveal_leaves_   | face in the frame, box <= 64 x 64;  |
//   |                   | fill): in order (avx2) / last first   | lanes >= avx2 / sse2                |
//   |                   | walk of the leaves                    | any other face                      |
//   | 1, 4 masks        | black mask skipped                    | engine's tri_fill and the layer     |
//   |                   |                                       | dark under the face's box           |
//   | 1-4 rings         | outline points: 8 lanes (avx2) /      | lanes >= avx2 / sse2                |
//   |                   | one by one                            |                                     |
//   | 5 band fill       | plain: subdivision through tri_fill   | tri_fill swapped or no small boxes  |
//   |                   | leaf table (extra3d_band_leaves_fill):| face in the frame, box <= 64 x 64;  |
//   |                   | box in registers (avx512, grey plane  | lanes >= avx512 and box below       |
//   |                   | only) / rows (avx2) / pixel by pixel  | register_box / avx2 / sse2          |
//   | 5 curves          | on the frame                          | line_aa_strip swapped, or the frame |
//   |                   |                                       | the fills leave is not grey         |
//   |                   | on a grey plane after the fills       | line_aa_strip the engine's          |
//   |                   | fills and curves all on the plane     | and tri_fill the engine's with small|
//   |                   |                                       | boxes                               |
// Settings that reach them: "type" (the scene) and "phase" come from state lines and scripts
// only; the panel is the help box alone. Within a scene the clock and the models choose.
// Held to the plain path by tests/sources/extra3d: extra3d_callbacks_test (the engine's
// filler against leaves filled in turn, reveal fills near to far against the callback far to
// near), extra3d_reveal_leaves_test and extra3d_band_fill_test (the leaf tables at every
// width against the subdivision one leaf at a time), extra3d_outline_test (every width's
// points against the outline drawn point by point), extra3d_masks_test (scenes 1 and 4 with
// the masks always drawn), extra3d_test's Scene5Curves... (plane against frame).
#pragma once

#include "core/modules.h"
#include "gfx/vector_lanes.h"
#include "r3d/model3d.h"
#include "r3d/object_copy.h"

#include <cstddef>
#include <cstdint>
#include <span>

// The deck's state.
struct extra3d_state {
    int32_t type;            // scene 0..255; 0..7 draw
    int32_t phase;           // 0..255: the pose of scene 5
    int32_t start_ms;        // engine time of the last reset
    float zpos[4];           // scene 2: how far each human figure has travelled along z
    float window_first[7];   // first face of each walker's window
    float swing;             // scene 5: swings between -50 and 50
    int32_t swing_back;      // scene 5: 1 while swing decreases
    int32_t frame_count;     // frames of scenes 1 and 3 since the reset
};
static_assert(sizeof(extra3d_state) == 68);
static_assert(offsetof(extra3d_state, zpos) == 12);
static_assert(offsetof(extra3d_state, window_first) == 28);
static_assert(offsetof(extra3d_state, swing) == 56);
static_assert(offsetof(extra3d_state, frame_count) == 64);

// The defaults after message 1 (all zero but start_ms).
extern extra3d_state extra3d_defaults;

// The seven models, in load order.
enum extra3d_model : int {
    extra3d_head = 0,
    extra3d_human0 = 1, // human_angle .. human_angle4: extra3d_human0 + k
    extra3d_head2 = 5,
    extra3d_titles = 6,
    extra3d_model_count = 7,
};

// The render channels (deck rows) that draw faces, each with copies of the models.
constexpr int extra3d_channels = 4;

// Walk vertices per face corner, and entries per face (three corners).
constexpr int extra3d_walk_length = 32;
constexpr int extra3d_walk_face_entries = 3 * extra3d_walk_length;

// Module-wide data, built at message 0.
struct extra3d_world {
    model3d models[extra3d_model_count];      // as loaded (the walks were built on these)
    obj3d_copy copies[extra3d_channels][extra3d_model_count]; // what each channel draws
    int32_t faces[extra3d_model_count];       // first object's face count, 0 when missing
    int32_t *walks[extra3d_model_count];      // faces x 96 vertex indices, face-major
    int32_t *hit_times[7];                    // max_faces entries each: engine ms, 0 none
    int32_t max_faces;                        // largest face count but the titles'
    float camera[16];                         // identity moved to z = -70
};
extern extra3d_world extra3d_data;

// The object that channel c draws of model m, or null when the model is missing or c is
// not one of the drawing channels.
obj3d *extra3d_object(int c, int m);

// Message 0: loads the models, builds the walks and hit-time arrays, sets the camera. A
// second call releases what the first built.
void extra3d_load();

// Sets n entries of a hit-time array to zero (none for a missing array).
void extra3d_hits_clear(int walker, int32_t n);

// Message 2: advances the scene's travel, windows and swing by t elapsed ms.
void extra3d_time_step(extra3d_state &st, uint8_t t);

// Message 6: "type" (0..255, then the scene's starting values) or "phase" (0..255).
void extra3d_line_read(const char *line, extra3d_state &st);

// One drawing of a model in a frame of a scene: which model, where it stands, the clip
// distances of the channel while it is culled and the numbers its face callbacks read.
// Scenes 1 and 4 draw the head seven times (offsets -3, -2, -1, 3, 2, 1, 0, the centre copy
// last), scene 2 the four human figures (the fourth first), the other scenes one model.
// The render places and culls each copy as it stands here and gives its callbacks these
// numbers; what a scene does not use stays 0 (the walker -1).
struct extra3d_copy {
    int32_t model;            // extra3d_model
    int32_t offset;           // scenes 1 and 4: the copy's place D in the row of heads
    float matrix[16];         // the object's matrix
    int32_t near_clip, far_clip; // scene 2 culls again at near 100 to draw the walks
    int32_t walker;           // the hit-time array in use, -1 none
    bool clears_hits;         // scene 2: the figure is still far behind, its hit times are cleared
    float spread;             // spread of the walk curves
    int32_t first, span;      // the walker's window: faces first .. first + span
    int32_t life;             // base of the hit-age divisor, ms
    int32_t shrink;           // nonzero: ring outlines shrink as they age
    float xcentre;            // camera-space x of the moving centre of scenes 5 and 7
    float reveal;             // reveal depth of scene 0
};

// The copies that the scene of st draws at engine time clock, in drawing order; their count
// (0 for a type above 7).
int32_t extra3d_scene_copies(const extra3d_state &st, int32_t clock, extra3d_copy (&copies)[7]);

// Message 4: the scene of the deck's state into frame, on render channel row.
void extra3d_render(extra3d_state &st, uint32_t *frame, uint32_t row);

// Message 9: the layers of scenes 1 and 4 are released.
void extra3d_layers_free();

// Message 11: the panel "EXTRA3D" (the help box only) in the first slot.
void extra3d_build_panel(module_msg *msg);

// ---- The face callbacks and what they read ------------------------------------------------

// What the render tells the face callbacks of channel c (one set per drawing channel).
struct extra3d_callback_context {
    obj3d *obj;            // the object being drawn
    const int32_t *walks;  // its model's walk table
    float spread;          // spread of the walk curves
    int32_t *hits;         // the hit-time array of the walker being drawn
    int32_t first;         // the walker's window: faces first .. first + span
    int32_t span;
    int32_t life;          // base of the hit-age divisor, ms
    int32_t shrink;        // nonzero: ring outlines also shrink as they age
    float xcentre;         // camera-space x of the moving centre of scenes 5 and 7
    float reveal;          // reveal depth of scene 0
    vector_lanes::lanes lanes = vector_lanes::lanes::sse2; // widest vector bodies for the leaves, set by the render
};
extern extra3d_callback_context extra3d_cb[extra3d_channels];

// The widest vector bodies the processor and vector_lanes allow: the module's one reading of
// the vector width, which the render hands to the callbacks through extra3d_cb[c].lanes.
vector_lanes::lanes extra3d_widest_lanes();

// The engine time the callbacks draw at (source_now_ms).
int32_t extra3d_clock();

// The facing value of a normal component n: e = 255 XOR |trunc(255 n)|, then (255 e) >> 8
// (254 for 0, 0 for +-1).
int32_t extra3d_facing(float n);

// A corner of the gradient subdivision: screen position and the value 0..255 that scales the
// colour.
struct extra3d_corner {
    float x, y;
    int32_t v;
};

// The middle of a and b: the positions halved in floats, the values in integers.
extra3d_corner extra3d_midpoint(const extra3d_corner &a, const extra3d_corner &b);

// The face record a subdivision fills its leaves through: made once for all the leaves of one
// subdivision, each leaf writing the screen positions of its corners (all the filler reads).
struct extra3d_leaf_face {
    obj3d_vertex corners[3] = {};
    obj3d_face face{};
    extra3d_leaf_face()
    {
        for (int i = 0; i < 3; ++i)
            face.corner[i] = &corners[i];
    }
};

// Splits the triangle in halves (P1-P2 first, then P0-P1, then P0-P2, in turn) until depth
// + 1 reaches 8 or max_depth; each leaf is filled flat with the colour scaled by its first
// corner's value, through channel c.
void extra3d_tri_subdivide(uint32_t *frame, int c, extra3d_corner p0, extra3d_corner p1, extra3d_corner p2,
                           const uint8_t rgb[3], int32_t depth, int32_t max_depth);

// Flat fills (scenes 1 and 4): tinted by the camera-space normal's x, or black.
void extra3d_face_tint_cb(void *frame, int c, obj3d_face *face);
void extra3d_face_black_cb(void *frame, int c, obj3d_face *face);
// True when every pixel of layer that black fills of the object's faces (as the sorted draw
// hands them over, placed as they stand) could set is black already: such a mask draws
// nothing.
bool extra3d_layer_dark_under(const obj3d *object, const uint32_t *layer);
// Scene 0: faces nearer than the reveal depth, dim and flat, then as a sharpening gradient.
void extra3d_face_reveal_fill_cb(void *frame, int c, obj3d_face *face);
// Scene 0's fills where the channel's filler is the engine's own tri_fill (source_draw) and
// draws small boxes (tri_small_boxes_drawn): the pixels that extra3d_face_reveal_fill_cb
// gives for each face, the faces given far to near as the sorted draw hands them over. They
// are filled near to far, each pixel set by the first fill that reaches it, and a face or a
// part of one whose pixels nearer fills have all set already is passed over.
void extra3d_reveal_fills(uint32_t *frame, int c, std::span<obj3d_face *const> faces);
// Scene 5: faces toward the camera as a gradient lit by a circling light, brightest near
// the moving centre.
void extra3d_face_band_fill_cb(void *frame, int c, obj3d_face *face);
// extra3d_face_band_fill_cb onto a grey plane of one byte a pixel (render_size): the byte
// that each of B, G and R gets. For channels whose flat fills are the engine's own tri_fill
// and draw small boxes (tri_small_boxes_drawn).
void extra3d_face_band_fill_grey(void *plane, int c, obj3d_face *face);
// A camera-space point.
struct extra3d_point {
    float x, y, z;
};
extra3d_point extra3d_camera_point(const obj3d_vertex *v);

// The rounded outline of a triangle given in camera space: three quadratic Beziers through
// its edge midpoints with the corners as control points, 31 points projected, 30 white
// antialiased lines at alpha, each leaving out its first pixel.
void extra3d_ring_outline(uint32_t *frame, const extra3d_point corners[3], uint8_t alpha,
                          vector_lanes::lanes lanes);

// Scene 0: every fourth revealed face sends a white streak towards its side of the screen.
void extra3d_face_streak_cb(void *frame, int c, obj3d_face *face);
// Scene 1: every face as its rounded outline through the midpoints of its edges.
void extra3d_face_ring_plain_cb(void *frame, int c, obj3d_face *face);

// ---- The walks and what reacts to them ----------------------------------------------------

// Draws the first count entries of a walk of obj (moved into camera space this frame) as a
// white curve: a quadratic spline through the walk's midpoints, fanned out from its start by
// spread, projected, at alpha (alpha * 128) >> 8 (its low 8 bits), pieces joined where both
// ends lie deeper than 40.
void extra3d_draw_walk(uint32_t *frame, obj3d *obj, const int32_t *walk, int32_t count, int32_t alpha, float spread);

// How far a face hit at h has aged at now: (now - h) / (life - 3 (h rem 7)), in single
// precision; false when the divisor is 0.
bool extra3d_hit_age(int32_t now, int32_t h, int32_t life, float &age);

// Scenes 2, 3, 4: the faces of the walker's window are stamped with the time of their
// first hit and their three walks drawn.
void extra3d_face_walks_hit_cb(void *frame, int c, obj3d_face *face);
// Scene 7: the faces whose index's low byte lies in the window, fading away from the
// moving centre.
void extra3d_face_walks_band_cb(void *frame, int c, obj3d_face *face);
// Scene 6: one walk of the faces whose low four index bits match the 64-ms time slot.
void extra3d_face_walk_blink_cb(void *frame, int c, obj3d_face *face);
// Scene 5: the first 16 entries of the three walks of faces toward the camera, their alphas
// following the first corner under a slow turn.
void extra3d_face_walks_spin_cb(void *frame, int c, obj3d_face *face);
// extra3d_face_walks_spin_cb over a grey frame held as a plane of one byte per pixel: the
// bytes it gives each colour channel (r3d's obj3d_walk_path_draw_channel).
void extra3d_face_walks_spin_grey(uint8_t *plane, int c, obj3d_face *face);
// extra3d_face_walks_spin_grey of each face in turn.
void extra3d_faces_walks_spin_grey(uint8_t *plane, int c, std::span<obj3d_face *const> faces);
// Scenes 2 and 4: every face as its rounded outline (both sides), which flies off along
// the face's normal once the face was hit, shrinking to its centre where the channel asks.
// The normal's x and y signs are turned outward first, in the deck's own copy.
void extra3d_face_ring_cb(void *frame, int c, obj3d_face *face);
// Scene 3: the same for faces toward the camera only.
void extra3d_face_ring_front_cb(void *frame, int c, obj3d_face *face);
// Scene 3: hit faces of even index as a thin spike from their centre towards a point that
// moves along the normal.
void extra3d_face_spike_cb(void *frame, int c, obj3d_face *face);
