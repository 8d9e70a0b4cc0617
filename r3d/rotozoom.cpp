// rotozoom.cpp: rotated and scaled pictures through the textured triangle filler.
#include "r3d/rotozoom.h"

#include "gfx/picture.h"
#include "r3d/model3d.h"
#include "r3d/triangle.h"

#include <cmath>

// Places a picture's four corners on the screen after scaling and turning them about a centre,
// then draws it as two textured triangles. rotozoom_place does the geometry alone, and
// draw_image_rotozoom feeds its corners to tri_textured, reading the size from pic, which must not
// be null.
rotozoom_corners rotozoom_place(int32_t width, int32_t height, int32_t cx, int32_t cy, float scale, float angle)
{
    const int32_t w2 = width / 2, h2 = height / 2;
    // Scaling truncates before the rotation: a width of 5 at scale 1.5 has offsets -2 and 3, which
    // become -3 and 4 (from 4.5).
    const auto offset = [scale](int32_t v) { return static_cast<int32_t>(static_cast<float>(v) * scale); };
    const int32_t x0 = offset(-w2), y0 = offset(-h2);
    const int32_t x1 = offset(width - w2), y1 = offset(height - h2);
    const double s = std::sin(static_cast<double>(angle));
    const double c = std::cos(static_cast<double>(angle));
    const int32_t corner_x[4] = {x0, x1, x0, x1};
    const int32_t corner_y[4] = {y0, y0, y1, y1};
    rotozoom_corners out{};
    for (int i = 0; i < 4; ++i) {
        const double x = corner_x[i], y = corner_y[i];
        out.x[i] = cx + static_cast<int32_t>(x * c - y * s);
        out.y[i] = cy + static_cast<int32_t>(x * s + y * c);
    }
    return out;
}

void draw_image_rotozoom(uint32_t *frame, int32_t channel, int32_t cx, int32_t cy, float scale, float angle,
                         picture *pic)
{
    const rotozoom_corners at = rotozoom_place(pic->width, pic->height, cx, cy, scale, angle);
    const float u[4] = {0.0f, 0.99f, 0.0f, 0.99f};
    const float v[4] = {0.01f, 0.01f, 0.99f, 0.99f};
    obj3d_vertex corner[4] = {};
    for (int i = 0; i < 4; ++i) {
        // An equal, nonzero depth at all corners keeps perspective out of the texture mapping.
        corner[i].cam_z = 1.0f;
        corner[i].screen_x = at.x[i];
        corner[i].screen_y = at.y[i];
        corner[i].u = u[i];
        corner[i].v = v[i];
    }
    obj3d_face first{};
    first.corner[0] = &corner[0];
    first.corner[1] = &corner[1];
    first.corner[2] = &corner[2];
    first.texture = pic;
    // Corners 1 and 2 are the same records in both triangles, so the shared diagonal has identical
    // ends and texture coordinates.
    obj3d_face second{};
    second.corner[0] = &corner[1];
    second.corner[1] = &corner[2];
    second.corner[2] = &corner[3];
    second.texture = pic;
    tri_textured(frame, channel, &first);
    tri_textured(frame, channel, &second);
}
