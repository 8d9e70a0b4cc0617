// Drawing an OBJ mesh with OpenGL: client arrays and one indexed draw a group.
#include "demo/toolkit/mesh_model.h"

#include "platform/gl.h"

#include <algorithm>

namespace {

void draw_group(const mesh_model *m, int32_t group)
{
    // Triangles past the face list (a model built by hand) are not drawn.
    const int64_t triangles = static_cast<int64_t>(m->faces.size() / 3);
    const int64_t first = std::clamp<int64_t>(m->group_starts[group], 0, triangles);
    const int64_t end = std::clamp<int64_t>(m->group_starts[group + 1], first, triangles);
    const char *base = reinterpret_cast<const char *>(m->vertices.data());
    constexpr GLsizei stride = sizeof(mesh_vertex);

    if (m->has_positions) {
        glEnableClientState(GL_VERTEX_ARRAY);
        glVertexPointer(3, GL_FLOAT, stride, base + offsetof(mesh_vertex, position));
    }
    if (m->has_texcoords) {
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glTexCoordPointer(2, GL_FLOAT, stride, base + offsetof(mesh_vertex, texcoord));
    }
    if (m->has_normals) {
        glEnableClientState(GL_NORMAL_ARRAY);
        glNormalPointer(GL_FLOAT, stride, base + offsetof(mesh_vertex, normal));
    }
    const GLsizei count = static_cast<GLsizei>(3 * (end - first));
    const uint32_t *indices = m->faces.data() + 3 * first;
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
    if (group < 0) {
        for (int32_t g = 0; g < groups; ++g)
            draw_group(m, g);
    } else if (group < groups) {
        draw_group(m, group);
    }
}
