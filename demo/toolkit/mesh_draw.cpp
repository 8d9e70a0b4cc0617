// Drawing an OBJ mesh with OpenGL: its vertices and faces in two buffer objects, the arrays
// pointed into them and one indexed draw a group.
#include "demo/toolkit/mesh_model.h"

#include "platform/gl.h"

#include <algorithm>

namespace {

// Copies the model's vertices and faces into its buffer objects (made on the first call),
// unless they hold them already. Leaves both buffers bound.
void buffers_fill(const mesh_model *m)
{
    if (m->vertex_buffer == 0) {
        GLuint names[2] = {};
        glGenBuffers(2, names);
        m->vertex_buffer = names[0];
        m->index_buffer = names[1];
        m->buffered = false;
    }
    glBindBuffer(GL_ARRAY_BUFFER, m->vertex_buffer);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m->index_buffer);
    if (m->buffered)
        return;
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m->vertices.size() * sizeof(mesh_vertex)),
                 m->vertices.data(), GL_STATIC_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(m->faces.size() * sizeof(uint32_t)),
                 m->faces.data(), GL_STATIC_DRAW);
    m->buffered = true;
}

// An offset into the bound buffer, as OpenGL takes it in place of a client address.
const void *at(size_t offset)
{
    return reinterpret_cast<const void *>(offset);
}

void draw_group(const mesh_model *m, int32_t group)
{
    // Triangles past the face list (a model built by hand) are not drawn.
    const int64_t triangles = static_cast<int64_t>(m->faces.size() / 3);
    const int64_t first = std::clamp<int64_t>(m->group_starts[group], 0, triangles);
    const int64_t end = std::clamp<int64_t>(m->group_starts[group + 1], first, triangles);
    constexpr GLsizei stride = sizeof(mesh_vertex);

    if (m->has_positions) {
        glEnableClientState(GL_VERTEX_ARRAY);
        glVertexPointer(3, GL_FLOAT, stride, at(offsetof(mesh_vertex, position)));
    }
    if (m->has_texcoords) {
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glTexCoordPointer(2, GL_FLOAT, stride, at(offsetof(mesh_vertex, texcoord)));
    }
    if (m->has_normals) {
        glEnableClientState(GL_NORMAL_ARRAY);
        glNormalPointer(GL_FLOAT, stride, at(offsetof(mesh_vertex, normal)));
    }
    const GLsizei count = static_cast<GLsizei>(3 * (end - first));
    const void *indices = at(static_cast<size_t>(3 * first) * sizeof(uint32_t));
    // The instanced draw is an extension; without it one plain draw does the same.
    if (glDrawElementsInstancedEXT)
        glDrawElementsInstancedEXT(GL_TRIANGLES, count, GL_UNSIGNED_INT, indices, 1);
    else
        glDrawElements(GL_TRIANGLES, count, GL_UNSIGNED_INT, indices);
    if (m->has_normals)
        glDisableClientState(GL_NORMAL_ARRAY);
    if (m->has_positions)
        glDisableClientState(GL_VERTEX_ARRAY);
    if (m->has_texcoords)
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
}

} // namespace

void mesh_model_draw(const mesh_model *m, int32_t group)
{
    if (!m->built)
        return;
    const int32_t groups = m->group_starts.empty() ? 0 : static_cast<int32_t>(m->group_starts.size() - 1);
    if (groups == 0 || group >= groups)
        return;
    // The data stays in the buffers from one draw to the next: the driver neither copies the
    // vertices from memory nor looks through the indices at every draw.
    buffers_fill(m);
    if (group < 0) {
        for (int32_t g = 0; g < groups; ++g)
            draw_group(m, g);
    } else {
        draw_group(m, group);
    }
    // The caller's arrays point into client memory again.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}
