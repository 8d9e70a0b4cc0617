// model_output.h: writing the software 3D engine's model files from a generator, and the
// meshes the generators build them from.
//
// A mesh_out holds positions in the engine's model space (x right, y up, z forward), one
// texture coordinate pair per position (0..1 across the picture) and triangles of three
// position indices. Both writers store a position as the files do, x first, then z, then y
// (the readers of r3d/model3d.h and r3d/model3ds.h take the second value as z and the third
// as y), little endian:
//   .3d:  int32 object count 1, int32 V, int32 F, V x (x, z, y, u, v) float32,
//         F x (a, b, c, 0) uint16;
//   .3ds: Main (0x4D4D) > version (0x0002) and Object mesh (0x3D3D) > Object block (0x4000,
//         the name "mesh") > Triangular mesh (0x4100) > Vertex list (0x4110), Face list
//         (0x4120, each face a, b, c and the flags 7) and Mappings list (0x4140).
// A mesh has at most 65535 positions and faces (the files' 16-bit counts and indices).
#pragma once

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

struct mesh_out {
    std::vector<std::array<float, 3>> points;
    std::vector<std::array<float, 2>> uv;
    std::vector<std::array<uint16_t, 3>> faces;

    uint16_t add(float x, float y, float z, float u, float v)
    {
        points.push_back({x, y, z});
        uv.push_back({u, v});
        return static_cast<uint16_t>(points.size() - 1);
    }
    void face(int a, int b, int c)
    {
        faces.push_back({static_cast<uint16_t>(a), static_cast<uint16_t>(b), static_cast<uint16_t>(c)});
    }
};

namespace model_output_detail {

inline void put16(std::vector<uint8_t> &out, uint32_t v)
{
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

inline void put32(std::vector<uint8_t> &out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

inline void putf(std::vector<uint8_t> &out, float f)
{
    put32(out, std::bit_cast<uint32_t>(f));
}

inline bool write_bytes(const char *path, const std::vector<uint8_t> &bytes)
{
    FILE *f = std::fopen(path, "wb");
    if (!f)
        return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    ok = std::fclose(f) == 0 && ok;
    return ok;
}

// A chunk of the .3ds tree: id, length (header and body), body.
inline std::vector<uint8_t> chunk(uint16_t id, const std::vector<uint8_t> &body)
{
    std::vector<uint8_t> out;
    put16(out, id);
    put32(out, static_cast<uint32_t>(body.size() + 6));
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

inline void append(std::vector<uint8_t> &out, const std::vector<uint8_t> &more)
{
    out.insert(out.end(), more.begin(), more.end());
}

} // namespace model_output_detail

// The .3d file of one object. False when the mesh is too large or the file cannot be written.
inline bool write_model3d(const char *path, const mesh_out &m)
{
    using namespace model_output_detail;
    if (m.points.size() > 65535 || m.faces.size() > 65535)
        return false;
    std::vector<uint8_t> out;
    put32(out, 1);
    put32(out, static_cast<uint32_t>(m.points.size()));
    put32(out, static_cast<uint32_t>(m.faces.size()));
    for (size_t i = 0; i < m.points.size(); ++i) {
        putf(out, m.points[i][0]);
        putf(out, m.points[i][2]);
        putf(out, m.points[i][1]);
        putf(out, m.uv[i][0]);
        putf(out, m.uv[i][1]);
    }
    for (const auto &f : m.faces) {
        put16(out, f[0]);
        put16(out, f[1]);
        put16(out, f[2]);
        put16(out, 0);
    }
    return write_bytes(path, out);
}

// The .3ds file of one mesh. False when the mesh is too large or the file cannot be written.
inline bool write_model3ds(const char *path, const mesh_out &m)
{
    using namespace model_output_detail;
    if (m.points.size() > 65535 || m.faces.size() > 65535)
        return false;
    std::vector<uint8_t> vertices, faces, mappings;
    put16(vertices, static_cast<uint32_t>(m.points.size()));
    for (const auto &p : m.points) {
        putf(vertices, p[0]);
        putf(vertices, p[2]);
        putf(vertices, p[1]);
    }
    put16(faces, static_cast<uint32_t>(m.faces.size()));
    for (const auto &f : m.faces) {
        put16(faces, f[0]);
        put16(faces, f[1]);
        put16(faces, f[2]);
        put16(faces, 7);
    }
    put16(mappings, static_cast<uint32_t>(m.uv.size()));
    for (const auto &t : m.uv) {
        putf(mappings, t[0]);
        putf(mappings, t[1]);
    }
    std::vector<uint8_t> trimesh;
    append(trimesh, chunk(0x4110, vertices));
    append(trimesh, chunk(0x4120, faces));
    append(trimesh, chunk(0x4140, mappings));
    std::vector<uint8_t> block = {'m', 'e', 's', 'h', 0};
    append(block, chunk(0x4100, trimesh));
    std::vector<uint8_t> version;
    put32(version, 3);
    std::vector<uint8_t> main;
    append(main, chunk(0x0002, version));
    append(main, chunk(0x3D3D, chunk(0x4000, block)));
    return write_bytes(path, chunk(0x4D4D, main));
}

// ---- Meshes -------------------------------------------------------------------------------

constexpr double model_output_pi = 3.14159265358979323846;

// A closed surface over a grid of longitude (columns, around y) and latitude (rows, from
// the top pole down), whose point at longitude a (0..2 pi) and latitude b (0..pi) is
// at(a, b). The seam column is doubled for the texture coordinates; each pole row's
// triangles that would have no area are left out.
template <typename Point>
mesh_out latitude_mesh(int columns, int rows, Point at)
{
    mesh_out m;
    for (int j = 0; j <= rows; ++j)
        for (int i = 0; i <= columns; ++i) {
            const double a = 2 * model_output_pi * i / columns, b = model_output_pi * j / rows;
            const std::array<double, 3> p = at(a, b);
            m.add(static_cast<float>(p[0]), static_cast<float>(p[1]), static_cast<float>(p[2]),
                  static_cast<float>(static_cast<double>(i) / columns), static_cast<float>(static_cast<double>(j) / rows));
        }
    const int stride = columns + 1;
    for (int j = 0; j < rows; ++j)
        for (int i = 0; i < columns; ++i) {
            const int p00 = j * stride + i, p01 = p00 + 1, p10 = p00 + stride, p11 = p10 + 1;
            if (j != 0)
                m.face(p00, p01, p11);
            if (j != rows - 1)
                m.face(p00, p11, p10);
        }
    return m;
}

// A sphere of that radius around the origin.
inline mesh_out sphere_mesh(int columns, int rows, double radius)
{
    return latitude_mesh(columns, rows, [radius](double a, double b) {
        return std::array<double, 3>{radius * std::sin(b) * std::cos(a), radius * std::cos(b),
                                     radius * std::sin(b) * std::sin(a)};
    });
}

// An icosahedron around the origin whose faces are split into four, level times, every point
// pushed out onto the sphere of that radius; texture coordinates from longitude and latitude.
inline mesh_out geosphere_mesh(int level, double radius)
{
    const double t = (1 + std::sqrt(5.0)) / 2;
    std::vector<std::array<double, 3>> p = {{-1, t, 0}, {1, t, 0},  {-1, -t, 0}, {1, -t, 0},
                                            {0, -1, t}, {0, 1, t},  {0, -1, -t}, {0, 1, -t},
                                            {t, 0, -1}, {t, 0, 1},  {-t, 0, -1}, {-t, 0, 1}};
    std::vector<std::array<int, 3>> f = {{0, 11, 5}, {0, 5, 1},  {0, 1, 7},   {0, 7, 10}, {0, 10, 11},
                                         {1, 5, 9},  {5, 11, 4}, {11, 10, 2}, {10, 7, 6}, {7, 1, 8},
                                         {3, 9, 4},  {3, 4, 2},  {3, 2, 6},   {3, 6, 8},  {3, 8, 9},
                                         {4, 9, 5},  {2, 4, 11}, {6, 2, 10},  {8, 6, 7},  {9, 8, 1}};
    for (int l = 0; l < level; ++l) {
        std::vector<std::array<int, 3>> next;
        std::vector<std::array<int, 3>> midpoints; // (a, b, index) with a < b
        auto middle = [&](int a, int b) {
            if (a > b)
                std::swap(a, b);
            for (const auto &m : midpoints)
                if (m[0] == a && m[1] == b)
                    return m[2];
            p.push_back({(p[a][0] + p[b][0]) / 2, (p[a][1] + p[b][1]) / 2, (p[a][2] + p[b][2]) / 2});
            const int index = static_cast<int>(p.size() - 1);
            midpoints.push_back({a, b, index});
            return index;
        };
        for (const auto &tri : f) {
            const int ab = middle(tri[0], tri[1]), bc = middle(tri[1], tri[2]), ca = middle(tri[2], tri[0]);
            next.push_back({tri[0], ab, ca});
            next.push_back({tri[1], bc, ab});
            next.push_back({tri[2], ca, bc});
            next.push_back({ab, bc, ca});
        }
        f = next;
    }
    mesh_out m;
    for (const auto &q : p) {
        const double len = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2]);
        const double x = q[0] / len, y = q[1] / len, z = q[2] / len;
        const double u = (std::atan2(z, x) + model_output_pi) / (2 * model_output_pi);
        const double v = std::acos(std::fmax(-1.0, std::fmin(1.0, y))) / model_output_pi;
        m.add(static_cast<float>(x * radius), static_cast<float>(y * radius), static_cast<float>(z * radius),
              static_cast<float>(u), static_cast<float>(v));
    }
    for (const auto &tri : f)
        m.face(tri[0], tri[1], tri[2]);
    return m;
}
