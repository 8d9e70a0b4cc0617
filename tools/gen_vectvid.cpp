// gen_vectvid: writes the vectvid source's two vector videos and its lotus model.
//
//   gen_vectvid OUTPUT aviplay|aviplay3|lotus
//
// aviplay.vec: 320 frames; each a ring of 40 triangles turning about the frame's centre,
//   breathing in and out, with a band of grey levels that travels round the ring.
// aviplay3.vec: 256 frames; each a sheet of 8 x 5 cells (80 triangles) waving like cloth,
//   its grey levels following the wave's height.
// A video is a run of 7-byte records x0, y0, x1, y1, x2, y2, value, each frame closed by a
// record of seven 0xFF bytes. Coordinates 0..255 span the frame; every coordinate and value
// written stays within 0..254, so no triangle can read as the end of its frame.
// lotus.3d (tools/model_output.h): a lotus of three rings of eight petals (384 triangles)
// around the model's y axis, about 11 units across, opening towards -y.
#include "tools/kind_generator.h"
#include "tools/model_output.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace {

constexpr double pi = model_output_pi;

uint8_t byte_of(double v)
{
    return static_cast<uint8_t>(std::clamp(static_cast<int>(std::lround(v)), 0, 254));
}

void end_frame(std::vector<uint8_t> &out)
{
    out.insert(out.end(), 7, 0xFF);
}

void triangle(std::vector<uint8_t> &out, const double (&p)[3][2], double value)
{
    for (const auto &c : p) {
        out.push_back(byte_of(c[0]));
        out.push_back(byte_of(c[1]));
    }
    out.push_back(byte_of(value));
}

std::vector<uint8_t> ring_video()
{
    std::vector<uint8_t> out;
    constexpr int frames = 320, count = 40;
    for (int f = 0; f < frames; ++f) {
        const double turn = 2 * pi * f / frames, breath = 1 + 0.25 * std::sin(4 * pi * f / frames);
        for (int i = 0; i < count; ++i) {
            const double a = turn + 2 * pi * i / count, span = pi / count * 0.9;
            const double inner = 50 * breath, outer = (90 + 25 * std::sin(3 * a + turn)) * breath;
            const double p[3][2] = {
                {127.5 + inner * std::cos(a - span), 127.5 + inner * std::sin(a - span)},
                {127.5 + inner * std::cos(a + span), 127.5 + inner * std::sin(a + span)},
                {127.5 + outer * std::cos(a), 127.5 + outer * std::sin(a)},
            };
            triangle(out, p, 140 + 110 * std::cos(2 * pi * i / count - 3 * turn));
        }
        end_frame(out);
    }
    return out;
}

std::vector<uint8_t> cloth_video()
{
    std::vector<uint8_t> out;
    constexpr int frames = 256, cols = 8, rows = 5;
    for (int f = 0; f < frames; ++f) {
        const double t = 2 * pi * f / frames;
        auto height = [t](int i, int j) { return std::sin(0.9 * i + 2 * t) + 0.6 * std::cos(1.3 * j - 3 * t); };
        auto point = [&](int i, int j, double (&p)[2]) {
            const double h = height(i, j);
            p[0] = 16 + 222.0 * i / cols + 6 * h;
            p[1] = 24 + 206.0 * j / rows - 10 * h;
        };
        for (int j = 0; j < rows; ++j)
            for (int i = 0; i < cols; ++i) {
                const double level = 100 + 50 * height(i, j);
                double a[3][2], b[3][2];
                point(i, j, a[0]);
                point(i + 1, j, a[1]);
                point(i + 1, j + 1, a[2]);
                point(i, j, b[0]);
                point(i + 1, j + 1, b[1]);
                point(i, j + 1, b[2]);
                triangle(out, a, level);
                triangle(out, b, level * 0.8);
            }
        end_frame(out);
    }
    return out;
}

mesh_out lotus()
{
    mesh_out m;
    constexpr int petals = 8, along = 4, across = 2;
    struct ring {
        double start, length, width, tilt, turn;
    };
    const ring rings[3] = {{0.4, 3.0, 0.9, 1.2, 0.0}, {0.8, 4.2, 1.2, 0.8, 0.5}, {1.2, 4.6, 1.5, 0.35, 0.0}};
    for (const ring &r : rings)
        for (int p = 0; p < petals; ++p) {
            const double a = 2 * pi * (p + r.turn) / petals;
            const double out_x = std::cos(a), out_z = std::sin(a), side_x = -std::sin(a), side_z = std::cos(a);
            const int base = static_cast<int>(m.points.size());
            for (int u = 0; u <= along; ++u)
                for (int v = 0; v <= across; ++v) {
                    const double t = static_cast<double>(u) / along, s = 2.0 * v / across - 1;
                    const double reach = r.start + t * r.length * std::cos(r.tilt);
                    const double lift = -(t * r.length * std::sin(r.tilt) + 0.6 * t * t);
                    const double side = s * r.width * std::sin(pi * std::min(t + 0.15, 1.0));
                    // The petal cups: its middle dips below its edges.
                    const double cup = 0.25 * (1 - s * s) * std::sin(pi * t);
                    m.add(static_cast<float>(reach * out_x + side * side_x), static_cast<float>(lift + cup),
                          static_cast<float>(reach * out_z + side * side_z), static_cast<float>(v) / across,
                          static_cast<float>(t));
                }
            for (int u = 0; u < along; ++u)
                for (int v = 0; v < across; ++v) {
                    const int q = base + u * (across + 1) + v;
                    m.face(q, q + 1, q + across + 2);
                    m.face(q, q + across + 2, q + across + 1);
                }
        }
    return m;
}

bool write_video(const char *path, const std::vector<uint8_t> &bytes)
{
    return model_output_detail::write_bytes(path, bytes);
}

int write(const char *output, const char *kind)
{
    const std::string k = kind;
    if (k == "aviplay")
        return write_video(output, ring_video()) ? 0 : 1;
    if (k == "aviplay3")
        return write_video(output, cloth_video()) ? 0 : 1;
    if (k == "lotus")
        return write_model3d(output, lotus()) ? 0 : 1;
    return kind_unknown;
}

} // namespace

int main(int argc, char **argv)
{
    return run_kind_generator(argc, argv, "gen_vectvid", "aviplay|aviplay3|lotus", write);
}
