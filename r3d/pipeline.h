// pipeline.h: render channels and the object pipeline (cull, transform, project).
//
// A 3D source draws an obj3d per frame in fixed steps on its render channel (its deck row):
//   clipping pipeline: r3d_set_near_clip / r3d_set_far_clip, obj3d_cull,
//     obj3d_transform_lists, obj3d_project_lists, then obj3d_draw_clipped (r3d/face_draw.h);
//   flag pipeline: obj3d_cull_flags, obj3d_transform_deform, obj3d_project_all, then
//     obj3d_draw_sorted (r3d/face_draw.h).
// Camera space: x right, y up, z forward (the depth); a point is in front when z > 0. The
// camera matrix places the camera in the world; points reach camera space through its
// inverse. Projection: pinhole of focal length 4096 pixels centred on the render size,
// screen y growing downwards.
//
// Each channel has its own state, so decks that render on different threads (different
// channels) share nothing here. One obj3d must not run through the pipeline on two threads
// at once: every step writes its records. A channel outside 0..9 has no state: the calls
// on it do nothing, except that the culls then hide every face (nothing listed, nothing
// visible) so that no stale result of an earlier frame is drawn.
#pragma once

#include "r3d/channel.h"
#include "r3d/model3d.h"

#include <cstdint>

struct picture;
struct obj3d_face;

constexpr float r3d_focal_length = 4096.0f;

// The face-draw callback a source registers per channel (r3d/face_draw.h): user pointer
// passed through from the draw call, the channel and the face to draw.
using obj3d_face_renderer = void (*)(void *user, int channel, obj3d_face *face);

// Frustum planes (a, b, c, d): a point is inside when a*x + b*y + c*z + d >= 0.
enum r3d_plane { r3d_plane_left, r3d_plane_right, r3d_plane_bottom, r3d_plane_top, r3d_plane_near, r3d_plane_far };

struct r3d_channel_state {
    int32_t near_clip;              // 500 on channel 0, 0 elsewhere until set
    int32_t far_clip;               // 2000 on channel 0, 0 elsewhere until set
    float frustum[6][4];            // scratch of the last cull or clipped draw
    obj3d_face_renderer face_renderer; // channels 0..3 only; null draws nothing
    obj3d_face **sort_list;         // made by obj3d_sort_list_prepare or the first obj3d_draw_clipped
};

extern r3d_channel_state r3d_channels[r3d_channel_count];

void r3d_set_near_clip(int channel, int distance);
void r3d_set_far_clip(int channel, int distance);

// Builds the channel's six planes from its clip distances and the render size (half-angles
// atan2(w/2, 4096) - 0.001 and atan2(h/2, 4096) - 0.001, so about four pixels inside each
// screen edge), moved into another space by to_space (null: camera space).
void r3d_build_frustum(int channel, const float *to_space);

// Flags every vertex record (normal records skipped) outside the frustum (in model space),
// lists the inside vertices, the clipped corners of partly inside faces (once per such
// face), the normal records of faces that may be drawn and the wholly inside faces; face
// visibility 0 (all corners outside), 1 (all inside) or 2 (partly inside). Full lists
// (obj3d_vertex_list_room, obj3d_face_list_room) take no more entries.
void obj3d_cull(int channel, obj3d *object, const float camera[16]);

// Flags the file's vertices like obj3d_cull and makes a face visible (1) only when all its
// corners are inside, else 0. Touches no list and no count.
void obj3d_cull_flags(int channel, obj3d *object, const float camera[16]);

// Receives each vertex before obj3d_transform_deform moves it: the vertex index, its working
// coordinates (which it may change) and its model position.
using obj3d_deform_fn = void (*)(int index, float *x, float *y, float *z, float model_x, float model_y,
                                 float model_z);

// Moves the listed vertices into camera space (object matrix, then the camera's inverse)
// and rotates the listed normal records (no translation, not renormalised).
void obj3d_transform_lists(obj3d *object, const float camera[16]);

// Moves every unclipped vertex (kind 0) into camera space, through deform first when it is
// not null, then rotates every unclipped normal record.
void obj3d_transform_deform(obj3d *object, const float camera[16], obj3d_deform_fn deform);

// screen_x = trunc(cam_x*4096/cam_z + w/2), screen_y = trunc(h/2 - cam_y*4096/cam_z) for the
// listed vertices, or for every record. A record at depth 0 (or with a position that is not
// a number) gets the screen centre; results are held within +-2^30.
void obj3d_project_lists(obj3d *object);
void obj3d_project_all(obj3d *object);

// The screen position of one camera-space point, by the rule above.
void r3d_project_vertex(obj3d_vertex *v);

// Sets the texture of every face (null allowed).
void obj3d_set_texture(obj3d *object, picture *texture);
