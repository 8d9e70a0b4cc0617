// pins400.h: the 400pins source, a scripted scene of 2048 pins.
//
// Message 0 loads the test picture "demos\400pins\test_2.tga" and builds five layouts of
// the 2048 pins (a flat disc, a sphere shell, the 1920 x 1080 rectangle, the black pixels of
// the test picture and a second sphere shell) by best-candidate sampling with the seeded
// generator, each with the pins' six nearest neighbours, 400 triangles over the pins and
// (disc and spheres) 256 particles; the layouts come out the same at every start. The
// timeline drives a deck with the state lines "scene" (0..4, a scene and its camera
// presets), "crash", "type" and "fade_time"; every time step (message 2) moves the pins, the
// particles and the camera of the deck's scene. The frame render (message 4) is not built
// yet: a render leaves the deck's frame as it is.
//
// Threads: the layouts are module-wide and written at message 0 only. Everything a step or a
// render changes (the pins' and particles' current, view and screen positions, the
// particles' burst state, the triangles' centres and normals, the fill alternation) lives
// in the deck's instance or in the render's own frame context, so decks running the source
// at once never share a written byte; fills go through the deck row's channel. Only scene
// 0's wave height is module-wide: it carries over resets and decks by design and is read and
// written by message 2, which the core thread alone sends.
//
// Limits: the picture layout reads the picture's bytes at (column, row) of the 1920 x 1080
// window; a missing picture, one that is not 8-bit grey, pixels outside a smaller picture
// and a picture without a black pixel in the window are handled as described at
// pins400_layout_picture. Alphas and grey levels that the drawing formulas put outside
// 0..255 are held to 0..255; draw-list keys that are not numbers (a triangle of zero area)
// sort after every number. Scene 3 follows the sound spectrum's first 256 bands; while they
// are flat (nothing feeds the spectrum) the pins stand at their layout positions.
//
// The procedure is pins400_proc (sources/module_procs.h), registry row "400pins", enabled by
// "source_400pins".
#pragma once

#include "core/modules.h"
#include "r3d/geometry.h"

#include <cstddef>
#include <cstdint>

struct picture;

constexpr int pins400_pin_count = 2048;
constexpr int pins400_triangle_count = 400;
constexpr int pins400_particle_count = 256;
constexpr int pins400_layout_count = 5;
constexpr int pins400_draw_count = pins400_pin_count + pins400_triangle_count + pins400_particle_count + 1;

// One entry of the render's depth-sorted list: kind 0 pin, 1 triangle, 2 particle, 3 the
// layout-4 blend marker; key is the view depth, larger is farther.
struct pins400_draw_entry {
    float key;
    int32_t index;
    int32_t kind;
};
static_assert(sizeof(pins400_draw_entry) == 12);

// What one deck's step and render write of a pin: its current position (the step), the
// position in camera space and the projected pixel position (the render).
struct pins400_pin_live {
    float pos_x, pos_y, pos_z;
    float view_x, view_y, view_z;
    float screen_x, screen_y;
};

// What one deck writes of a particle: state 0 alive, 1 bursting, 2 gone; the time the burst
// began; current, camera-space and screen positions.
struct pins400_particle_live {
    int32_t state;
    int32_t burst_time;
    float pos_x, pos_y, pos_z;
    float view_x, view_y, view_z;
    float screen_x, screen_y;
};

// What one deck's render writes of a triangle: the centre of its three pins' current
// positions (in the scene's layout), the centre in camera space, the unit normal of the
// current positions and that normal turned by the camera (not numbers for a triangle of zero
// area), and the needle's head radius.
struct pins400_triangle_live {
    float centre_x, centre_y, centre_z;
    float view_x, view_y, view_z;
    float head_radius;
    float normal[3];
    float view_normal[3];
};

// The working state and the deck's instance. The fields up to blend_frames are the scene's
// settings and camera; the arrays after them are the deck's own view of the pins, particles
// and triangles.
struct pins400_state {
    int32_t scene;        // 0..4, also the layout the step and the render use
    int32_t start_time;   // engine ms at the last reset; scene time t counts from it
    int32_t triangles_on; // the 400 triangles are drawn
    int32_t fill_mode;    // 0 none, 1 every fan triangle, 2 every other one
    int32_t fill_level;   // 0..255, grey of the fill
    int32_t particles_on; // the particles are drawn
    float rot_x, rot_y, rot_z;
    float cam_x, cam_y, cam_z; // cam_z is subtracted: negative moves the camera back
    float focal;
    float depth_max;
    float fly_speed; // scene 1's fly-in, units per ms
    int32_t crash_on;
    int32_t crash_time;
    int32_t type; // 0..255, variant of scene 2
    pins400_draw_entry draw_list[pins400_draw_count];
    int32_t fade_time; // scene time at which scene 2 spreads its pins
    int32_t blend_frames;
    pins400_pin_live pins[pins400_pin_count];
    pins400_particle_live particles[pins400_particle_count];
    pins400_triangle_live triangles[pins400_triangle_count];
};

// ---- The layouts (module-wide, built by message 0) ---------------------------------------

struct pins400_pin {
    float x[5], y[5], z[5];       // position in layout L
    int32_t angle_xy[5];          // direction of (x, y), 512 steps a turn; spheres only
    int32_t angle_yz[5];          // direction of (y, z); spheres only
    int32_t near_index[6][5];     // k-th nearest other pin in layout L
    float near_dist[6][5];        // its distance
};

struct pins400_triangle {
    float size;      // 1000 .. 1249.0234375, one value for all layouts
    float size_rest; // 2500 - size
    int32_t vertex[5][3];
};

struct pins400_particle {
    float a_x[5], a_y[5], a_z[5]; // the particle's point in layout L
    float b_x[5], b_y[5], b_z[5]; // the pivot of its spin
};

constexpr int pins400_chain_length = 16;

struct pins400_layouts {
    pins400_pin pins[pins400_pin_count];
    pins400_triangle triangles[pins400_triangle_count];
    pins400_particle particles[pins400_particle_count];
    // Scene 4's chain of every pin (pins400_chain), worked out once from layout 4.
    int32_t chains[pins400_pin_count][pins400_chain_length];
};

// { pin index; distance } of the layouts' sorts by distance.
struct pins400_sort_entry {
    int32_t index;
    float distance;
};

// The layouts every deck reads; written by message 0 only.
extern pins400_layouts pins400_tables;
// The working state: reset values after message 1.
extern pins400_state pins400_working;
// Scene 0's wave height, kept across steps, resets and decks (message 2 only).
extern float pins400_wave_amplitude;

// The builders, each for layout index L into t, drawing from this thread's generator
// (sys_rand); call them in the order pins400_build_layouts does, which fixes the random
// sequences. The picture builder places pins only on pixels of value 0 of pic's 1920 x 1080
// window (row py, column px at world (px - 960, 540 - py)); pixels outside the picture count
// as not 0. When pic is null, not 8-bit grey, or has no pixel of value 0 in the window, it
// logs "400pins: test picture has no black pixel, pins placed anywhere" and takes every
// drawn pixel; a candidate that draws 4096 times without a hit takes its last draw.
void pins400_layout_disc(pins400_layouts &t, int L);
void pins400_layout_sphere(pins400_layouts &t, int L);
void pins400_layout_screen(pins400_layouts &t, int L);
void pins400_layout_picture(pins400_layouts &t, int L, const picture *pic);

// All five layouts in their order (disc 0, sphere 1, screen 2, picture 3, sphere 4), then
// scene 4's chains.
void pins400_build_layouts(pins400_layouts &t, const picture *pic);

// Message 2: one time step of the instance's scene (0..4) at scene time t (ms since the
// reset) over dt ms, at engine time now_ms, with the sound spectrum's first 256 bands.
void pins400_step(pins400_state &inst, const pins400_layouts &t, int32_t time, int32_t dt, int32_t now_ms,
                  const float *spectrum);

// Message 6: one timeline line ("scene", "crash", "type", "fade_time") into the instance.
void pins400_line_read(const char *line, pins400_state &inst, int32_t now_ms);

// ---- The frame render (message 4) ----------------------------------------------------------

// The camera of a render: the turn by rot_x, rot_y and rot_z, taken once, and the offset.
struct pins400_camera {
    rotation_3d turn;
    float cam_x, cam_y, cam_z;
};
pins400_camera pins400_camera_of(const pins400_state &inst);

// The view of a world point: turned, then cam_x and cam_y added and cam_z subtracted; a view
// depth of exactly 0 becomes 0.0001.
void pins400_view(const pins400_camera &c, float x, float y, float z, float &ox, float &oy, float &oz);

// What the drawing of one frame shares: the deck's instance and the layouts, the frame
// (render_size) and the deck row (the fill channel), the engine time, the crash flash level
// (0..255), the fan fill's alternation and deck 1's previous frame for scene 4's blend
// (null: none).
struct pins400_frame {
    pins400_state *inst;
    const pins400_layouts *t;
    uint32_t *frame;
    uint32_t row;
    int32_t now_ms;
    int32_t flash;
    int32_t fill_toggle;
    const uint32_t *blend_source;
};

// Message 4: the whole frame of the instance's scene into frame (render_size), deck row row,
// at engine time now_ms, with the sound spectrum's bands (the first 200 are read).
void pins400_render(pins400_state &inst, const pins400_layouts &t, uint32_t *frame, uint32_t row, int32_t now_ms,
                    const float *spectrum);

// The render's steps, in their order. Each pin's view and whole-number screen position, and
// depth_max, the largest view depth in front of the camera.
void pins400_transform_pins(pins400_state &inst, const pins400_camera &cam);
// Each triangle's centre, normal and their views, in layout [scene].
void pins400_transform_triangles(pins400_state &inst, const pins400_layouts &t, const pins400_camera &cam);
// Each particle's view and screen position (scene 1: spun about its pivot, no camera offset).
void pins400_transform_particles(pins400_state &inst, const pins400_layouts &t, const pins400_camera &cam);
// Scene 1: an alive particle within a city-block distance below 2000 of a pin's view bursts.
void pins400_crash_test(pins400_state &inst, int32_t now_ms);
// Fills draw_list (pins; triangles, particles when on; scene 4's blend marker at depth 1000,
// which also marks deck 1's previous frame as used by the row and gives it in *blend_source)
// and sorts it far to near. Returns the count.
int pins400_build_list(pins400_state &inst, const pins400_layouts &t, uint32_t row, const uint32_t **blend_source);
// The list's order: 1 when b's key is greater than a's (b first), 0 when equal, -1 otherwise;
// a key that is not a number counts as nearer than every number and equal to another such.
int pins400_compare_depth(const pins400_draw_entry &a, const pins400_draw_entry &b);
void pins400_sort_list(pins400_draw_entry *list, int count);
// The crash flash level at now_ms (255 at the crash, 0 from 300 ms on, which ends the flash).
int32_t pins400_flash_level(pins400_state &inst, int32_t now_ms);
// Scene 3's dotted grid with centre crosses and the spectrum circles.
void pins400_grid_overlay(const pins400_frame &f, const float *spectrum);

// The drawing of one list entry (the frame's context f).
void pins400_draw_pin(pins400_frame &f, int i);
void pins400_draw_buried(pins400_frame &f, int t);
void pins400_draw_triangle(pins400_frame &f, int t);
void pins400_draw_particle(pins400_frame &f, int j);
// Scene 4's curve through a chain of count pins (count 2..16).
void pins400_draw_polyline(pins400_frame &f, const int *chain, int count);
// Scene 4's chain of 16 pins from pin p along neighbour slot p mod 6, never straight back.
void pins400_chain(const pins400_layouts &t, int p, int (&chain)[pins400_chain_length]);
// Every pin's chain into t.chains, from the neighbours of layout 4.
void pins400_build_chains(pins400_layouts &t);

// A level or alpha held to 0..255.
int32_t pins400_byte(int64_t v);

// Message 11: one panel "BLACK" holding the help box.
void pins400_build_panels(module_msg *msg);
