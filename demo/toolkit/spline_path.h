// spline_path.h: a uniform Catmull-Rom curve through control points, closed or open.
//
// The parameter t is a float measured in points: control point i lies at t = i, and segment i
// runs from point i to point i + 1. Within a segment with the points p0, p1, p2, p3 around it
// and the fraction f, each coordinate is the cubic Hermite value
//   m1 = 0.5*(p2 - p0), m2 = 0.5*(p3 - p1),
//   p1 + f*m1 + f^2*(-3*p1 + 3*p2 - 2*m1 - m2) + f^3*(2*p1 - 2*p2 + m1 + m2).
// A looped path wraps: segment count-1 runs from the last point back to the first. Away from
// the seam (2 < t < count - 2) the fraction has full precision; elsewhere t is shifted by
// count*10000 in single precision first, so near the seam the fraction is coarse (1/16 of a
// segment with 100 points, none from 839 points up). An open path clamps at both ends: beyond
// them it gives the whole end point, flag word included.
//
// Control-point file: the point count on a line of its own, then a line "x y z" per point
// (numbers as a text stream writes them by default: six significant digits).
//
// A path belongs to one thread. Growth of the arrays is left to std::vector.
#pragma once

#include "demo/toolkit/euler.h"

#include <cstdint>
#include <string>
#include <vector>

struct spline_path {
    std::vector<vec4f> points; // control points in curve order; appended points have flag 1
    std::vector<vec4f> radii;  // one per point: x is the tube radius at that point
    std::vector<vec4f> extras; // one per point, interpolated when track_count asks for it
    int32_t track_count = 3;   // spline_path_eval_tracks: above 1 adds radii, above 2 extras
    bool looped = true;        // closed curve whose parameter wraps; false: clamped ends
    int32_t point_count = 0;   // equals points.size(); code that appends raises it
    double length = 0.0;       // polyline length, written by spline_path_length
};

// The most control points a path holds; a control-point file announcing more is read up to
// this many points.
constexpr int32_t spline_path_max_points = 32767;

// Makes p the empty path: three empty arrays, track_count 3, looped, no points, length 0.
void spline_path_construct(spline_path *p);
// Releases the three arrays.
void spline_path_destroy(spline_path *p);
// Makes p a copy of source (arrays, track_count, looped, point_count); length becomes 0.
spline_path *spline_path_assign(spline_path *p, const spline_path &source);

// Writes x, y, z of the curve at t into out (its flag word stays, except that an open path
// beyond its ends copies the whole end point). A path without points writes nothing.
void spline_path_eval(const spline_path *p, float t, vec4f *out);
// Writes x, y, z of the tracks at t with the looped segment selection, whatever looped says:
// the position from points, the extra (track_count > 2) and the radius (track_count > 1).
// No points at all: all three outputs become (1, 100, 0, 0). Fewer than two: nothing written.
void spline_path_eval_tracks(const spline_path *p, float t, vec4f *position, vec4f *radius,
                             vec4f *extra);
// length = the length of the open polyline through the control points (no closing chord).
void spline_path_length(spline_path *p);
// Replaces the points by n points evenly spaced in arc length along a table of
// count*subdivisions steps (subdivisions 1: the chords between control points, closing chord
// included). Fewer than 4 points, or subdivisions below 1, change nothing; so does a table of
// more than 2^24 steps, whose float parameters could no longer be told apart. radii and extras
// end empty, track_count 3, length 0.
void spline_path_resample(spline_path *p, int32_t n, int32_t subdivisions);
// Ten passes of y_i <- 0.1*(y_(i-1) + y_(i+1)) + 0.8*y_i over the inner points, in place.
void spline_path_smooth(spline_path *p);
// Replaces the points by those of a control-point file (radii and extras emptied,
// track_count 3, length 0). A file that does not open, or whose count is not a non-negative
// integer, leaves the path empty; coordinates missing from the file are 0.
void spline_path_load(spline_path *p, const std::string &file_name);
// Writes the first point_count points as a control-point file; a file that cannot be created
// gets nothing.
void spline_path_save(const spline_path *p, const std::string &file_name);
