// model3d_image.h: builds .3d file images in memory for the model reader's tests.
#pragma once

#include <bit>
#include <cstdint>
#include <vector>

struct model3d_image {
    struct vertex {
        float x, second, third, u, v;
    };
    struct face {
        uint16_t a, b, c, extra;
    };

    std::vector<uint8_t> bytes{0, 0, 0, 0};
    int32_t count = 0;

    void put32(uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
    void put16(uint16_t v)
    {
        bytes.push_back(static_cast<uint8_t>(v));
        bytes.push_back(static_cast<uint8_t>(v >> 8));
    }
    void putf(float f) { put32(std::bit_cast<uint32_t>(f)); }

    // Appends one object block.
    void object(const std::vector<vertex> &vertices, const std::vector<face> &faces)
    {
        put32(static_cast<uint32_t>(vertices.size()));
        put32(static_cast<uint32_t>(faces.size()));
        for (const vertex &v : vertices) {
            putf(v.x);
            putf(v.second);
            putf(v.third);
            putf(v.u);
            putf(v.v);
        }
        for (const face &f : faces) {
            put16(f.a);
            put16(f.b);
            put16(f.c);
            put16(f.extra);
        }
        ++count;
    }
    // Appends only a block header with the given counts.
    void raw_object(int32_t v, int32_t f)
    {
        put32(static_cast<uint32_t>(v));
        put32(static_cast<uint32_t>(f));
        ++count;
    }
    // Writes n as the object count instead of the number of blocks.
    void set_count(int32_t n)
    {
        count = n;
    }
    const std::vector<uint8_t> &finish()
    {
        for (int i = 0; i < 4; ++i)
            bytes[i] = static_cast<uint8_t>(static_cast<uint32_t>(count) >> (8 * i));
        return bytes;
    }
};
