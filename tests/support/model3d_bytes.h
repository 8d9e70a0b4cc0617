// model3d_bytes.h: a .3d model file of one object, for the tests of modules that load models.
#pragma once

#include "tests/r3d/model3d_image.h"

#include <array>
#include <cstdint>
#include <vector>

// A .3d image of one object: the points (x, y, z in model space) and triangles given. The
// file stores y third and z second, as the reader expects.
inline std::vector<uint8_t> model3d_bytes(const std::vector<std::array<float, 3>> &points,
                                          const std::vector<std::array<uint16_t, 3>> &faces)
{
    model3d_image image;
    std::vector<model3d_image::vertex> v;
    for (size_t i = 0; i < points.size(); ++i)
        v.push_back({points[i][0], points[i][2], points[i][1], (i & 1) ? 1.0f : 0.0f, (i & 2) ? 1.0f : 0.0f});
    std::vector<model3d_image::face> f;
    for (const auto &t : faces)
        f.push_back({t[0], t[1], t[2], 0});
    image.object(v, f);
    return image.finish();
}
