/*
 * Rotates hue by replacing each colour byte with the sum of two table lookups, the sector choosing
 * which inputs feed which output and the step within it choosing the two table rows.
 */
#include "kernels/hue.h"

#include "gfx/picture.h"
#include "gfx/tables.h"

void hue_rotate(uint32_t *pixels, unsigned angle, int count)
{
    if (angle >= 384)
        return;
    int64_t n = count == -1 ? static_cast<int64_t>(render_size.width) * render_size.height : count;
    if (n <= 0)
        return;
    // Angle 200 gives sector 1 and s = 72, so keep is row 55 and take is row 72.
    const unsigned sector = angle / 128, s = angle - 128 * sector;
    const uint8_t *keep = coltab[127 - s], *take = coltab[s];
    auto mix = [&](uint8_t x, uint8_t y) { return static_cast<uint8_t>(keep[x] + take[y]); };

    uint8_t *p = reinterpret_cast<uint8_t *>(pixels);
    for (int64_t i = 0; i < n; ++i, p += 4) {
        // All three inputs are copied first because the writes below overwrite them.
        const uint8_t b = p[0], g = p[1], r = p[2];
        switch (sector) {
        case 0:
            p[2] = mix(r, g);
            p[1] = mix(g, b);
            p[0] = mix(b, r);
            break;
        // Red now keeps g, which sector 0 was blending in: angles 127 and 128 both read g through
        // row 127.
        case 1:
            p[2] = mix(g, b);
            p[1] = mix(b, r);
            p[0] = mix(r, g);
            break;
        default:
            p[2] = mix(b, r);
            p[1] = mix(r, g);
            p[0] = mix(g, b);
            break;
        }
    }
}
