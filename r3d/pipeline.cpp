// Render channel state, frustum, culls, transforms and projections.
#include "r3d/pipeline.h"

#include "gfx/picture.h"
#include "r3d/geometry.h"

#include <cmath>

// Decides which parts of an object can be seen, moves them into camera space and projects them to
// screen pixels. Each cull rebuilds its channel's frustum from the stored clip distances and the
// render size, in the object's model space. obj3d_cull leaves lists in the object that
// obj3d_transform_lists and obj3d_project_lists walk, while obj3d_cull_flags leaves only flags,
// which obj3d_transform_deform reads before obj3d_project_all projects every record. Each step
// works on what the one before wrote into the object, so their order matters.
r3d_channel_state r3d_channels[r3d_channel_count] = {{500, 2000, {}, nullptr, nullptr}};

// Only stores the distance: the planes take it up at the next r3d_build_frustum, so it has to be
// set before the cull.
void r3d_set_near_clip(int channel, int distance)
{
    if (r3d_channel_valid(channel))
        r3d_channels[channel].near_clip = distance;
}

void r3d_set_far_clip(int channel, int distance)
{
    if (r3d_channel_valid(channel))
        r3d_channels[channel].far_clip = distance;
}

void r3d_build_frustum(int channel, const float *to_space)
{
    if (!r3d_channel_valid(channel))
        return;
    r3d_channel_state &ch = r3d_channels[channel];
    // The 0.001 radian pulls each side plane inwards. At a width of 1920 the half-angle is about
    // 0.2302 - 0.001, which meets the screen some 955.7 pixels from the centre instead of 960.
    const float ax = static_cast<float>(std::atan2(render_size.width * 0.5, 4096.0) - 0.001);
    const float ay = static_cast<float>(std::atan2(render_size.height * 0.5, 4096.0) - 0.001);
    const float cx = std::cos(ax), sx = std::sin(ax);
    const float cy = std::cos(ay), sy = std::sin(ay);
    // The rows stand in the order of r3d_plane, by which outside picks them, and their normals
    // point inwards. The first row reads cx*x + sx*z >= 0, so x may go down to -z*tan(ax); with
    // near_clip 500 a point at z = 499 gives -1 and is outside.
    const float planes[6][4] = {
        {cx, 0, sx, 0},
        {-cx, 0, sx, 0},
        {0, cy, sy, 0},
        {0, -cy, sy, 0},
        {0, 0, 1, -static_cast<float>(ch.near_clip)},
        {0, 0, -1, static_cast<float>(ch.far_clip)},
    };
    for (int i = 0; i < 6; ++i) {
        if (to_space)
            matrix_transform_plane(planes[i], ch.frustum[i], to_space);
        else
            for (int k = 0; k < 4; ++k)
                ch.frustum[i][k] = planes[i][k];
    }
}

namespace {

// The inverse of m, or the identity when m cannot be inverted (invert_matrix has logged it),
// so that a singular matrix gives a defined picture instead of reading stale memory.
void inverse_or_identity(const float *m, float *out)
{
    matrix_identity(out);
    invert_matrix(m, out);
}

// Builds the channel's frustum in the object's model space: camera space moved by the
// camera matrix, then by the inverse of the object matrix.
void build_model_frustum(int channel, const obj3d *object, const float camera[16])
{
    float object_inverse[16], to_model[16];
    inverse_or_identity(object->matrix, object_inverse);
    // Moving six planes once lets the culls test the model coordinates as they are, so no vertex
    // has to be transformed just to be rejected.
    matrix_multiply(object_inverse, camera, to_model);
    r3d_build_frustum(channel, to_model);
}

// True when the point lies outside one of the planes, tested near, far, left, right,
// bottom, top.
bool outside(const float (&f)[6][4], float x, float y, float z)
{
    // The order changes only how soon a rejected point leaves the loop, not the answer.
    static constexpr int order[6] = {r3d_plane_near, r3d_plane_far, r3d_plane_left, r3d_plane_right,
                                     r3d_plane_bottom, r3d_plane_top};
    for (int i : order) {
        const float *p = f[i];
        // Written as a negated >= so that a sum that is not a number counts as outside.
        if (!(p[0] * x + p[1] * y + p[2] * z + p[3] >= 0.0f))
            return true;
    }
    return false;
}

// Empties the three lists by their counts and hides the faces, but leaves the vertices' clipped
// flags alone. obj3d_cull runs it before checking the channel, so a bad channel also ends with
// nothing to draw.
void hide_all(obj3d *object)
{
    object->listed_vertex_count = object->listed_normal_count = object->inside_face_count = 0;
    for (int32_t k = 0; k < object->face_count; ++k)
        object->faces[k].visibility = 0;
}

// An item that finds no list or no room is dropped silently. The count therefore stays within the
// list, which the later loops over it rely on.
template <typename T>
void append(T **list, int32_t &count, int32_t room, T *item)
{
    if (list && count < room)
        list[count++] = item;
}

// Model to camera space: the object matrix, then the inverse of the camera matrix.
void model_to_camera(const obj3d *object, const float camera[16], float *m)
{
    float camera_inverse[16];
    inverse_or_identity(camera, camera_inverse);
    matrix_multiply(camera_inverse, object->matrix, m);
}

// The matrix is stored by columns, with the translation in m[12] to m[14]. The position comes in
// separately from v so that a deformed point can be moved without changing the model's own x, y,
// z.
void move_point(obj3d_vertex &v, const float *m, float x, float y, float z)
{
    v.cam_x = m[0] * x + m[4] * y + m[8] * z + m[12];
    v.cam_y = m[1] * x + m[5] * y + m[9] * z + m[13];
    v.cam_z = m[2] * x + m[6] * y + m[10] * z + m[14];
}

void rotate_point(obj3d_vertex &v, const float *m)
{
    const float x = v.x, y = v.y, z = v.z;
    v.cam_x = m[0] * x + m[4] * y + m[8] * z;
    v.cam_y = m[1] * x + m[5] * y + m[9] * z;
    v.cam_z = m[2] * x + m[6] * y + m[10] * z;
}

// Truncates toward zero and keeps the result within +-2^30, far off any frame.
int32_t screen_coordinate(double v)
{
    // The limit is 2^30. Casting a double beyond the int32_t range is undefined, so large values
    // are pinned first: 5e9 becomes 1073741824.
    constexpr double limit = 1073741824.0;
    if (v > limit)
        return static_cast<int32_t>(limit);
    if (v < -limit)
        return -static_cast<int32_t>(limit);
    return static_cast<int32_t>(v);
}

} // namespace

void obj3d_cull(int channel, obj3d *object, const float camera[16])
{
    hide_all(object);
    if (!r3d_channel_valid(channel))
        return;
    build_model_frustum(channel, object, camera);
    const auto &f = r3d_channels[channel].frustum;
    const int32_t records = object->record_count;
    const int32_t vertex_room = obj3d_vertex_list_room(object), face_room = obj3d_face_list_room(object);
    for (int32_t i = 0; i < records; ++i) {
        obj3d_vertex &v = object->vertices[i];
        // Normal records hold directions, not positions, so testing them against the planes would
        // mean nothing.
        if (v.kind == 1)
            continue;
        v.clipped = outside(f, v.x, v.y, v.z) ? 1 : 0;
        if (!v.clipped)
            append(object->vertex_list, object->listed_vertex_count, vertex_room, &v);
    }
    for (int32_t k = 0; k < object->face_count; ++k) {
        obj3d_face &face = object->faces[k];
        // One bit per corner, which needs clipped to be exactly 0 or 1. With corners 0 and 2
        // outside the code is 1 | 4 = 5, so the face is partly inside and gets visibility 2.
        const int code = face.corner[0]->clipped | face.corner[1]->clipped << 1 | face.corner[2]->clipped << 2;
        if (code == 7) {
            face.visibility = 0;
            continue;
        }
        if (code == 0) {
            append(object->inside_face_list, object->inside_face_count, face_room, &face);
            face.visibility = 1;
        } else {
            // The inside corners are listed already, but cutting the face also needs its outside
            // corners in camera space. A corner shared by several such faces is listed more than
            // once; transforming it again gives the same result, as only its cam fields are
            // written.
            for (obj3d_vertex *corner : face.corner)
                if (corner->clipped)
                    append(object->vertex_list, object->listed_vertex_count, vertex_room, corner);
            face.visibility = 2;
        }
        append(object->normal_list, object->listed_normal_count, face_room, face.normal);
    }
}

void obj3d_cull_flags(int channel, obj3d *object, const float camera[16])
{
    if (!r3d_channel_valid(channel)) {
        for (int32_t k = 0; k < object->face_count; ++k)
            object->faces[k].visibility = 0;
        return;
    }
    build_model_frustum(channel, object, camera);
    const auto &f = r3d_channels[channel].frustum;
    // Counts on one normal record per face, placed after the vertices: 20 records with 12 faces
    // leave 8 vertices to test.
    const int32_t file_vertices = object->record_count - object->face_count;
    for (int32_t i = 0; i < file_vertices; ++i) {
        obj3d_vertex &v = object->vertices[i];
        v.clipped = outside(f, v.x, v.y, v.z) ? 1 : 0;
    }
    for (int32_t k = 0; k < object->face_count; ++k) {
        obj3d_face &face = object->faces[k];
        // A single clipped corner hides the whole face, so this path never has to cut one.
        face.visibility = (face.corner[0]->clipped | face.corner[1]->clipped | face.corner[2]->clipped) ? 0 : 1;
    }
}

void obj3d_transform_lists(obj3d *object, const float camera[16])
{
    float m[16];
    model_to_camera(object, camera, m);
    for (int32_t i = 0; i < object->listed_vertex_count; ++i) {
        obj3d_vertex &v = *object->vertex_list[i];
        move_point(v, m, v.x, v.y, v.z);
    }
    for (int32_t i = 0; i < object->listed_normal_count; ++i)
        rotate_point(*object->normal_list[i], m);
}

void obj3d_transform_deform(obj3d *object, const float camera[16], obj3d_deform_fn deform)
{
    float m[16];
    model_to_camera(object, camera, m);
    for (int32_t i = 0; i < object->record_count; ++i) {
        obj3d_vertex &v = object->vertices[i];
        // Skipped vertices keep the camera position of an earlier frame. obj3d_project_all still
        // projects them, but obj3d_cull_flags has hidden every face that uses one.
        if (v.kind != 0 || v.clipped != 0)
            continue;
        // deform works on these locals, so its changes last one frame and do not build up in the
        // model.
        float x = v.x, y = v.y, z = v.z;
        if (deform)
            deform(v.index, &x, &y, &z, v.x, v.y, v.z);
        move_point(v, m, x, y, z);
    }
    // Normals are rotated from their stored values, so a deformation of the vertices does not tilt
    // them.
    for (int32_t i = 0; i < object->record_count; ++i) {
        obj3d_vertex &v = object->vertices[i];
        if (v.kind == 1 && v.clipped == 0)
            rotate_point(v, m);
    }
}

void r3d_project_vertex(obj3d_vertex *v)
{
    const double half_w = render_size.width * 0.5, half_h = render_size.height * 0.5;
    // Depth 0 would divide by zero and a NaN cannot be cast to an integer, so both take the screen
    // centre.
    if (v->cam_z == 0.0f || std::isnan(v->cam_x) || std::isnan(v->cam_y) || std::isnan(v->cam_z)) {
        v->screen_x = static_cast<int32_t>(half_w);
        v->screen_y = static_cast<int32_t>(half_h);
        return;
    }
    const float px = v->cam_x * r3d_focal_length / v->cam_z;
    const float py = v->cam_y * r3d_focal_length / v->cam_z;
    // With a width of 1920, cam_x 100 at depth 2048 gives 200 + 960 = 1160.
    v->screen_x = screen_coordinate(px + half_w);
    v->screen_y = screen_coordinate(half_h - py);
}

void obj3d_project_lists(obj3d *object)
{
    for (int32_t i = 0; i < object->listed_vertex_count; ++i)
        r3d_project_vertex(object->vertex_list[i]);
}

void obj3d_project_all(obj3d *object)
{
    for (int32_t i = 0; i < object->record_count; ++i)
        r3d_project_vertex(&object->vertices[i]);
}

// Only the pointer is stored, so the picture must live as long as the faces may be drawn with it.
void obj3d_set_texture(obj3d *object, picture *texture)
{
    for (int32_t k = 0; k < object->face_count; ++k)
        object->faces[k].texture = texture;
}
