/*
 * Offers float sine and cosine and a few whole-frame pixel operations, which take their size from
 * render_size and treat rows as packed one width apart. The block shuffle draws its permutation
 * once, as ready-made source offsets, and then applies it to block after block. The page turn
 * works out an inset for each row and passes it to the row routine, which chooses the picture to
 * show by comparing twice the inset with the width.
 */
#include "kernels/small.h"

#include "gfx/picture.h"
#include "platform/platform.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

float sin_f(float x)
{
    return std::sin(x);
}

float cos_f(float x)
{
    return std::cos(x);
}

void frame_negate(uint32_t *frame)
{
    const size_t n = static_cast<size_t>(render_size.width) * render_size.height;
    // Flipping all eight bits of a byte v gives 255 - v, so 200 becomes 55. The mask's zero top
    // byte leaves alpha alone.
    for (size_t i = 0; i < n; ++i)
        frame[i] ^= 0x00FFFFFFu;
}

void pixel_shuffle_blocks(uint32_t *dst, const uint32_t *src, int edge)
{
    const int w = render_size.width, h = render_size.height;
    constexpr int max_edge = 16;
    if (edge < 1 || edge > max_edge || w < edge || h < edge)
        return;
    const int cells = edge * edge;
    int32_t offsets[max_edge * max_edge];
    bool drawn[max_edge * max_edge] = {};
    for (int stored = 0; stored < cells;) {
        const int c = sys_rand() % cells;
        if (drawn[c])
            continue;
        drawn[c] = true;
        // Cell c becomes a linear offset from the block's first pixel: with edge 4 and w = 640, c
        // = 6 is column 2 of row 1, offset 642.
        offsets[stored++] = (c % edge) + (c / edge) * w;
    }
    for (int by = 0; by < h / edge; ++by)
        for (int bx = 0; bx < w / edge; ++bx) {
            const size_t o = static_cast<size_t>(edge * by) * w + static_cast<size_t>(edge * bx);
            for (int r = 0; r < edge; ++r)
                for (int c = 0; c < edge; ++c)
                    dst[o + static_cast<size_t>(r) * w + c] = src[o + offsets[edge * r + c]];
        }
}

void pixel_shuffle_4x4(uint32_t *dst, const uint32_t *src) { pixel_shuffle_blocks(dst, src, 4); }

void page_flip_row(uint32_t *dst_row, const uint32_t *first_row, const uint32_t *second_row, int32_t inset)
{
    const int w = render_size.width;
    std::fill(dst_row, dst_row + w, 0u);
    const int32_t a = std::clamp(inset, 0, w);
    // A negative n means the inset has passed the middle; at n = 0 neither picture is drawn and
    // the row stays black.
    const int32_t n = w - 2 * a;
    if (n > 0) {
        const int32_t step = static_cast<int32_t>((static_cast<int64_t>(n) << 16) / w);
        int32_t pos = 0;
        for (int k = 0; k < n; ++k, pos += step)
            dst_row[a + k] = first_row[pos >> 16];
    } else if (n < 0) {
        const int32_t m = -n;
        const int32_t step = static_cast<int32_t>((static_cast<int64_t>(m) << 16) / w);
        int32_t pos = 0;
        for (int k = 0; k < m; ++k, pos += step)
            dst_row[w - a + k] = second_row[pos >> 16];
    }
}

void page_flip_frame(uint32_t *dst, const uint32_t *first, const uint32_t *second, int32_t phase)
{
    const int w = render_size.width, h = render_size.height;
    // A width below 2 would make the divisor w >> 1 zero further down.
    if (w < 2 || phase < 0)
        return;
    for (int i = 0; i < h; ++i) {
        const double s = std::sin(static_cast<double>(h - i) * 3.141592653 / static_cast<double>(phase + 1.0));
        const double half = static_cast<double>(phase / 2);
        const int64_t slant = (static_cast<int64_t>(phase) * (h - i) / 2) / (w >> 1);
        int64_t inset = static_cast<int64_t>(half - std::fabs(s * half)) + slant;
        inset = std::clamp<int64_t>(inset, 0, w);
        const size_t row = static_cast<size_t>(i) * w;
        page_flip_row(dst + row, first + row, second + row, static_cast<int32_t>(inset));
    }
}
