// mk3d_fixture.h: the mk-3d source in a test: a data folder with a model list and small
// models, the engine around one deck, the registry's pictures and the log.
#pragma once

#include "core/mixer_state.h"
#include "sources/kit/shared_values.h"
#include "sources/mk3d/mk3d.h"
#include "sources/module_procs.h"
#include "tests/r3d/model3d_image.h"
#include "tests/support/log_capture.h"
#include "tests/support/picture_world.h"
#include "tests/support/source_harness.h"

#include <array>
#include <cstdint>
#include <string>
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

// A tetrahedron whose four points are scaled by s: (s, 0, 0), (0, s, 0), (0, 0, s), (-s, -s, -s).
inline std::vector<uint8_t> tetrahedron_bytes(float s)
{
    return model3d_bytes({{s, 0, 0}, {0, s, 0}, {0, 0, s}, {-s, -s, -s}}, {{0, 1, 2}, {0, 1, 3}, {1, 2, 3}, {0, 2, 3}});
}

class mk3d_world {
public:
    source_env env{64, 48};
    source_data_tree tree;
    picture_world pictures;
    log_capture log;

    mk3d_world()
    {
        shared_values_reset();
        mixer_state = {};
    }
    ~mk3d_world()
    {
        shared_values_reset();
        mixer_state = {};
    }

    // Writes "3dview\list.txt" and the tetrahedra its lines name (each of the given files).
    void list(const std::string &text, const std::vector<std::string> &models = {})
    {
        tree.put("3dview\\list.txt", text);
        float s = 10;
        for (const std::string &m : models) {
            tree.put("3dview\\" + m, tetrahedron_bytes(s));
            s += 10;
        }
    }
};
