// gen_extra3d: writes the extra3d source's seven models (3DS, tools/model_output.h).
//
//   gen_extra3d OUTPUT KIND
//
// KIND and the model it writes, each a few thousand faces (the source builds random walks
// over every face at load) in the engine's model space, x right, y up, the front facing -z
// (towards the camera):
//   head          head.3ds          a head about 4 units tall: a subdivided sphere pressed into
//                                   an egg, with brow, nose, cheeks, eye hollows and a chin
//   head2         head2.3ds         a narrower, longer head on a latitude grid, turned a little
//   human_angle   human_angle.3ds   a figure about 8 units tall made of rounded limbs,
//   human_angle2  ...               in four poses (standing, stepping, reaching, leaning)
//   human_angle3, human_angle4
//   titles        titles.3ds        five rows of raised blocks spelling no text, 240 units wide,
//                                   from the origin up to 250 units
#include "tools/kind_generator.h"
#include "tools/model_output.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace {

using vec3 = std::array<double, 3>;

// A bump of height h and radius r at centre c on the direction d of a unit sphere point.
double bump(const vec3 &d, const vec3 &c, double r, double h)
{
    const double dx = d[0] - c[0], dy = d[1] - c[1], dz = d[2] - c[2];
    const double q = (dx * dx + dy * dy + dz * dz) / (r * r);
    return q >= 1 ? 0 : h * (1 - q) * (1 - q);
}

// The head's radius along the unit direction d.
double head_radius(const vec3 &d)
{
    double r = 1.0;
    r += bump(d, {0, 0.35, -0.94}, 0.45, 0.06);    // brow
    r += bump(d, {0, -0.05, -1.0}, 0.28, 0.22);    // nose
    r -= bump(d, {0.32, 0.18, -0.93}, 0.2, 0.09);  // eye hollows
    r -= bump(d, {-0.32, 0.18, -0.93}, 0.2, 0.09);
    r += bump(d, {0.45, -0.15, -0.88}, 0.3, 0.04); // cheeks
    r += bump(d, {-0.45, -0.15, -0.88}, 0.3, 0.04);
    r += bump(d, {0, -0.8, -0.6}, 0.35, 0.08);     // chin
    r += bump(d, {0.98, 0.05, 0}, 0.25, 0.06);     // ears
    r += bump(d, {-0.98, 0.05, 0}, 0.25, 0.06);
    return r;
}

mesh_out head()
{
    mesh_out m = geosphere_mesh(4, 1.0); // 5120 faces
    for (auto &p : m.points) {
        const vec3 d{p[0], p[1], p[2]};
        const double r = head_radius(d);
        // An egg: wider at the top, narrower at the jaw.
        const double widen = 1.0 + 0.12 * d[1];
        p[0] = static_cast<float>(1.5 * r * d[0] * widen);
        p[1] = static_cast<float>(1.9 * r * d[1]);
        p[2] = static_cast<float>(1.7 * r * d[2] * widen);
    }
    return m;
}

mesh_out head2()
{
    mesh_out m = latitude_mesh(72, 38, [](double a, double b) {
        const vec3 d{std::sin(b) * std::cos(a), std::cos(b), std::sin(b) * std::sin(a)};
        const double r = head_radius({d[0], d[1], d[2]});
        const double turn = 0.3, x = 1.7 * r * d[0], z = 2.2 * r * d[2];
        return vec3{x * std::cos(turn) - z * std::sin(turn), 2.9 * r * d[1] - 0.2 * d[1] * d[1],
                    x * std::sin(turn) + z * std::cos(turn)};
    });
    return m;
}

// Appends a rounded limb (an ellipsoid on a latitude grid) from a to b of the given radius.
void limb(mesh_out &m, const vec3 &a, const vec3 &b, double radius)
{
    const vec3 mid{(a[0] + b[0]) / 2, (a[1] + b[1]) / 2, (a[2] + b[2]) / 2};
    vec3 axis{b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    const double len = std::sqrt(axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2]);
    for (double &v : axis)
        v /= len;
    // Two directions across the axis.
    vec3 side = std::fabs(axis[0]) < 0.9 ? vec3{1, 0, 0} : vec3{0, 1, 0};
    const double along = side[0] * axis[0] + side[1] * axis[1] + side[2] * axis[2];
    for (int i = 0; i < 3; ++i)
        side[i] -= along * axis[i];
    const double sl = std::sqrt(side[0] * side[0] + side[1] * side[1] + side[2] * side[2]);
    for (double &v : side)
        v /= sl;
    const vec3 up{axis[1] * side[2] - axis[2] * side[1], axis[2] * side[0] - axis[0] * side[2],
                  axis[0] * side[1] - axis[1] * side[0]};
    const mesh_out part = latitude_mesh(16, 10, [&](double lon, double lat) {
        const double h = std::cos(lat) * (len / 2 + radius * 0.6), ring = std::sin(lat) * radius;
        vec3 p;
        for (int i = 0; i < 3; ++i)
            p[i] = mid[i] + axis[i] * h + (side[i] * std::cos(lon) + up[i] * std::sin(lon)) * ring;
        return p;
    });
    const int base = static_cast<int>(m.points.size());
    for (size_t i = 0; i < part.points.size(); ++i)
        m.add(part.points[i][0], part.points[i][1], part.points[i][2], part.uv[i][0], part.uv[i][1]);
    for (const auto &f : part.faces)
        m.face(base + f[0], base + f[1], base + f[2]);
}

// A figure standing on y = -4 with the given angles (radians): arms swung forward, legs
// stepped apart, the upper body leant forward.
mesh_out human(double arm_l, double arm_r, double leg, double lean)
{
    mesh_out m;
    auto swing = [](const vec3 &from, double length, double angle) {
        return vec3{from[0], from[1] - length * std::cos(angle), from[2] - length * std::sin(angle)};
    };
    const vec3 hip{0, -0.2, 0};
    const vec3 neck{0, 2.4 * std::cos(lean) - 0.2, -2.4 * std::sin(lean)};
    limb(m, hip, neck, 0.75);                                          // torso
    limb(m, {neck[0], neck[1] + 0.5, neck[2]}, {neck[0], neck[1] + 1.3, neck[2]}, 0.55); // head
    for (int s : {-1, 1}) {
        const vec3 shoulder{0.9 * s, neck[1] - 0.2, neck[2]};
        const vec3 elbow = swing(shoulder, 1.4, s < 0 ? arm_l : arm_r);
        limb(m, shoulder, elbow, 0.25);
        limb(m, elbow, swing(elbow, 1.3, (s < 0 ? arm_l : arm_r) * 1.4), 0.22);
        const vec3 h{0.4 * s, hip[1], hip[2]};
        const vec3 knee = swing(h, 1.8, leg * s);
        limb(m, h, knee, 0.32);
        limb(m, knee, swing(knee, 1.9, leg * s * 0.5), 0.28);
    }
    return m;
}

// Five rows of raised blocks 240 units wide, at heights 0, 62.5, 125, 187.5 and 250 (seen
// whole from afar, or the bottom row close up); each block's front is subdivided into an
// 8 x 6 grid so the walks have faces to cross.
mesh_out titles()
{
    mesh_out m;
    const double widths[6] = {14, 20, 9, 16, 11, 18};
    for (int row = 0; row < 5; ++row) {
        double x = -120;
        for (int k = row; x < 110; ++k) {
            const double w = std::min(widths[k % 6], 120 - x), h = 10 + 3 * ((k * 7) % 3);
            const double y0 = 62.5 * row - h / 2, depth = 3;
            const int base = static_cast<int>(m.points.size());
            constexpr int gx = 8, gy = 6;
            for (int j = 0; j <= gy; ++j)
                for (int i = 0; i <= gx; ++i)
                    m.add(static_cast<float>(x + w * i / gx), static_cast<float>(y0 + h * j / gy),
                          static_cast<float>(-depth), static_cast<float>(i) / gx, static_cast<float>(j) / gy);
            for (int j = 0; j < gy; ++j)
                for (int i = 0; i < gx; ++i) {
                    const int p = base + j * (gx + 1) + i;
                    m.face(p, p + gx + 1, p + 1);
                    m.face(p + 1, p + gx + 1, p + gx + 2);
                }
            // The back and the four sides, two faces each.
            const int b = static_cast<int>(m.points.size());
            for (int c = 0; c < 8; ++c)
                m.add(static_cast<float>(x + (c & 1 ? w : 0)), static_cast<float>(y0 + (c & 2 ? h : 0)),
                      static_cast<float>(c & 4 ? depth : -depth), 0, 0);
            const int quads[5][4] = {{5, 7, 6, 4}, {0, 2, 6, 4}, {1, 5, 7, 3}, {2, 3, 7, 6}, {0, 4, 5, 1}};
            for (const auto &q : quads) {
                m.face(b + q[0], b + q[1], b + q[2]);
                m.face(b + q[0], b + q[2], b + q[3]);
            }
            x += w + 5;
        }
    }
    return m;
}

int write(const char *output, const char *kind)
{
    mesh_out m;
    if (!std::strcmp(kind, "head"))
        m = head();
    else if (!std::strcmp(kind, "head2"))
        m = head2();
    else if (!std::strcmp(kind, "human_angle"))
        m = human(0.1, -0.1, 0.05, 0.0);
    else if (!std::strcmp(kind, "human_angle2"))
        m = human(0.6, -0.5, 0.45, 0.1);
    else if (!std::strcmp(kind, "human_angle3"))
        m = human(2.6, 1.2, 0.2, -0.05);
    else if (!std::strcmp(kind, "human_angle4"))
        m = human(1.0, 1.0, 0.3, 0.45);
    else if (!std::strcmp(kind, "titles"))
        m = titles();
    else
        return kind_unknown;
    return write_model3ds(output, m) ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    return run_kind_generator(argc, argv, "gen_extra3d", "head|head2|human_angle|human_angle2..4|titles", write);
}
