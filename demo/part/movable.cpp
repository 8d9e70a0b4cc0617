/*
 * Keeps the boxes of scene objects and draws them as wireframes. movable_update_world_bbox carries
 * the local corners through world_matrix, gathers them with box_include and lays out the result
 * with box_corners; the drawing calls then read those stored corners. After a change to the matrix
 * or the local box, the update must run again before the world box is drawn.
 */
#include "demo/part/movable.h"

#include "platform/gl.h"

namespace {

void draw_box(const vec3 (&c)[8], float r, float g, float b)
{
    glDisable(GL_LIGHTING);
    glColor3f(r, g, b);
    // Corners i and i + 4 differ only in x, so this gives the four edges along x; the two loops
    // below add four for each face.
    for (int i = 0; i < 4; ++i) {
        glBegin(GL_LINES);
        glVertex3fv(&c[i].x);
        glVertex3fv(&c[i + 4].x);
        glEnd();
    }
    for (int face = 0; face < 8; face += 4) {
        glBegin(GL_LINE_LOOP);
        for (int i = face; i < face + 4; ++i)
            glVertex3fv(&c[i].x);
        glEnd();
    }
    glEnable(GL_LIGHTING);
}

} // namespace

movable::movable()
{
    mat4_set_identity(&local_matrix);
    local_matrix.m[10] = -1.0f;
}

void box_include(vec3 *lo, vec3 *hi, vec3 p)
{
    const float v[3] = {p.x, p.y, p.z};
    float *l[3] = {&lo->x, &lo->y, &lo->z};
    float *h[3] = {&hi->x, &hi->y, &hi->z};
    for (int k = 0; k < 3; ++k) {
        if (v[k] > *h[k])
            *h[k] = v[k];
        if (v[k] < *l[k])
            *l[k] = v[k];
    }
}

void box_corners(vec3 (&c)[8], vec3 lo, vec3 hi)
{
    c[0] = {lo.x, lo.y, lo.z};
    c[1] = {lo.x, lo.y, hi.z};
    c[2] = {lo.x, hi.y, hi.z};
    c[3] = {lo.x, hi.y, lo.z};
    c[4] = {hi.x, lo.y, lo.z};
    c[5] = {hi.x, lo.y, hi.z};
    c[6] = {hi.x, hi.y, hi.z};
    c[7] = {hi.x, hi.y, lo.z};
}

void movable_update_world_bbox(movable *m)
{
    vec3 lo = mat4_transform_point(m->world_matrix, m->local_corners[0].x, m->local_corners[0].y,
                                   m->local_corners[0].z);
    // Both bounds start at a real corner; starting at zero would stretch every box to the origin.
    vec3 hi = lo;
    // All eight corners are needed, because under a rotation any of them can become the extreme
    // one on an axis.
    for (const vec3 &corner : m->local_corners)
        box_include(&lo, &hi, mat4_transform_point(m->world_matrix, corner.x, corner.y, corner.z));
    m->world_centre = vec3_div_scalar(vec3_add(lo, hi), 2.0f);
    // With lo.x = -1 and hi.x = 3 the centre is 1 and the extent 2.
    m->world_extent = vec3_sub(hi, m->world_centre);
    box_corners(m->world_corners, lo, hi);
}

void movable_draw_world_bbox(const movable *m)
{
    glPushMatrix();
    if (m->selected)
        draw_box(m->world_corners, 0.7f, 0.3f, 0.4f);
    else
        draw_box(m->world_corners, 0.4f, 0.3f, 0.7f);
    glPopMatrix();
}

void movable_draw_local_bbox(const movable *m)
{
    if (m->selected)
        draw_box(m->local_corners, 0.9f, 0.3f, 0.2f);
    else
        draw_box(m->local_corners, 0.2f, 0.4f, 0.2f);
}
