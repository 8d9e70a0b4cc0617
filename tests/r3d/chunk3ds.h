// chunk3ds.h: builds .3ds chunk trees in memory for the 3DS reader's tests and fuzz seeds.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Builds a tree of chunks and writes it as bytes: a 16-bit id, a 32-bit length, the chunk's own
// data, then its children, with the numbers little-endian. The free functions below fill a
// chunk3ds_data with fields and wrap its bytes in a chunk, and main3ds nests such chunks under one
// root. Bytes are laid out when bytes() is called on the root, so a caller can still change data,
// children or length in the tree before that.
struct chunk3ds {
    uint16_t id;
    std::vector<uint8_t> data;
    std::vector<chunk3ds> children;
    std::optional<uint32_t> length; // written instead of the true length

    chunk3ds(uint16_t chunk_id, std::vector<uint8_t> own = {}, std::vector<chunk3ds> nested = {})
        : id(chunk_id), data(std::move(own)), children(std::move(nested))
    {
    }

    void put(std::vector<uint8_t> &out) const
    {
        // The children go into a copy of the data first, because the length stands before them and
        // counts them too.
        std::vector<uint8_t> body = data;
        for (const chunk3ds &c : children)
            c.put(body);
        // The 6 counts the id and the length field itself, so a chunk with two bytes of data
        // writes 8. An override changes these four bytes alone: the whole body still follows, and
        // the parent counts the bytes really written.
        const uint32_t n = length ? *length : static_cast<uint32_t>(body.size() + 6);
        out.push_back(static_cast<uint8_t>(id));
        out.push_back(static_cast<uint8_t>(id >> 8));
        for (int i = 0; i < 4; ++i)
            out.push_back(static_cast<uint8_t>(n >> (8 * i)));
        out.insert(out.end(), body.begin(), body.end());
    }
    std::vector<uint8_t> bytes() const
    {
        std::vector<uint8_t> out;
        put(out);
        return out;
    }
};

// Little-endian field writers for chunk data.
struct chunk3ds_data {
    std::vector<uint8_t> b;
    chunk3ds_data &u16(uint16_t v)
    {
        b.push_back(static_cast<uint8_t>(v));
        b.push_back(static_cast<uint8_t>(v >> 8));
        return *this;
    }
    chunk3ds_data &u32(uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            b.push_back(static_cast<uint8_t>(v >> (8 * i)));
        return *this;
    }
    chunk3ds_data &f32(float v) { return u32(std::bit_cast<uint32_t>(v)); }
    chunk3ds_data &text(const std::string &s)
    {
        b.insert(b.end(), s.begin(), s.end());
        b.push_back(0);
        return *this;
    }
};

inline chunk3ds vertex_list3ds(const std::vector<std::array<float, 3>> &points)
{
    chunk3ds_data d;
    // The count field holds 16 bits, so pass at most 65535 points to keep it equal to the number
    // written.
    d.u16(static_cast<uint16_t>(points.size()));
    for (const auto &p : points)
        d.f32(p[0]).f32(p[1]).f32(p[2]);
    return chunk3ds(0x4110, d.b);
}

inline chunk3ds face_list3ds(const std::vector<std::array<uint16_t, 3>> &faces, std::vector<chunk3ds> nested = {})
{
    chunk3ds_data d;
    d.u16(static_cast<uint16_t>(faces.size()));
    for (const auto &f : faces)
        d.u16(f[0]).u16(f[1]).u16(f[2]).u16(7);
    return chunk3ds(0x4120, d.b, std::move(nested));
}

inline chunk3ds mappings3ds(const std::vector<std::array<float, 2>> &uv)
{
    chunk3ds_data d;
    d.u16(static_cast<uint16_t>(uv.size()));
    for (const auto &p : uv)
        d.f32(p[0]).f32(p[1]);
    return chunk3ds(0x4140, d.b);
}

// Main > Object Mesh > one Object Block per entry, each holding the given chunks.
inline chunk3ds main3ds(const std::vector<std::vector<chunk3ds>> &blocks)
{
    std::vector<chunk3ds> objects;
    for (const auto &children : blocks)
        objects.push_back(chunk3ds(0x4000, chunk3ds_data().text("obj").b, children));
    return chunk3ds(0x4D4D, {}, {chunk3ds(0x0002, chunk3ds_data().u32(3).b), chunk3ds(0x3D3D, {}, objects)});
}

inline chunk3ds trimesh3ds(std::vector<chunk3ds> nested)
{
    return chunk3ds(0x4100, {}, std::move(nested));
}

// The eight corners of a unit cube and its twelve triangles.
inline std::vector<std::array<float, 3>> cube3ds_points()
{
    std::vector<std::array<float, 3>> p;
    // Bits 0, 1 and 2 of i pick the sign of x, y and z, so corner 5 is (1, -1, 1). The face table
    // below relies on this numbering.
    for (int i = 0; i < 8; ++i)
        p.push_back({i & 1 ? 1.0f : -1.0f, i & 2 ? 1.0f : -1.0f, i & 4 ? 1.0f : -1.0f});
    return p;
}

inline std::vector<std::array<uint16_t, 3>> cube3ds_faces()
{
    return {{0, 1, 3}, {0, 3, 2}, {4, 6, 7}, {4, 7, 5}, {0, 4, 5}, {0, 5, 1},
            {2, 3, 7}, {2, 7, 6}, {0, 2, 6}, {0, 6, 4}, {1, 5, 7}, {1, 7, 3}};
}
