// gen_gridconnect: writes the gridconnect source's model.
//
//   gen_gridconnect OUTPUT grid
//
// grid.3d (tools/model_output.h): a flat square grid in its own x-z plane (all y 0) reaching
// 100 units from the origin on both axes, 9 x 9 points 25 units apart (81 vertices, 128
// triangles). Placed six times by the source, its copies make the faces of a cube of edge
// 200 whose lines join the points of opposite faces.
#include "tools/kind_generator.h"
#include "tools/model_output.h"

#include <string>

namespace {

mesh_out grid()
{
    constexpr int n = 8;
    mesh_out m;
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i)
            m.add(-100.0f + 200.0f * i / n, 0.0f, -100.0f + 200.0f * j / n, static_cast<float>(i) / n,
                  static_cast<float>(j) / n);
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            const int a = j * (n + 1) + i, b = a + 1, c = a + n + 1, d = c + 1;
            m.face(a, b, d);
            m.face(a, d, c);
        }
    return m;
}

int write(const char *output, const char *kind)
{
    if (std::string(kind) != "grid")
        return kind_unknown;
    return write_model3d(output, grid()) ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    return run_kind_generator(argc, argv, "gen_gridconnect", "grid", write);
}
