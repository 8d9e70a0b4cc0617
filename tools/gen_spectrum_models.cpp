// gen_spectrum_models: writes the spectrum source's five models.
//
//   gen_spectrum_models OUTPUT KIND
//
// Each kind writes one .3d model (tools/model_output.h) centred on the origin. The spectrum
// source looks at them from 125 units away (about 33 pixels a unit at the 3D engine's focal
// length 4096) and picks each vertex's bands by its height, about four bands a unit:
//   sphere    sphere.3d    a sphere of radius 6 over a 24 x 16 latitude grid
//   geosph    geosph.3d    a sphere of radius 6 from an icosahedron split twice (320 faces)
//   pyramid   pyramid.3d   a square pyramid 12 high on a base of side 10, apex up
//   line_128  line_128.3d  128 thin segments stacked up the y axis, 12 high
//   plane     plane.3d     a flat 16 x 16 square grid of side 12 in the x-z plane (all y 0)
#include "tools/kind_generator.h"
#include "tools/model_output.h"

#include <string>

namespace {

mesh_out pyramid()
{
    mesh_out m;
    const float h = 6.0f, b = 5.0f;
    const int apex = m.add(0, h, 0, 0.5f, 0.0f);
    const int c0 = m.add(-b, -h, -b, 0, 1), c1 = m.add(b, -h, -b, 1, 1);
    const int c2 = m.add(b, -h, b, 1, 0), c3 = m.add(-b, -h, b, 0, 0);
    m.face(apex, c0, c1);
    m.face(apex, c1, c2);
    m.face(apex, c2, c3);
    m.face(apex, c3, c0);
    m.face(c0, c2, c1);
    m.face(c0, c3, c2);
    return m;
}

mesh_out line128()
{
    mesh_out m;
    for (int i = 0; i <= 128; ++i) {
        const float y = -6.0f + 12.0f * static_cast<float>(i) / 128;
        m.add(-0.05f, y, 0, 0, static_cast<float>(i) / 128);
        m.add(0.05f, y, 0, 1, static_cast<float>(i) / 128);
    }
    for (int i = 0; i < 128; ++i) {
        m.face(2 * i, 2 * i + 1, 2 * i + 3);
        m.face(2 * i, 2 * i + 3, 2 * i + 2);
    }
    return m;
}

mesh_out plane()
{
    constexpr int n = 16;
    mesh_out m;
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i)
            m.add(-6.0f + 12.0f * i / n, 0.0f, -6.0f + 12.0f * j / n, static_cast<float>(i) / n,
                  static_cast<float>(j) / n);
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            const int p = j * (n + 1) + i;
            m.face(p, p + 1, p + n + 2);
            m.face(p, p + n + 2, p + n + 1);
        }
    return m;
}

int write(const char *output, const char *kind)
{
    const std::string k = kind;
    mesh_out m;
    if (k == "sphere")
        m = sphere_mesh(24, 16, 6.0);
    else if (k == "geosph")
        m = geosphere_mesh(2, 6.0);
    else if (k == "pyramid")
        m = pyramid();
    else if (k == "line_128")
        m = line128();
    else if (k == "plane")
        m = plane();
    else
        return kind_unknown;
    return write_model3d(output, m) ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    return run_kind_generator(argc, argv, "gen_spectrum_models", "sphere|geosph|pyramid|line_128|plane", write);
}
