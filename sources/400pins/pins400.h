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
// particles' burst state) lives in the deck's instance, so decks running the source at once
// never share a written byte. Only scene 0's wave height is module-wide: it carries over
// resets and decks by design and is read and written by message 2, which the core thread
// alone sends.
//
// Limits: the picture layout reads the picture's bytes at (column, row) of the 1920 x 1080
// window; a missing picture, one that is not 8-bit grey, pixels outside a smaller picture
// and a picture without a black pixel in the window are handled as described at
// pins400_layout_picture. Scene 3 follows the sound spectrum's first 256 bands; while they
// are flat (nothing feeds the spectrum) the pins stand at their layout positions.
//
// The procedure is pins400_proc (sources/module_procs.h), registry row "400pins", enabled by
// "source_400pins".
#pragma once

#include "core/modules.h"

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

// The working state and the deck's instance. The fields up to blend_frames are the scene's
// settings and camera; the arrays after them are the deck's own view of the pins and
// particles.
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

struct pins400_layouts {
    pins400_pin pins[pins400_pin_count];
    pins400_triangle triangles[pins400_triangle_count];
    pins400_particle particles[pins400_particle_count];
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

// All five layouts in their order (disc 0, sphere 1, screen 2, picture 3, sphere 4).
void pins400_build_layouts(pins400_layouts &t, const picture *pic);

// Message 2: one time step of the instance's scene (0..4) at scene time t (ms since the
// reset) over dt ms, at engine time now_ms, with the sound spectrum's first 256 bands.
void pins400_step(pins400_state &inst, const pins400_layouts &t, int32_t time, int32_t dt, int32_t now_ms,
                  const float *spectrum);

// Message 6: one timeline line ("scene", "crash", "type", "fade_time") into the instance.
void pins400_line_read(const char *line, pins400_state &inst, int32_t now_ms);

// Message 11: one panel "BLACK" holding the help box.
void pins400_build_panels(module_msg *msg);
