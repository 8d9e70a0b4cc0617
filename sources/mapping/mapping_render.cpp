// The mapping module's render: each record's corners projected, its triangle textured.
#include "sources/mapping/mapping.h"

#include "core/frames.h"
#include "r3d/triangle.h"
#include "sources/kit/kit.h"

#include <algorithm>

namespace {

// The corner's screen position at focal length 256 around the frame's centre, kept as
// integers and as floats, with its own z as the depth.
void project(obj3d_vertex &v)
{
    const float d = v.z == 0.0f ? 0.0001f : v.z;
    v.screen_x = source_trunc(v.x * 256.0f / d + static_cast<float>(render_size.width >> 1));
    v.screen_y = source_trunc(v.y * 256.0f / d + static_cast<float>(render_size.height >> 1));
    v.cam_x = static_cast<float>(v.screen_x);
    v.cam_y = static_cast<float>(v.screen_y);
    v.cam_z = v.z;
}

// The record's picture when the triangle draws with it: null for an index outside the
// list or a picture that tri_textured does not draw with.
picture *drawn_texture(const mapping_record &r)
{
    if (r.picture_index < 0 || r.picture_index >= mapping_picture_count)
        return nullptr;
    picture *tex = mapping_pictures[r.picture_index];
    return tri_texture_drawable(tex) ? tex : nullptr;
}

// Whether two projected records cover the same pixels: the triangle's pixels follow from
// its corners' screen positions, in their order, alone.
bool same_screen_corners(const mapping_record &a, const mapping_record &b)
{
    for (int k = 0; k < 3; ++k)
        if (a.corner[k].screen_x != b.corner[k].screen_x || a.corner[k].screen_y != b.corner[k].screen_y)
            return false;
    return true;
}

} // namespace

void mapping_render(mapping_state &inst, uint32_t *frame, uint32_t row)
{
    if (!frame)
        return;
    frame_clear(frame);
    const int32_t count = std::min(inst.count, mapping_record_count);
    mapping_record *records = inst.records;
    for (int32_t i = 0; i < count; ++i)
        for (obj3d_vertex &corner : records[i].corner)
            project(corner);
    for (int32_t i = 0; i < count; ++i) {
        mapping_record &r = records[i];
        picture *tex = drawn_texture(r);
        if (!tex)
            continue;
        // Texels are copied whole, so a later record drawn over the same pixels overwrites
        // every pixel of this one (the panel's "add" starts a record as a copy of the last).
        const bool overwritten = std::any_of(records + i + 1, records + count, [&](const mapping_record &later) {
            return drawn_texture(later) && same_screen_corners(r, later);
        });
        if (overwritten)
            continue;
        obj3d_face face{};
        for (int k = 0; k < 3; ++k)
            face.corner[k] = &r.corner[k];
        face.texture = tex;
        tri_textured(frame, static_cast<int32_t>(row), &face);
    }
}
