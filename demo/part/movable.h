// movable.h: the base of the demo part's scene objects.
//
// Every scene object (figure, part mesh holder, part mesh, camera, light) has a local and a
// world transform (mat4, column-major), a name, two display flags and an axis-aligned box
// kept in local and in world space. The derived classes fill the local box and override
// draw, advance and update_bbox, which the base leaves empty.
//
// A box's eight corners, with (x0, y0, z0) the minimum and (x1, y1, z1) the maximum:
//   c0 (x0 y0 z0)  c1 (x0 y0 z1)  c2 (x0 y1 z1)  c3 (x0 y1 z0)
//   c4 (x1 y0 z0)  c5 (x1 y0 z1)  c6 (x1 y1 z1)  c7 (x1 y1 z0)
// so c0..c3 run around the face at x0, c4..c7 around the face at x1, and ci and ci+4 differ
// only in x.
//
// The drawing calls make OpenGL calls on the thread that holds the part's context.
#pragma once

#include "demo/toolkit/vec_math.h"

#include <string>

struct movable {
    // local_matrix starts as the identity mirrored in z (element 10 = -1); world_matrix as
    // all zeros; every box value at the origin; name empty; both flags false.
    movable();
    virtual ~movable() = default;
    virtual void draw() {}
    virtual void advance() {}
    virtual void update_bbox() {}

    mat4 local_matrix;
    mat4 world_matrix;
    std::string name;
    bool show_box = false; // the owners' drawing also draws the boxes
    bool selected = false; // picks the boxes' highlight colours
    vec3 local_centre;
    vec3 local_extent; // maximum corner minus centre
    vec3 local_corners[8];
    vec3 world_centre;
    vec3 world_extent;
    vec3 world_corners[8];
};

// Widens the box lo..hi, component by component, to hold p.
void box_include(vec3 *lo, vec3 *hi, vec3 p);
// The eight corners of the box lo..hi in corner order (c0 = lo, c6 = hi).
void box_corners(vec3 (&corners)[8], vec3 lo, vec3 hi);

// The world box: the axis-aligned box around the eight local corners transformed by
// world_matrix (translation included), with its centre, half size and corners.
void movable_update_world_bbox(movable *m);

// Draws the world box (inside a matrix push and pop) or the local box (in the current
// coordinates) as twelve lines with lighting off, in (r, g, b):
//   world: selected (0.7, 0.3, 0.4), else (0.4, 0.3, 0.7)
//   local: selected (0.9, 0.3, 0.2), else (0.2, 0.4, 0.2)
// Lighting is enabled afterwards, whatever it was before.
void movable_draw_world_bbox(const movable *m);
void movable_draw_local_bbox(const movable *m);
