// The vectvid source's render: the turning lotus and the video's triangles morphing onto it.
#include "sources/vectvid/vectvid.h"

#include "core/frames.h"
#include "r3d/face_draw.h"
#include "r3d/geometry.h"
#include "r3d/pipeline.h"
#include "sources/kit/kit.h"

#include <algorithm>
#include <cmath>

// For video 1, value 100 gives sqrt(25000) = 158.1, so 158. From 162 up the root passes 255, and
// the limit is applied before the cast to a byte, which would otherwise wrap.
uint8_t vectvid_grey(int32_t video, uint8_t value)
{
    if (video == 0)
        return value;
    const double g = std::sqrt(static_cast<double>(value) * value * 2.5);
    return static_cast<uint8_t>(std::min(static_cast<int32_t>(g), 255));
}

// At 14,250 ms the factor is 8750 / 17500 = 0.5. The cap is met at about 22,125 ms, so a triangle
// stops short of its face.
float vectvid_morph(int32_t e)
{
    if (e <= 5500)
        return 0;
    const float f = static_cast<float>(e - 5500) / 17500.0f;
    return static_cast<double>(f) > 0.95 ? 0.95f : f;
}

// The integer division moves the lotus in whole steps, one every 500 ms: 7,500 and 7,999 both give
// 25, 8,000 gives 26.
float vectvid_model_z(int32_t e)
{
    const int32_t d = e >= 7500 ? e : 0;
    return static_cast<float>(d / 500 + 10);
}

// Relies on the visibility flags that turn_lotus sets for this frame. With 100 faces, value 230
// starts the search at face 30.
int32_t vectvid_face_for(const obj3d &object, uint8_t value)
{
    const int32_t n = object.face_count;
    if (n <= 0 || !object.faces)
        return -1;
    // Looks at every face once at most: with none visible the triangle has no face to go to.
    for (int32_t k = 0, f = value % n; k < n; ++k, f = f + 1 == n ? 0 : f + 1)
        if (object.faces[f].visibility != 0)
            return f;
    return -1;
}

namespace {

// Places, culls, moves and projects the channel's lotus for the time e since the start and
// hands its visible faces to the channel's face renderer.
void turn_lotus(obj3d &obj, uint32_t *frame, int ch, int32_t e)
{
    const float *camera = vectvid_data.camera;
    // The matrix is rebuilt from identity for every frame; otherwise each pose would add to the
    // last one.
    matrix_identity(obj.matrix);
    matrix_scale_w(obj.matrix, 1.25f);
    matrix_translate(obj.matrix, 0, 0, vectvid_model_z(e));
    matrix_rotate_x(obj.matrix, 1.5707964f);
    // One radian every 5 seconds, so a full turn takes about 31 seconds.
    matrix_rotate_y(obj.matrix, static_cast<float>(e / 5000.0));
    obj3d_cull_flags(ch, &obj, camera);
    obj3d_transform_deform(&obj, camera, nullptr);
    // The triangles morph towards the screen positions found here, so this must come before the
    // triangle loop.
    obj3d_project_all(&obj);
    obj3d_draw_sorted(frame, ch, &obj);
}

} // namespace

void vectvid_render(const vectvid_state &st, uint32_t *frame, uint32_t row)
{
    if (!frame)
        return;
    const int ch = static_cast<int>(row);
    frame_clear(frame);
    r3d_set_near_clip(ch, 0);
    r3d_set_far_clip(ch, 1000);
    // Subtracting in 64 bits and then clamping avoids overflow for distant times. A start later
    // than now gives a negative e, which the morph and the distance treat like the beginning.
    const int64_t since = int64_t{source_now_ms()} - st.start_ms;
    const auto e = static_cast<int32_t>(std::clamp<int64_t>(since, INT32_MIN, INT32_MAX));
    obj3d *obj = vectvid_object(ch);
    if (obj)
        turn_lotus(*obj, frame, ch, e);

    const int32_t video = st.video == 1 ? 1 : 0;
    const vectvid_video &v = vectvid_data.videos[video];
    // A frame outside the chosen video's index, or a video without frames, leaves just the lotus
    // in the picture.
    if (st.frame < 0 || st.frame >= v.frame_count)
        return;
    const vectvid_frame_entry &entry = v.index[st.frame];
    const float f = vectvid_morph(e);
    const int64_t w = render_size.width, h = render_size.height;
    for (int32_t i = 0; i < entry.count; ++i) {
        const uint8_t *r = entry.records + int64_t{i} * vectvid_record_size;
        const int32_t n = obj ? vectvid_face_for(*obj, r[6]) : -1;
        obj3d_vertex corners[3] = {};
        obj3d_face face{};
        for (int k = 0; k < 3; ++k) {
            // Byte 128 at width 640 gives 81920 / 255, so x = 321.
            auto x = static_cast<int32_t>(r[2 * k] * w / 255);
            auto y = static_cast<int32_t>(r[2 * k + 1] * h / 255);
            if (n >= 0) {
                const obj3d_vertex &s = *obj->faces[n].corner[k];
                const float fx = static_cast<float>(x), fy = static_cast<float>(y);
                // Corner k heads for corner k of the face: from x = 100 towards 200 with f = 0.5
                // it lands on 150.
                x = source_trunc(fx + (static_cast<float>(s.screen_x) - fx) * f);
                y = source_trunc(fy + (static_cast<float>(s.screen_y) - fy) * f);
            }
            corners[k].screen_x = x;
            corners[k].screen_y = y;
            // The face points at the local corners, so both last only for this pass of the loop.
            face.corner[k] = &corners[k];
        }
        const uint8_t g = vectvid_grey(video, r[6]);
        const uint8_t rgb[3] = {g, g, g};
        source_draw.tri_fill(frame, ch, &face, rgb);
    }
}
