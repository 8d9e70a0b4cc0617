// Shared fixture of the moxalogo tests: 32-bit TGA files of a logo mask and colour picture,
// a data folder holding them, and discs placed by hand in a deck row.
#pragma once

#include "gfx/tables.h"
#include "sources/module_procs.h"
#include "sources/moxalogo/moxalogo.h"
#include "tests/support/source_harness.h"
#include "tests/support/tga_fixture.h"

#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

namespace moxalogo_test {

// The engine's start fills these tables (gfxlib_init); the curves and the blended fills
// read them.
inline void engine_tables()
{
    double f = 1.0;
    for (int n = 0; n <= 32; ++n) {
        if (n > 0)
            f *= n;
        factorial_table[n] = f;
    }
    coltab_fill_default();
}

// A 32-bit true-colour TGA whose pixel (x, y) is colour(x, y) (0xAARRGGBB), rows top-down.
inline std::vector<uint8_t> tga32(int32_t w, int32_t h, const std::function<uint32_t(int32_t, int32_t)> &colour)
{
    std::vector<uint8_t> body;
    for (int32_t y = h - 1; y >= 0; --y) // the file's rows run bottom-up
        for (int32_t x = 0; x < w; ++x) {
            const uint32_t c = colour(x, y);
            for (int k = 0; k < 4; ++k)
                body.push_back(static_cast<uint8_t>(c >> (8 * k)));
        }
    return tga_file(2, 32, static_cast<uint16_t>(w), static_cast<uint16_t>(h), body, 0, 8);
}

// The logo of the module tests: a rectangle of opaque black at x 20..139, y 20..99.
inline bool in_logo(int32_t x, int32_t y)
{
    return x >= 20 && x < 140 && y >= 20 && y < 100;
}
inline uint32_t mask_pixel(int32_t x, int32_t y)
{
    return in_logo(x, y) ? 0xFF000000u : 0xFFFFFFFFu;
}
inline uint32_t colour_pixel(int32_t x, int32_t y)
{
    return 0xFF000000u | static_cast<uint32_t>(x) << 16 | static_cast<uint32_t>(y) << 8 | 0x55u;
}

// The mask and the colour logo at w x h in the tree.
inline void put_pictures(source_data_tree &tree, int32_t w, int32_t h)
{
    tree.put("moxalogo\\moxalogo_bw_sm.tga", tga32(w, h, mask_pixel));
    tree.put("moxalogo\\moxalogo_sm.tga", tga32(w, h, colour_pixel));
}

// Discs placed by hand as row's discs (render fields zero).
inline void set_row_discs(uint8_t row, const std::vector<moxalogo_disc> &discs)
{
    moxalogo_rows_data[row].discs = discs;
    moxalogo_rows_data[row].order.clear();
}

inline moxalogo_disc disc_at(float x, float y, float z, float size)
{
    moxalogo_disc d{};
    d.x = x;
    d.y = y;
    d.z = z;
    d.size = size;
    return d;
}

// The eased y of a curve from a to b at t: a + (b - a)(10t^3 - 15t^4 + 6t^5).
inline double smooth(double a, double b, double t)
{
    return a + (b - a) * (10 * t * t * t - 15 * t * t * t * t + 6 * t * t * t * t * t);
}

// depth_blend of step j worked out from the curve's closed form.
inline double depth_blend(int j)
{
    const double w = j / 1024.0;
    return j * (1 - w) + w * smooth(512, 1024, w);
}

} // namespace moxalogo_test
