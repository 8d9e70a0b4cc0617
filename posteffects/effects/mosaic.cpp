// MOSAIC, MOSAIC 8/16 and VECTORIZE.
#include "posteffects/effects/mosaic.h"

#include "kernels/mosaic.h"
#include "kernels/vectorize.h"
#include "posteffects/effect_support.h"
#include "r3d/model3d.h"
#include "r3d/tri_outline.h"
#include "r3d/triangle.h"

namespace {

constexpr uint8_t vectorize_wire = 0, vectorize_flat = 1;

} // namespace

void pfx_apply_mosaic(module_msg *msg)
{
    pfx_state *s = pfx_msg_state(msg);
    if (!pfx_msg_frame(msg))
        return;
    const int32_t n = pfx_resolve_level(pfx_msg_channel(msg), &s->mosaic_size, s->mosaic_size_gen, *s, 0, 255);
    if (n > 0)
        mosaic_repeat(msg->frame, s->mosaic_type, n);
}

// Types: 0 "8", 1 "8_interpol", 2 "8_smooth", 3 "16", 4 "16_interpol", 5 "16_smooth"; any
// other does nothing.
void pfx_apply_mosaic816(module_msg *msg)
{
    const pfx_state *s = pfx_msg_state(msg);
    uint32_t **work = pfx_work_frame_ref(pfx_msg_channel(msg));
    if (!pfx_msg_frame(msg) || !*work)
        return;
    switch (s->mosaic816_type) {
    case 0: mosaic8_plain(msg->frame); break;
    case 1: mosaic8_bilinear(msg->frame, work); break;
    case 2: mosaic8_bilinear_avg(msg->frame, work); break;
    case 3: mosaic16_plain(msg->frame); break;
    case 4: mosaic16_bilinear(msg->frame, work); break;
    case 5: mosaic16_bilinear_avg(msg->frame, work); break;
    default: break;
    }
}

// Triangulates the channel's next window of points over the frame, clears the frame and
// draws the triangles in their colours, filled (type 1, on the channel's fill scratch) or
// outlined (type 0). A channel whose pool was not built, or was built for another size,
// and a type without a drawing leave the frame alone.
void pfx_apply_vectorize(module_msg *msg)
{
    uint32_t *frame = pfx_msg_frame(msg);
    const int c = pfx_msg_channel(msg);
    pfx_state *s = pfx_msg_state(msg);
    vectorize_pool &pool = pfx_vectorize_pools[c];
    const bool pool_fits = pool.capacity > 0 && pool.xmax == render_size.width - 1 && pool.ymax == render_size.height - 1;
    if (!frame || !pool_fits || (s->vectorize_type != vectorize_wire && s->vectorize_type != vectorize_flat))
        return;
    const int32_t n = pfx_resolve_level(c, &s->vectorize_level, s->vectorize_level_gen, *s, 200, 1000);
    vectorize_triangle *triangles = nullptr;
    vectorize_point *points = nullptr;
    int triangle_count = 0, point_count = 0;
    delaunay_triangulate(&pool, frame, render_size.width, &triangles, &triangle_count, &points, &point_count, n);
    frame_clear(frame);
    obj3d_vertex corners[3] = {};
    obj3d_face face = {};
    for (int k = 0; k < 3; ++k)
        face.corner[k] = &corners[k];
    for (int t = 0; t < triangle_count; ++t) {
        const vectorize_triangle &tri = triangles[t];
        const int32_t index[3] = {tri.a, tri.b, tri.c};
        for (int k = 0; k < 3; ++k) {
            corners[k].screen_x = static_cast<int32_t>(points[index[k]].x);
            corners[k].screen_y = static_cast<int32_t>(points[index[k]].y);
        }
        const uint8_t rgb[3] = {static_cast<uint8_t>(tri.colour >> 16), static_cast<uint8_t>(tri.colour >> 8),
                                static_cast<uint8_t>(tri.colour)};
        if (s->vectorize_type == vectorize_flat)
            tri_fill(frame, c, &face, rgb);
        else
            tri_outline(frame, &face, rgb);
    }
}
