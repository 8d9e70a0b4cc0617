// face_draw.h: face clipping, depth sorting and the hand-over to the face renderers.
//
// The last stage of the object pipeline (r3d/pipeline.h) draws nothing itself: it picks
// the triangles to draw, sorts them far to near (painter's order; the rasterisers make no
// depth test) and calls the face renderer registered for the channel with each of them.
// - obj3d_draw_clipped (after obj3d_cull, obj3d_transform_lists, obj3d_project_lists)
//   takes the inside faces as they are, copies every partly inside face and clips the copy
//   against the six camera-space frustum planes, which may split it; the pieces are
//   projected, sorted with the inside faces and rendered.
// - obj3d_draw_sorted (after obj3d_cull_flags, obj3d_transform_deform, obj3d_project_all)
//   renders the wholly inside faces whose corners lie within eight screen sizes.
// A renderer gets either a face of the model or a temporary clipped triangle of the same
// layout, freed when the draw call returns (do not keep its pointer). Renderers exist for
// channels 0..3; on other channels the draw calls still clip, write depths and sort.
#pragma once

#include "r3d/pipeline.h"

#include <cstdint>
#include <span>

// Sets the renderer of channels 0..3 (null switches drawing off); other channels ignore it.
void r3d_set_face_renderer(int channel, obj3d_face_renderer renderer);

// Draws the object's inside faces and the clipped pieces of its partly inside faces, far to
// near. mode 0 renders all n sorted triangles; mode 1 the first permyriad*n/10000 (the
// farthest; below 0 none, above 10000 all); any other mode none. At most
// obj3d_list_capacity triangles are sorted per call, inside faces first.
void obj3d_draw_clipped(void *user, int channel, obj3d *object, int mode, int permyriad);

// Makes the channel's sort list of obj3d_draw_clipped, which its first call makes otherwise
// (zero-filling it writes every page); false for an invalid channel or when memory ran out.
bool obj3d_sort_list_prepare(int channel);

// Renders, far to near, the faces of visibility 1 whose corners all satisfy
// -8w <= screen_x < 8w and -8h <= screen_y < 8h.
void obj3d_draw_sorted(void *user, int channel, obj3d *object);

// One pass of obj3d_draw_sorted_passes: the channel's renderer and the user pointer it gets.
struct obj3d_face_pass {
    obj3d_face_renderer renderer;
    void *user;
};

// For each pass in turn, r3d_set_face_renderer(channel, pass.renderer) and then
// obj3d_draw_sorted(pass.user, channel, object), with the faces chosen and sorted once for
// all passes. The same calls as those draws one after another, where no renderer moves a
// corner (its depth or screen position) of the object.
void obj3d_draw_sorted_passes(int channel, obj3d *object, std::span<const obj3d_face_pass> passes);

// One triangle of a clip list: a face record that owns its three corner records.
struct obj3d_clip_triangle {
    obj3d_face face;               // face.corner[i] points at corners[i]
    obj3d_vertex corners[3];
    obj3d_clip_triangle *next;
};

// An ordered list of triangles being clipped.
struct obj3d_clip_list {
    obj3d_clip_triangle *first = nullptr;
    int32_t count = 0;
};

// Appends a copy of the face and of its three corners. False when memory ran out (the
// face is then left out).
bool obj3d_clip_list_append(obj3d_clip_list *list, const obj3d_face *face);

// Frees every triangle of the list and empties it.
void obj3d_clip_list_free(obj3d_clip_list *list);

// Clips every triangle of the list against the camera-space plane (a, b, c, d) in place:
// corners with a*cam_x + b*cam_y + c*cam_z + d < 0 are outside. A triangle wholly outside is
// removed; one with two corners outside shrinks to its inside corner and the two crossing
// points; one with a corner outside becomes two triangles (the new one follows it and is not
// examined again by this plane). New corners get cam_x, cam_y, cam_z, u and v interpolated
// along their edge and zero in every other field.
void obj3d_clip_list_plane(obj3d_clip_list *list, const float plane[4]);

// The sort order: -1 when a's depth is greater than b's, 0 when equal, else 1 (also when
// either depth is not a number).
int face_depth_compare(const obj3d_face *a, const obj3d_face *b);
