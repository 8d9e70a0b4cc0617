// extra3d_fixture.h: the extra3d source's seven models as small 3DS files in a data tree,
// and the deck that loads them.
#pragma once

#include "sources/extra3d/extra3d.h"
#include "sources/module_procs.h"
#include "tests/r3d/chunk3ds.h"
#include "tests/support/source_harness.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace extra3d_test {

using points = std::vector<std::array<float, 3>>;
using faces = std::vector<std::array<uint16_t, 3>>;

// A 3DS file of one mesh whose points are given in model space (x, y, z); the file keeps the
// second coordinate as z and the third as y, as the reader takes them.
inline std::vector<uint8_t> model3ds(const points &p, const faces &f)
{
    points stored;
    for (const auto &q : p)
        stored.push_back({q[0], q[2], q[1]});
    return main3ds({{trimesh3ds({vertex_list3ds(stored), face_list3ds(f)})}}).bytes();
}

// n cubes of half-size half in a row along x, spaced 3 * half apart and centred: 12 n faces.
inline std::vector<uint8_t> cubes3ds(int n, float half)
{
    points p;
    faces f;
    for (int k = 0; k < n; ++k) {
        const float cx = (static_cast<float>(k) - static_cast<float>(n - 1) / 2) * 3 * half;
        const uint16_t base = static_cast<uint16_t>(p.size());
        for (const auto &q : cube3ds_points())
            p.push_back({cx + q[0] * half, q[1] * half, q[2] * half});
        for (const auto &t : cube3ds_faces())
            f.push_back({static_cast<uint16_t>(base + t[0]), static_cast<uint16_t>(base + t[1]),
                         static_cast<uint16_t>(base + t[2])});
    }
    return model3ds(p, f);
}

inline const char *const model_names[7] = {
    "demos\\400pins\\head.3ds",         "demos\\400pins\\human_angle.3ds",  "demos\\400pins\\human_angle2.3ds",
    "demos\\400pins\\human_angle3.3ds", "demos\\400pins\\human_angle4.3ds", "demos\\400pins\\head2.3ds",
    "demos\\400pins\\titles.3ds",
};

// Faces of the test models: head 2 cubes, the humans 1..4 cubes, head2 3, titles 10 (of
// half-size 0.5, the titles' 2, so that the scenes show them whole at 320 x 240).
inline const int model_cubes[7] = {2, 1, 2, 3, 4, 3, 10};

inline void put_models(source_data_tree &tree)
{
    for (int m = 0; m < 7; ++m)
        tree.put(model_names[m], cubes3ds(model_cubes[m], m == extra3d_titles ? 2.0f : 0.5f));
}

// A deck of the source on a row, its models loaded and the deck reset.
struct loaded_deck {
    source_deck deck;
    loaded_deck(source_env &env, uint8_t row) : deck(env, extra3d_proc, row) {}
    extra3d_state &st() { return deck.instance_as<extra3d_state>(); }
};

} // namespace extra3d_test
