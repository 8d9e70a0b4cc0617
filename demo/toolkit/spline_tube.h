// spline_tube.h: a tube along a spline path, drawn with OpenGL immediate mode.
//
// The path's curve is the tube's axis and the x of its radius track the tube's radius. The
// span from begin to end is walked in steps of dt = (trunc(end) - trunc(begin)) / steps (only
// the whole-number parts set the step); the number of steps is
// trunc(steps + (end - trunc(end)) * steps / end), so a fractional end adds steps in
// proportion. Each step draws one triangle strip between the rings at t and t + dt: 2 *
// (segments + 1) vertices alternating between the two rings, each with its unit normal,
// ring k at the angle -2*pi*k/segments from the ring's normal N towards -B. A ring lies
// across the curve's direction T (towards the next ring): N = T x up, B = T x N, N = B x T,
// each normalised. At a parameter within 0.0001 above a whole number the control point and
// its radius entry are taken as they stand.
//
// Segments run from 1 to 999 (the angle table's size): more draw 999; fewer draw each strip
// without vertices. An end of 0, a step count that is not a positive number or does not fit
// in 32 bits, or a path without points or radius entries draws nothing. The call leaves the
// path's track_count at 2 (or as it was when nothing is drawn). Thread of the OpenGL context;
// the caller sets matrices, material and lighting.
#pragma once

#include "demo/toolkit/euler.h"
#include "demo/toolkit/spline_path.h"

#include <cstdint>

constexpr int32_t spline_tube_max_segments = 999;

// Where the walk hands its strips: begin, then normal and position of every vertex, then end.
struct spline_tube_sink {
    void (*begin_strip)(void *context);
    void (*vertex)(void *context, const vec4f &normal, const vec4f &position);
    void (*end_strip)(void *context);
    void *context;
};

// Walks the tube and hands each strip to the sink.
void spline_tube_walk(spline_path *path, const vec4f *up, double begin, double end,
                      int32_t steps, int32_t segments, const spline_tube_sink &sink);

// Walks the tube into OpenGL: glBegin(GL_TRIANGLE_STRIP), glNormal3f and glVertex3f for each
// vertex, glEnd.
void spline_tube_draw(spline_path *path, const vec4f *up, double begin, double end,
                      int32_t steps, int32_t segments);
