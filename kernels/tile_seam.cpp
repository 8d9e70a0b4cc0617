#include "kernels/tile_seam.h"

#include "gfx/picture.h"

#include <algorithm>

namespace {

constexpr uint32_t full_weight = 0xFF0000;

// Bytes B, G, R of (p * a + q * c) >> 24 into out; alpha of out is kept. out may be q (each
// byte is read before it is written) or, where bands overlap, p.
void blend_into(uint8_t *out, const uint8_t *p, uint32_t a, const uint8_t *q, uint32_t c)
{
    for (int b = 0; b < 3; ++b)
        out[b] = static_cast<uint8_t>((p[b] * a + q[b] * c) >> 24);
}

} // namespace

void tile_seam_blend(uint32_t *frame, int32_t n)
{
    const int w = render_size.width, h = render_size.height;
    n = std::min({n, w, h});
    if (n < 1)
        return;
    const uint32_t step = full_weight / static_cast<uint32_t>(n);
    uint8_t *px = reinterpret_cast<uint8_t *>(frame);
    auto at = [&](int x, int y) { return px + 4 * (static_cast<size_t>(y) * w + x); };

    for (int y = h - 1; y >= 0; --y)
        for (int i = 0; i < n; ++i) {
            const uint32_t near = i * step, far = full_weight - near;
            uint8_t *left = at(i, y), *right = at(w - 1 - i, y);
            blend_into(right, left, far, right, near);
            blend_into(left, right, far, left, near);
        }
    for (int i = 0; i < n; ++i) {
        const uint32_t near = i * step, far = full_weight - near;
        for (int x = 0; x < w; ++x) {
            uint8_t *top = at(x, i), *bottom = at(x, h - 1 - i);
            blend_into(top, bottom, far, top, near);
            blend_into(bottom, top, far, bottom, near);
        }
    }
}
