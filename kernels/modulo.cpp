/*
 * Builds one byte ramp across the width and one down the height, once per call, then walks the
 * pixels replacing each colour byte with the remainder of a ramp value divided by that byte.
 */
#include "kernels/modulo.h"

#include "gfx/picture.h"

namespace {

constexpr int max_ramp = 4096;

// 0 at both ends, climbing to 255 at the two middle entries.
void triangle_ramp(uint8_t *ramp, int n)
{
    const int m = n / 2;
    for (int i = 0; i < m; ++i) {
        // For n = 6, m is 3 and the ramp is 0, 127, 255, 255, 127, 0; m = 1 would divide by zero.
        const uint8_t v = static_cast<uint8_t>(m > 1 ? 255 * i / (m - 1) : 255);
        ramp[i] = v;
        ramp[n - 1 - i] = v;
    }
    if (n % 2)
        ramp[m] = 255;
}

// 255 at the first entry down to 0 at the last.
void falling_ramp(uint8_t *ramp, int n)
{
    for (int i = 0; i < n; ++i)
        ramp[i] = static_cast<uint8_t>(n > 1 ? 255 * (n - 1 - i) / (n - 1) : 255);
}

} // namespace

void modulo_ramps(uint32_t *frame, int32_t type)
{
    const int w = render_size.width, h = render_size.height;
    // The size limit keeps the ramps inside their fixed stack arrays.
    if (w <= 0 || h <= 0 || w > max_ramp || h > max_ramp || type < 0 || type > 2)
        return;
    uint8_t column[max_ramp], row[max_ramp];
    if (type == 0)
        triangle_ramp(column, w);
    else
        falling_ramp(column, w);
    if (type == 2)
        falling_ramp(row, h);
    else
        triangle_ramp(row, h);

    uint8_t *p = reinterpret_cast<uint8_t *>(frame);
    for (int y = 0; y < h; ++y) {
        const int rv = row[y];
        for (int x = 0; x < w; ++x, p += 4) {
            const int cv = column[x];
            const int b = p[0], g = p[1], r = p[2];
            p[0] = static_cast<uint8_t>(b ? rv % b : 0);
            p[1] = static_cast<uint8_t>(g ? cv % g : 0);
            // The sum stays an int, up to 510: 200 + 100 with r = 70 gives 20.
            p[2] = static_cast<uint8_t>(r ? (rv + cv) % r : 0);
        }
    }
}
