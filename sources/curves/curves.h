// curves.h: the curves source, 32 short white dashes travelling along random paths.
//
// Each path is a chain of 29 quadratic Bezier segments through the midpoints of 31 random
// points of a field of 2W x 2H pixels from (-W/2, -H/2), so paths reach well beyond the
// frame. A window of dash segments moves along each path by 2 segments per second of the
// deck's time and wraps at the path's end; a render clears the frame and joins samples taken
// every 0.05 segment inside each window with white antialiased lines. Message 1 draws new
// paths from the thread's generator without reseeding it, so two resets give different
// paths. Curves has no settings: it writes no state lines and ignores those it is sent.
//
// Limits: a record whose length is not above 0 neither moves nor draws; a render samples at
// most the 31 segments that the 64 points of a record hold.
//
// The procedure is curves_proc (sources/module_procs.h): 1 reset, 2 time step, 4 render,
// 11 the panel "BLACK" with the help box only; its registry row "curves", enabled by
// "source_curves".
#pragma once

#include "core/modules.h"
#include "sources/kit/isometric.h"

#include <cstddef>
#include <cstdint>

// One path. Point 0 is its start; segment k has its control point in point 2k + 1 and its
// end in point 2k + 2.
struct curve_record {
    int32_t count;  // 61 after a reset; nothing reads it
    float phase;    // start of the drawn window, in segments along the path
    float length;   // drawable segments
    float dash;     // width of the window, in segments
    point2f points[64];
};
static_assert(sizeof(curve_record) == 528);
static_assert(offsetof(curve_record, points) == 16);

constexpr int curves_count = 32;

struct curves_state {
    curve_record curve[curves_count];
};
static_assert(sizeof(curves_state) == 16896);

// The working state: the paths message 1 made, copied into every deck that resets.
extern curves_state curves_working;

// Message 1: clears st and draws 32 new paths for a frame of width x height from the calling
// thread's generator: per path 32 points, x = rand() mod 2W - W/2 then y = rand() mod 2H
// - H/2; phase 0, length 29, dash 0.3, count 61.
void curves_paths_new(curves_state &st, int32_t width, int32_t height);

// Message 2: every window moves on by ms x 0.002 segments and wraps while past its length.
void curves_time_step(curves_state &st, int32_t ms);

// Message 4: clears the frame and draws every path's window. Nothing without a frame.
void curves_render(const curves_state &st, uint32_t *frame);

// Message 11: the panel "BLACK" in the first slot.
void curves_build_panel(module_msg *msg);
