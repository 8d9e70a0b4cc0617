// vectvid_fixture.h: small vector videos and a lotus stand-in in a data tree, and the
// records they are made of.
#pragma once

#include "sources/module_procs.h"
#include "sources/vectvid/vectvid.h"
#include "tests/support/model3d_bytes.h"
#include "tests/support/source_harness.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace vectvid_test {

using bytes = std::vector<uint8_t>;

inline bytes rec(uint8_t x0, uint8_t y0, uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2, uint8_t value)
{
    return {x0, y0, x1, y1, x2, y2, value};
}

inline bytes end_rec()
{
    return bytes(7, 0xFF);
}

inline bytes join(std::initializer_list<bytes> parts)
{
    bytes out;
    for (const bytes &p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// n frames, frame k holding one triangle of value k % 250.
inline bytes frames_of_one(int n)
{
    bytes out;
    for (int k = 0; k < n; ++k) {
        const bytes r = rec(10, 10, 200, 20, 30, 220, static_cast<uint8_t>(k % 250));
        out.insert(out.end(), r.begin(), r.end());
        const bytes e = end_rec();
        out.insert(out.end(), e.begin(), e.end());
    }
    return out;
}

inline const char *const video0 = "demos\\400pins\\aviplay.vec";
inline const char *const video1 = "demos\\400pins\\aviplay3.vec";
inline const char *const model = "demos\\400pins\\lotus.3d";

// A square of two triangles, 2 units across, in the model's x-z plane around the origin:
// the source's turn about x stands it facing the camera.
inline bytes square_model()
{
    return model3d_bytes({{-1, 0, -1}, {1, 0, -1}, {1, 0, 1}, {-1, 0, 1}}, {{{0, 1, 2}}, {{0, 2, 3}}});
}

// A video of a single frame holding that record.
inline bytes one_record(const bytes &r)
{
    return join({r, end_rec()});
}

} // namespace vectvid_test
