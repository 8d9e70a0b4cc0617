/*
 * Turns integer rotation deltas and a float move into a camera's matrices, in one of three modes.
 * Modes 0 and 2 turn local_matrix further on each call, so its rotation is their state; mode 1
 * keeps its state in angles and rebuilds the rotation from them. camera_update picks the mode and
 * finally publishes the result in world_matrix.
 */
#include "demo/part/camera.h"

#include <cstdio>
#include <utility>

namespace {

// Half of the 3.141593 used below; full_turn is twice it.
constexpr double angle_limit = 1.5707965;
constexpr double full_turn = 6.283186;

// A whole-degree turn from a delta: scale * delta / 8, truncated toward zero.
int32_t turn(int32_t delta, int32_t scale)
{
    // The product is widened to 64 bits and scaled before dividing: a delta of 4 gives 0 at scale
    // 1 but 1 at scale 2.
    return static_cast<int32_t>(static_cast<int64_t>(scale) * delta / 8);
}

float degrees_to_radians(int32_t degrees)
{
    return static_cast<float>(static_cast<double>(static_cast<float>(degrees)) * 3.141593 / 180.0);
}

float clamp_angle(float a)
{
    if (a > angle_limit)
        return static_cast<float>(angle_limit);
    if (a < -angle_limit)
        return static_cast<float>(-angle_limit);
    return a;
}

void rotate_by_deltas(mat4 *m, int32_t dx, int32_t dy, int32_t dz, int32_t scale)
{
    if (dx != 0)
        mat4_rotate_x_degrees(m, turn(dx, -scale));
    if (dy != 0)
        mat4_rotate_y_degrees(m, turn(dy, -scale));
    if (dz != 0)
        mat4_rotate_z_degrees(m, turn(dz, scale));
}

void orbit(camera *c, int32_t dx, int32_t dy, int32_t dz, float tx, float ty, float tz)
{
    vec3 &a = c->angles;
    a.x += degrees_to_radians(turn(dx, -1));
    a.y += degrees_to_radians(turn(dy, -1));
    a.z += degrees_to_radians(turn(dz, 1));
    a.x = clamp_angle(a.x);
    a.z = clamp_angle(a.z);
    // A y of 6.3745 wraps to about 0.0913, while x and z stop at their limits instead.
    while (a.y > full_turn)
        a.y = static_cast<float>(a.y - full_turn);
    while (a.y < 0.0f)
        a.y = static_cast<float>(a.y + full_turn);

    mat4 &m = c->local_matrix;
    // Saved because the identity call below clears the translation.
    const float t[3] = {m.m[12], m.m[13], m.m[14]};
    mat4_set_identity(&m);
    m.m[12] = t[0];
    m.m[13] = t[1];
    m.m[14] = t[2];
    m.m[10] = -1.0f;
    mat4_rotate_y_radians(&m, a.y);
    // The order matters: the move follows the y turn and precedes the x and z turns.
    mat4_translate(&m, tx, ty, tz);
    mat4_rotate_x_radians(&m, a.x);
    mat4_rotate_z_radians(&m, a.z);
}

} // namespace

camera::camera() = default;

camera::camera(std::string camera_name, int32_t camera_mode) : mode(camera_mode)
{
    // A member of the base cannot stand in the initialiser list, so it is set here.
    name = std::move(camera_name);
    std::printf("%d\n", mode);
}

void camera_update(camera *c, int32_t dx, int32_t dy, int32_t dz, float tx, float ty, float tz)
{
    mat4 &m = c->local_matrix;
    switch (c->mode) {
    case 0:
        rotate_by_deltas(&m, dx, dy, dz, 1);
        mat4_translate(&m, tx, ty, tz);
        break;
    case 1:
        orbit(c, dx, dy, dz, tx, ty, tz);
        break;
    case 2:
        rotate_by_deltas(&m, dx, dy, dz, 2);
        // Overwriting the translation keeps the backward moves of successive calls from adding up.
        m.m[12] = c->orbit_centre.x;
        m.m[13] = c->orbit_centre.y;
        m.m[14] = c->orbit_centre.z;
        // A tz of 2 takes the distance from 10 to 8; tx and ty are not used in this mode.
        c->distance -= tz;
        mat4_translate(&m, 0.0f, 0.0f, -c->distance);
        break;
    default:
        break;
    }
    c->world_matrix = m;
}

// Leaves the matrices alone; mode 1 shows the zeroed angles at its next update.
void camera_reset(camera *c)
{
    c->distance = 10.0f;
    c->angles = {};
}
