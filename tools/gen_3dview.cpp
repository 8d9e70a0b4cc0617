// gen_3dview: writes the mk-3d source's model list and the models it names.
//
//   gen_3dview OUTPUT KIND
//
// KIND "list" writes the list "3dview\list.txt" (one model a line: file name, then for the
// keyframe family the keyword "is" or "if" and the step time in ms); every other kind writes
// one model (tools/model_output.h), centred on the origin and about 70 units across, with
// texture coordinates:
//   cube       cube.3d        a cube of side 60, each side the whole picture (24 points)
//   icosphere  icosphere.3ds  a sphere of radius 40 from an icosahedron split twice (320 faces)
//   torus      torus.3d       a ring of radius 32 around the y axis, tube radius 12
//   blob0..3   blob0.3d ..    one keyframe family, four poses of one 16 x 12 latitude grid
//                             (the same points and faces, only the positions differ): a
//                             sphere of radius 36, a five-petal flower, a rounded cube and a
//                             tall twisted spindle
#include "tools/kind_generator.h"
#include "tools/model_output.h"
#include "tools/text_output.h"

#include <array>
#include <cmath>
#include <cstring>
#include <string>

namespace {

constexpr double pi = model_output_pi;

const char *const list_text =
    "; mk-3d models: file name, keyframe keyword (is starts a family, if adds to it), step ms\n"
    "cube.3d\n"
    "icosphere.3ds\n"
    "torus.3d\n"
    "blob0.3d,is,1200\n"
    "blob1.3d,if,900\n"
    "blob2.3d,if,1200\n"
    "blob3.3d,if,900\n";

mesh_out cube()
{
    constexpr float h = 30.0f;
    mesh_out m;
    for (int side = 0; side < 6; ++side) {
        const int axis = side / 2, u = (axis + 1) % 3, v = (axis + 2) % 3;
        const float sign = (side & 1) ? -h : h;
        const int base = static_cast<int>(m.points.size());
        for (int k = 0; k < 4; ++k) {
            std::array<float, 3> p{};
            p[axis] = sign;
            p[u] = (k & 1) ? h : -h;
            p[v] = (k & 2) ? h : -h;
            m.add(p[0], p[1], p[2], (k & 1) ? 1.0f : 0.0f, (k & 2) ? 1.0f : 0.0f);
        }
        m.face(base, base + 1, base + 3);
        m.face(base, base + 3, base + 2);
    }
    return m;
}

mesh_out torus()
{
    constexpr int around = 24, tube = 12;
    constexpr double big = 32, small = 12;
    mesh_out m;
    for (int j = 0; j <= tube; ++j)
        for (int i = 0; i <= around; ++i) {
            const double a = 2 * pi * i / around, b = 2 * pi * j / tube;
            const double r = big + small * std::cos(b);
            m.add(static_cast<float>(r * std::cos(a)), static_cast<float>(small * std::sin(b)),
                  static_cast<float>(r * std::sin(a)), static_cast<float>(static_cast<double>(i) / around),
                  static_cast<float>(static_cast<double>(j) / tube));
        }
    for (int j = 0; j < tube; ++j)
        for (int i = 0; i < around; ++i) {
            const int p00 = j * (around + 1) + i, p01 = p00 + 1, p10 = p00 + around + 1, p11 = p10 + 1;
            m.face(p00, p01, p11);
            m.face(p00, p11, p10);
        }
    return m;
}

// Pose n of the keyframe family: the same grid, its points moved.
mesh_out blob(int pose)
{
    return latitude_mesh(16, 12, [pose](double a, double b) {
        const double dx = std::sin(b) * std::cos(a), dy = std::cos(b), dz = std::sin(b) * std::sin(a);
        switch (pose) {
        case 1: {
            const double r = 36 * (1 + 0.3 * std::sin(b) * std::sin(b) * std::cos(5 * a));
            return std::array<double, 3>{r * dx, r * dy, r * dz};
        }
        case 2: {
            const double n = std::pow(std::pow(dx, 4) + std::pow(dy, 4) + std::pow(dz, 4), 0.25);
            const double r = 32 / n;
            return std::array<double, 3>{r * dx, r * dy, r * dz};
        }
        case 3: {
            const double y = 50 * dy, turn = y * 0.03;
            const double x = 22 * dx, z = 22 * dz;
            return std::array<double, 3>{x * std::cos(turn) - z * std::sin(turn), y,
                                         x * std::sin(turn) + z * std::cos(turn)};
        }
        default:
            return std::array<double, 3>{36 * dx, 36 * dy, 36 * dz};
        }
    });
}

int write(const char *output, const char *kind)
{
    const std::string k = kind;
    bool ok = false;
    if (k == "list")
        ok = write_text_file(output, list_text);
    else if (k == "cube")
        ok = write_model3d(output, cube());
    else if (k == "icosphere")
        ok = write_model3ds(output, geosphere_mesh(2, 40));
    else if (k == "torus")
        ok = write_model3d(output, torus());
    else if (k.size() == 5 && k.compare(0, 4, "blob") == 0 && k[4] >= '0' && k[4] <= '3')
        ok = write_model3d(output, blob(k[4] - '0'));
    else
        return kind_unknown;
    return ok ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    return run_kind_generator(argc, argv, "gen_3dview", "list|cube|icosphere|torus|blob0..blob3", write);
}
