// Triangle outlines from a face's projected corners.
#include "r3d/tri_outline.h"

#include "gfx/line.h"
#include "r3d/model3d.h"

namespace {

// Shared by the solid and dotted outlines, so both take the edges in the same order and direction.
// Neither the face nor its corner pointers are tested for null.
template <typename Edge>
void face_edges(const obj3d_face *face, Edge edge)
{
    const obj3d_vertex *c0 = face->corner[0], *c1 = face->corner[1], *c2 = face->corner[2];
    edge(c0->screen_x, c0->screen_y, c1->screen_x, c1->screen_y);
    edge(c0->screen_x, c0->screen_y, c2->screen_x, c2->screen_y);
    edge(c2->screen_x, c2->screen_y, c1->screen_x, c1->screen_y);
}

} // namespace

void tri_outline(uint32_t *dst, const obj3d_face *face, const uint8_t *rgb)
{
    tri_outline_alpha(dst, face, rgb, 255);
}

void tri_outline_alpha(uint32_t *dst, const obj3d_face *face, const uint8_t *rgb, uint8_t alpha)
{
    // Capturing by reference holds because face_edges calls the lambda before it returns and keeps
    // no copy.
    face_edges(face, [&](int32_t x0, int32_t y0, int32_t x1, int32_t y1) { line_aa(dst, x0, y0, x1, y1, rgb, alpha, 0); });
}

void tri_outline_dotted(uint32_t *dst, const obj3d_face *face, int32_t n, const uint8_t *rgb, uint8_t alpha)
{
    face_edges(face, [&](int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
        // Each edge is its own call with the full n; no dot position is carried over from here.
        line_aa_dotted(dst, x0, y0, x1, y1, n, rgb, alpha, 0);
    });
}
