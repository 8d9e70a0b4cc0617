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

} // namespace

void mapping_render(mapping_state &inst, uint32_t *frame, uint32_t row)
{
    if (!frame)
        return;
    frame_clear(frame);
    const int32_t count = std::min(inst.count, mapping_record_count);
    for (int32_t i = 0; i < count; ++i) {
        mapping_record &r = inst.records[i];
        obj3d_face face{};
        for (int k = 0; k < 3; ++k) {
            project(r.corner[k]);
            face.corner[k] = &r.corner[k];
        }
        // A picture index outside the list has no picture to fill the triangle with.
        if (r.picture_index < 0 || r.picture_index >= mapping_picture_count)
            continue;
        face.texture = mapping_pictures[r.picture_index];
        tri_textured(frame, static_cast<int32_t>(row), &face);
    }
}
