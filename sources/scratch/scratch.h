// scratch.h: the scratch source, a film-scratch overlay drawn white on a cleared frame.
//
// 24 short jagged scratches, each a random walk smoothed into five quadratic Bezier
// segments and drawn as four side-by-side antialiased lines, vanish after 50..449 ms and
// reappear elsewhere; 12 soft vertical lines drift sideways and reappear after 200..599 ms.
// Spawns draw from the calling thread's generator (sys_rand) and place points within the
// render size of that moment; lines are never wrapped at the frame edges.
//
// Limits: a scratch whose segment_count is not above 0 is neither drawn nor wrapped, and
// no more than the five segments a spawn makes are ever drawn. No settings, no state lines.
//
// The procedure is scratch_proc (sources/module_procs.h): 1 reset, 2 time step, 4 render,
// 11 the panel "BLACK" with the help box only; its registry row "scratch", enabled by
// "source_scratch".
#pragma once

#include "core/modules.h"

#include <cstddef>
#include <cstdint>

struct scratch_point {
    float x, y;
};

// One scratch: segment m (0..4) has the control points points[2m], [2m+1], [2m+2].
struct scratch_polyline {
    int32_t point_count;  // 11, the control points a spawn writes; nothing reads it
    float phase;          // moves on by 0.002 a millisecond, wrapped at segment_count; nothing reads it
    float segment_count;  // 5.0 after a spawn
    float reserved;       // 0.3
    scratch_point points[16];
    int32_t life;         // ms left before the scratch is replaced
    int32_t alpha;        // 32..223
};
static_assert(sizeof(scratch_polyline) == 152);

struct scratch_line {
    float x;      // column in pixels
    float speed;  // pixels per millisecond
    int32_t alpha; // 32..159
    int32_t life;  // ms left before the line is replaced
};
static_assert(sizeof(scratch_line) == 16);

constexpr int scratch_polylines = 24;
constexpr int scratch_lines = 12;

struct scratch_state {
    scratch_polyline polyline[scratch_polylines];
    scratch_line line[scratch_lines];
};
static_assert(sizeof(scratch_state) == 3840);
static_assert(offsetof(scratch_state, line) == 3648);

// The working state, which message 1 fills and the engine copies into a deck.
extern scratch_state scratch_working;

// Spawns one scratch or one line for a frame of width x height (a size below 1 counts as 1).
void scratch_new_polyline(scratch_polyline &p, int32_t width, int32_t height);
void scratch_new_line(scratch_line &l, int32_t width);

// Message 1: zeroes st, then spawns the 24 scratches and the 12 lines in order.
void scratch_generate(scratch_state &st, int32_t width, int32_t height);

// Message 2: ages and moves everything by dt ms; what ran out (life below 0) respawns at once.
void scratch_tick(scratch_state &st, int32_t dt, int32_t width, int32_t height);

// Message 4: clears the frame (render_size) and draws the scratches, then the lines.
void scratch_render(const scratch_state &st, uint32_t *frame);

// Message 11: the panel "BLACK" in the first slot.
void scratch_build_panel(module_msg *msg);
