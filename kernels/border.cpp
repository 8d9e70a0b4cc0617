// Border mirror and odd-line fill.
#include "kernels/border.h"

#include "gfx/picture.h"

#include <cstring>

void frame_border_mirror(uint32_t *frame, int32_t b)
{
    const int32_t w = render_size.width;
    const int32_t h = render_size.height;
    if (b <= 0 || w < 2 * b || h < 2 * b)
        return;
    const size_t inner = static_cast<size_t>(w - 2 * b) * 4;
    for (int32_t i = 0; i < b; ++i) {
        std::memmove(frame + static_cast<size_t>(i) * w + b, frame + static_cast<size_t>(2 * b - 1 - i) * w + b, inner);
        std::memmove(frame + static_cast<size_t>(h - 1 - i) * w + b, frame + static_cast<size_t>(h - 2 * b + i) * w + b,
                     inner);
    }
    if (b > 4)
        return;
    for (int32_t y = 0; y < h; ++y) {
        uint32_t *row = frame + static_cast<size_t>(y) * w;
        for (int32_t d = 0; d < b; ++d) {
            row[d] = row[2 * b - 1 - d];
            row[w - 1 - d] = row[w - 2 * b + d];
        }
    }
}

namespace {

// Mean of the B, G and R bytes of two pixels, each halved before the sum; alpha from keep.
inline uint32_t half_sum_rgb(uint32_t p, uint32_t q, uint32_t keep)
{
    return (((p >> 1) & 0x7F7F7F) + ((q >> 1) & 0x7F7F7F)) | (keep & 0xFF000000u);
}

} // namespace

void frame_fill_odd_lines(uint32_t *frame)
{
    const int32_t w = render_size.width;
    const int32_t h = render_size.height;
    if (w <= 0 || h <= 0)
        return;
    // Even rows: pixel 2k + 1 from pixels 2k and 2k + 2, for every pair that has both.
    for (int32_t y = 0; y < h; y += 2) {
        uint32_t *row = frame + static_cast<size_t>(y) * w;
        for (int32_t x = 1; x + 1 < w; x += 2)
            row[x] = half_sum_rgb(row[x - 1], row[x + 1], row[x]);
    }
    // Odd rows: from the completed even rows above and below.
    for (int32_t y = 1; y + 1 < h; y += 2) {
        uint32_t *row = frame + static_cast<size_t>(y) * w;
        const uint32_t *up = row - w;
        const uint32_t *down = row + w;
        for (int32_t x = 0; x < w; ++x)
            row[x] = half_sum_rgb(up[x], down[x], row[x]);
    }
}
