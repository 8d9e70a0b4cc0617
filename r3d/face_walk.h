// face_walk.h: utilities on obj3d records beside the object pipeline: random walks across
// an object's faces and their drawing as a curved path, face colour and value setters, the
// vertex-to-face adjacency, a statistics line and a set of unique integer pairs for the
// edges of a wireframe.
//
// The walks draw from the calling thread's generator (sys_rand), so a seeded thread gets
// the same walks again. Only the pair set is shared state (guarded by a lock).
#pragma once

#include "gfx/line.h"
#include "r3d/model3d.h"

#include <cstdint>

// Writes one walk per face corner (faces in array order, corners 0, 1, 2), each of
// max(steps, 1) vertex indices, into out (room for 3 * face_count * max(steps, 1)). A walk
// starts at its corner; each step collects the first 8 faces that hold the current vertex,
// draws one (redrawing up to 7 times while it is the current face) and moves to one of its
// other corners drawn at random. A face whose corners are all the current vertex offers no
// move: the walk then repeats the current vertex for its remaining steps.
void obj3d_face_walks(int32_t *out, obj3d *object, int32_t steps);

// The same walks, but the first step of each walk may enter its own starting face as freely
// as any other: no face counts as the one just crossed until the walk has moved.
void obj3d_face_walks_free_start(int32_t *out, obj3d *object, int32_t steps);

// Walks from corner c = 0, corner_step, ... (below 3) of face f = 0, face_stride, ... only,
// written one after another, each beginning as if it had just crossed face 0 of the object
// (whatever face it starts on). Strides below 1 write nothing.
void obj3d_face_walks_strided(int32_t *out, obj3d *object, int32_t steps, int32_t face_stride, int32_t corner_step);

// Most control points a path holds: P0 and two more for each of n <= 256.
constexpr int obj3d_path_points = 513;

// Draws the first m entries of a walk (vertex indices of an object that has been moved into
// camera space) as a white antialiased curve at alpha (level * 128) >> 8 into the frame dst:
// control points are the first vertex, then each further vertex (up to the one before the
// last, stopping at a clipped one) and its midpoint with the next, at most 2n + 1 points;
// time > 0 spreads them away from the first. The quadratic Bezier segments through them are
// sampled every 0.05, 0.1 or 0.2 (average depth below 1000, below 5000, else), projected,
// and joined where both samples lie deeper than 40. n above 256 draws nothing, as does an
// index that is not one of the object's file vertices (the path stops before it).
// Each run of joined samples is drawn by strip (gfx/line.h's line_aa_strip unless a caller
// hands its own, to record the pieces, say).
void obj3d_walk_path_draw(uint32_t *dst, obj3d *object, const int32_t *walk, int32_t m, int32_t level, float time,
                          int32_t n, decltype(&line_aa_strip) strip = line_aa_strip);

// obj3d_walk_path_draw into one colour channel of a frame held as a plane of one byte per
// pixel (gfx/line_channel.h): the bytes line_aa_strip gives that channel, white being 255.
void obj3d_walk_path_draw_channel(uint8_t *plane, const obj3d *object, const int32_t *walk, int32_t m, int32_t level,
                                  float time, int32_t n);

// Copies the three bytes R, G, B into every face's colour.
void obj3d_set_face_colour(obj3d *object, const uint8_t rgb[3]);

// Stores value in every face.
void obj3d_set_face_value(obj3d *object, int32_t value);

// Rebuilds every vertex record's list of the faces that hold it (one node per corner, in
// face order); earlier lists are dropped unreleased. A node that cannot be allocated is left
// out.
void obj3d_build_vertex_faces(obj3d *object);

// Logs "face_num: %d vertex_num: %d" (face_count, record_count) and "face_paint: %d
// face_clip: %d vertex_rot: %d" (inside faces, faces of visibility 2, listed vertices and
// normals) of the object's last cull.
void obj3d_print_stats(const obj3d *object);

// Room of the pair set.
constexpr int wire_edge_capacity = 50000;

struct wire_edge_pair {
    int32_t first, second;
};

struct wire_edge_table {
    wire_edge_pair pairs[wire_edge_capacity];
    int32_t count;
};

// The one global set; it only grows.
extern wire_edge_table wire_edge_set;

// Adds (first, second) unless the set holds that pair in that order or is full.
void wire_edge_add(int32_t first, int32_t second);
