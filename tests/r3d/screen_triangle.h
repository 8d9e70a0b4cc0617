// screen_triangle.h: a face with its own three corner records, for the rasteriser tests.
#pragma once

#include "r3d/model3d.h"

#include <cstdint>

struct screen_triangle {
    obj3d_vertex v[3]{};
    obj3d_face face{};

    screen_triangle(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t x2, int32_t y2)
    {
        const int32_t xy[6] = {x0, y0, x1, y1, x2, y2};
        for (int i = 0; i < 3; ++i) {
            v[i].screen_x = xy[2 * i];
            v[i].screen_y = xy[2 * i + 1];
            v[i].cam_z = 1.0f;
            face.corner[i] = &v[i];
        }
    }
    // The face points into its own v, so a memberwise copy would refer to the source's corners.
    // Delegating sets up this object's pointers first; then only corner values and the texture are
    // taken over.
    screen_triangle(const screen_triangle &o) : screen_triangle(0, 0, 0, 0, 0, 0)
    {
        for (int i = 0; i < 3; ++i)
            v[i] = o.v[i];
        face.texture = o.face.texture;
    }
    // Assignment would overwrite those pointers likewise.
    screen_triangle &operator=(const screen_triangle &) = delete;
};
