// Even-odd polygon fill over float points.
#include "r3d/polygon.h"

#include "gfx/picture.h"
#include "gfx/tables.h"
#include "gfx/vector_lanes.h"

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

// The edge from point j (the one before) to point i, as the rows it crosses and the crossing
// take it.
struct edge {
    float xi, yi, dx, dy; // point i, and point j less point i
    int32_t first, last;  // the rows y it crosses: yi < y <= yj or yj < y <= yi
};

// Row y lies strictly below one end and at or above the other: for whole y that is
// floor(low) + 1 <= y <= floor(high), held to the rows first_row .. last_row (an edge of
// equal or NaN ends crosses none, its first row after its last).
edge edge_of(float xi, float yi, float xj, float yj, double first_row, double last_row)
{
    edge e{xi, yi, xj - xi, yj - yi, 1, 0};
    if (!(yi != yj) || std::isnan(yi) || std::isnan(yj))
        return e;
    const double low = std::min(yi, yj), high = std::max(yi, yj);
    const double first = std::max(first_row, std::floor(low) + 1.0), last = std::min(last_row, std::floor(high));
    if (first <= last) {
        e.first = static_cast<int32_t>(first);
        e.last = static_cast<int32_t>(last);
    }
    return e;
}

// The span's pixels set to one value.
[[gnu::always_inline]] inline void fill_span(uint32_t *row, int32_t n, uint32_t value)
{
    for (int32_t x = 0; x < n; ++x)
        row[x] = value;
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

    // Every edge adds at most one crossing per row; its rows are worked out once.
    int32_t local[16];
    edge local_edges[16];
    std::vector<int32_t> heap;
    std::vector<edge> heap_edges;
    int32_t *cross = local;
    edge *edges = local_edges;
    if (n > 16) {
        heap.resize(static_cast<size_t>(n));
        heap_edges.resize(static_cast<size_t>(n));
        cross = heap.data();
        edges = heap_edges.data();
    }
    for (int32_t i = 0; i < n; ++i) {
        const int32_t j = i == 0 ? n - 1 : i - 1;
        edges[i] = edge_of(points[2 * i], points[2 * i + 1], points[2 * j], points[2 * j + 1], first_row, last_row);
    }

    const uint32_t packed = static_cast<uint32_t>(rgb[0]) << 16 | static_cast<uint32_t>(rgb[1]) << 8 | rgb[2];
    const int k = alpha >> 1;
    const uint8_t *keep = coltab[127 - k];
    const uint8_t cb = coltab[k][rgb[2]], cg = coltab[k][rgb[1]], cr = coltab[k][rgb[0]];

    // Columns l .. r of the row, clipped to the frame.
    const auto draw_span = [&](uint32_t *row, int32_t l, int32_t r) {
        if (l >= w || r <= 0)
            return;
        l = std::max(l, 0);
        r = std::min(r, w - 1);
        if (alpha == 255) {
            vector_lanes::run_vectorised<fill_span>(row + l, r - l + 1, packed);
            return;
        }
        for (int32_t x = l; x <= r; ++x) {
            uint32_t old = row[x];
            uint32_t b = (keep[old & 255] + cb) & 255;
            uint32_t g = (keep[(old >> 8) & 255] + cg) & 255;
            uint32_t rr = (keep[(old >> 16) & 255] + cr) & 255;
            row[x] = 0xFF000000u | rr << 16 | g << 8 | b;
        }
    };

    for (int32_t y = static_cast<int32_t>(first_row); y <= static_cast<int32_t>(last_row); ++y) {
        const float fy = static_cast<float>(y);
        // The first two crossings are kept in registers too: most rows have just two, and
        // reading them back from cross as they were just written stalls.
        int count = 0;
        int32_t c0 = 0, c1 = 0;
        for (int32_t i = 0; i < n; ++i) {
            const edge &e = edges[i];
            if (y >= e.first && y <= e.last) {
                const int32_t c = crossing_column(e.xi + ((fy - e.yi) / e.dy) * e.dx);
                if (count == 0)
                    c0 = c;
                else if (count == 1)
                    c1 = c;
                cross[count++] = c;
            }
        }
        uint32_t *row = dst + static_cast<int64_t>(y) * w;
        if (count == 2) {
            draw_span(row, std::min(c0, c1), std::max(c0, c1));
            continue;
        }
        std::sort(cross, cross + count);
        for (int p = 0; p + 1 < count; p += 2)
            draw_span(row, cross[p], cross[p + 1]);
    }
}
