// Even-odd polygon fill over float points.
#include "r3d/polygon.h"

#include "gfx/picture.h"
#include "gfx/tables.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Truncates toward zero; values far outside any frame (and NaN) are pinned well outside
// it, so the conversion is always defined.
int32_t crossing_column(float x)
{
    constexpr float limit = 1.0e9f;
    if (!(x > -limit))
        return -static_cast<int32_t>(limit);
    if (x > limit)
        return static_cast<int32_t>(limit);
    return static_cast<int32_t>(x);
}

} // namespace

void polygon_fill(uint32_t *dst, const uint8_t rgb[3], const float *points, int32_t n, uint8_t alpha)
{
    const int32_t w = render_size.width, h = render_size.height;
    if (n <= 0 || w <= 0 || h <= 0)
        return;

    // A row can only be crossed strictly below the topmost point and down to the lowest
    // one; other rows are skipped without testing their edges. NaN points never cross.
    float top = INFINITY, bottom = -INFINITY;
    for (int32_t i = 0; i < n; ++i) {
        float y = points[2 * i + 1];
        if (y < top)
            top = y;
        if (y > bottom)
            bottom = y;
    }
    if (!(top <= bottom))
        return;
    double first_row = std::max(0.0, std::floor(static_cast<double>(top)) + 1.0);
    double last_row = std::min(h - 1.0, std::floor(static_cast<double>(bottom)));
    if (first_row > last_row)
        return;

    // Every edge adds at most one crossing per row.
    int32_t local[16];
    std::vector<int32_t> heap;
    int32_t *cross = local;
    if (n > 16) {
        heap.resize(static_cast<size_t>(n));
        cross = heap.data();
    }

    const uint32_t packed = static_cast<uint32_t>(rgb[0]) << 16 | static_cast<uint32_t>(rgb[1]) << 8 | rgb[2];
    const int k = alpha >> 1;
    const uint8_t *keep = coltab[127 - k];
    const uint8_t cb = coltab[k][rgb[2]], cg = coltab[k][rgb[1]], cr = coltab[k][rgb[0]];

    for (int32_t y = static_cast<int32_t>(first_row); y <= static_cast<int32_t>(last_row); ++y) {
        const float fy = static_cast<float>(y);
        int count = 0;
        for (int32_t i = 0; i < n; ++i) {
            int32_t j = i == 0 ? n - 1 : i - 1;
            float xi = points[2 * i], yi = points[2 * i + 1];
            float xj = points[2 * j], yj = points[2 * j + 1];
            if ((yi < fy && fy <= yj) || (yj < fy && fy <= yi))
                cross[count++] = crossing_column(xi + ((fy - yi) / (yj - yi)) * (xj - xi));
        }
        if (count == 0)
            continue;
        std::sort(cross, cross + count);
        uint32_t *row = dst + static_cast<int64_t>(y) * w;
        for (int p = 0; p + 1 < count; p += 2) {
            int32_t l = cross[p], r = cross[p + 1];
            if (l >= w)
                break;
            if (r <= 0)
                continue;
            l = std::max(l, 0);
            r = std::min(r, w - 1);
            if (alpha == 255) {
                std::fill(row + l, row + r + 1, packed);
                continue;
            }
            for (int32_t x = l; x <= r; ++x) {
                uint32_t old = row[x];
                uint32_t b = (keep[old & 255] + cb) & 255;
                uint32_t g = (keep[(old >> 8) & 255] + cg) & 255;
                uint32_t rr = (keep[(old >> 16) & 255] + cr) & 255;
                row[x] = 0xFF000000u | rr << 16 | g << 8 | b;
            }
        }
    }
}
