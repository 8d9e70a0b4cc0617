// kormel_fixture.h: small asset files for the about screen's tests.
#pragma once

#include "tests/support/model3d_bytes.h"
#include "tests/support/source_harness.h"
#include "tests/support/tga_fixture.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

namespace kormel_fixture {

// A 32-bit TGA of w x h whose row r (top down) is the colour 0xFF000000 | r << 8 | 0x40.
inline std::vector<uint8_t> texture(uint16_t w, uint16_t h)
{
    std::vector<uint8_t> body;
    for (int r = h - 1; r >= 0; --r)
        for (int x = 0; x < w; ++x)
            body.insert(body.end(), {0x40, static_cast<uint8_t>(r), 0x00, 0xFF});
    return tga_file(2, 32, w, h, body);
}

// An 8-bit font strip of the 95 codes from the space on: every glyph one column wide and
// two rows high, all ink (the space too).
inline std::vector<uint8_t> font()
{
    constexpr int glyphs = 95, w = 2 * glyphs, h = 3;
    std::vector<uint8_t> rows[h];
    for (int g = 0; g < glyphs; ++g) {
        rows[0].insert(rows[0].end(), {255, 127});
        rows[1].insert(rows[1].end(), {255, 0});
    }
    rows[2].assign(w, 0);
    rows[2][0] = 127;
    std::vector<uint8_t> body;
    for (int r = h - 1; r >= 0; --r)
        body.insert(body.end(), rows[r].begin(), rows[r].end());
    return tga_file(3, 8, w, h, body);
}

// A 24-bit TGA of 3 x 1 pixels of R, G, B = 0xFF, 1, 1.
inline std::vector<uint8_t> logo()
{
    return tga_file(2, 24, 3, 1, {1, 1, 0xFF, 1, 1, 0xFF, 1, 1, 0xFF});
}

// Two triangles meeting at one corner: (0, 0, 0), (3, 0, 0), (0, 3, 0) and (3, 0, 0),
// (6, 0, 0), (3, 3, 0).
inline std::vector<uint8_t> two_triangles()
{
    return model3d_bytes({{0, 0, 0}, {3, 0, 0}, {0, 3, 0}, {6, 0, 0}, {3, 3, 0}}, {{0, 1, 2}, {1, 3, 4}});
}

// A ring-like slab of 16 segments, 24 units across, as the about screen's logo.
inline std::vector<uint8_t> ring()
{
    std::vector<std::array<float, 3>> p;
    std::vector<std::array<uint16_t, 3>> f;
    constexpr int n = 16;
    for (int s = 0; s < n; ++s) {
        const double a = 6.283185307179586 * s / n;
        p.push_back({static_cast<float>(12 * std::cos(a)), static_cast<float>(12 * std::sin(a)), 0});
        p.push_back({static_cast<float>(7 * std::cos(a)), static_cast<float>(7 * std::sin(a)), 0});
    }
    for (int s = 0; s < n; ++s) {
        const auto a = static_cast<uint16_t>(2 * s), b = static_cast<uint16_t>(2 * ((s + 1) % n));
        f.push_back({a, b, static_cast<uint16_t>(b + 1)});
        f.push_back({a, static_cast<uint16_t>(b + 1), static_cast<uint16_t>(a + 1)});
    }
    return model3d_bytes(p, f);
}

// Puts every asset the about screen loads into the data tree.
inline void put_assets(source_data_tree &tree, uint16_t texture_w = 256, uint16_t texture_h = 256)
{
    tree.put("wendarolith\\kormel\\kormel.3d", ring());
    tree.put("wendarolith\\kormel\\txt3.tga", texture(texture_w, texture_h));
    tree.put("wendarolith\\kormel\\fontterminal12.tga", font());
    tree.put("wendarolith\\kormel\\velm_logo.tga", logo());
}

} // namespace kormel_fixture
