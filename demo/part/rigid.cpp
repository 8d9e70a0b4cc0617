/*
 * Turns a loaded mesh into immediate-mode triangles, material by material. The constructor fills
 * the rigid's own lists from the loader, and all drawing then goes through the same face check and
 * the same material and corner helpers. draw and rigid_draw_material send every face inside one
 * begin/end pair, while rigid_draw_lit opens a pair for each face because it places the lights
 * anew between faces.
 */
#include "demo/part/rigid.h"

#include "platform/gl.h"

namespace {

// True when every corner of the face names an entry of both lists.
bool face_fits(const rigid *r, const objloader_face &f)
{
    // Vertex numbers count from 1, so zero and negative ones are refused before the cast to an
    // unsigned size. One number indexes both lists, so a normal list shorter than the vertex list
    // also rules faces out.
    for (int32_t v : f.vertex_index)
        if (v < 1 || static_cast<size_t>(v) > r->vertices.size() || static_cast<size_t>(v) > r->normals.size())
            return false;
    return true;
}

void send_corners(const rigid *r, const objloader_face &f)
{
    for (int32_t v : f.vertex_index) {
        glNormal3fv(&r->normals[v - 1].x);
        glVertex3fv(&r->vertices[v - 1].x);
    }
}

void set_material(const rigid *r, const objloader_material &m)
{
    glMaterialfv(GL_FRONT, GL_AMBIENT, m.ambient);
    glMaterialfv(GL_FRONT, GL_DIFFUSE, m.diffuse);
    glMaterialfv(GL_FRONT, GL_SPECULAR, m.specular);
    glMaterialfv(GL_FRONT, GL_EMISSION, m.emission);
    // An opaque mesh leaves the current colour as the caller set it.
    if (r->translucent)
        glColor4f(1.0f, 1.0f, 1.0f, m.alpha);
}

// Every material and its faces, the faces inside the caller's begin/end pair.
void material_pass(const rigid *r)
{
    for (const auto &m : r->materials) {
        // glMaterialfv and glColor4f are among the few calls OpenGL accepts between glBegin and
        // glEnd; a state change such as glEnable could not be added here.
        set_material(r, *m);
        for (const objloader_face &f : m->faces)
            if (face_fits(r, f))
                send_corners(r, f);
    }
}

} // namespace

rigid::rigid(std::string path) : loader(std::make_unique<objloader>(path))
{
    vertices = loader->vertices;
    normals = loader->normals;
    materials = loader->materials;
    translucent = loader->translucent;
    pivot = loader->pivot;
    has_mesh = true;
}

void rigid::update_bbox()
{
    objloader_local_box(this, vertices);
}

void rigid::draw()
{
    glPushMatrix();
    if (show_box)
        movable_draw_world_bbox(this);
    // The world box comes before this multiply, in the caller's space; the local box and the cross
    // below need the matrix still applied.
    glMultMatrixf(local_matrix.m);
    glEnable(GL_LIGHTING);
    if (has_mesh) {
        glBegin(GL_TRIANGLES);
        material_pass(this);
        glEnd();
    }
    glDisable(GL_LIGHTING);
    if (show_box) {
        movable_draw_local_bbox(this);
        const vec3 arms[3] = {{0, 0.5f, 0}, {0.5f, 0, 0}, {0, 0, 0.5f}};
        glBegin(GL_LINES);
        glColor3f(0.2f, 0.3f, 1.0f);
        for (const vec3 &a : arms) {
            // With the pivot at (1, 2, 3) the first line runs from (1, 2.5, 3) to (1, 1.5, 3).
            const vec3 ends[2] = {vec3_add(pivot, a), vec3_sub(pivot, a)};
            glVertex3fv(&ends[0].x);
            glVertex3fv(&ends[1].x);
        }
        glEnd();
    }
    glPopMatrix();
}

void rigid_draw_lit(const rigid *r, const std::vector<const light *> &lights)
{
    glPushMatrix();
    glEnable(GL_LIGHTING);
    for (const auto &m : r->materials) {
        set_material(r, *m);
        for (const objloader_face &f : m->faces) {
            if (!face_fits(r, f))
                continue;
            mat4 scaled = r->local_matrix;
            mat4_scale(&scaled, 6.5f, 7.5f, 6.5f);
            const vec3 &corner = r->vertices[f.vertex_index[0] - 1];
            const vec3 point = mat4_transform_point(scaled, corner.x, corner.y, corner.z);
            // The point already contains local_matrix and the scale, so the lights are placed
            // before the inner push, under the caller's matrix alone.
            for (const light *l : lights)
                light_place(l, point);
            glPushMatrix();
            glMultMatrixf(r->local_matrix.m);
            glScalef(6.5f, 7.5f, 6.5f);
            glBegin(GL_TRIANGLES);
            send_corners(r, f);
            glEnd();
            glPopMatrix();
        }
    }
    glDisable(GL_LIGHTING);
    glPopMatrix();
}

void rigid_draw_material(const rigid *r)
{
    glBegin(GL_TRIANGLES);
    material_pass(r);
    glEnd();
}
