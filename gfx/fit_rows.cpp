// Fitting a picture to the frame width from its rows, two source rows held at a time.
#include "gfx/scale.h"

#include "gfx/bilinear_row.h"

#include <algorithm>
#include <utility>
#include <cstring>
#include <vector>

int32_t img_fit_width_height(int32_t pw, int32_t ph)
{
    return std::max(render_size.height, static_cast<int32_t>(static_cast<int64_t>(render_size.width) * ph / pw));
}

void img_fit_width_rows_part(int32_t pw, int32_t ph, void (*row)(const void *context, int32_t r, uint32_t *out),
                             const void *context, uint8_t *block, int32_t from, int32_t to)
{
    const int32_t W = render_size.width, H = render_size.height;
    const int32_t c = static_cast<int32_t>(static_cast<int64_t>(W) * ph / pw);
    const int32_t n = std::max(H, c);
    const int32_t band = c < H ? (H - c) / 2 : 0;
    from = std::max(from, 0);
    to = std::min(to, n);
    auto *out = reinterpret_cast<uint32_t *>(block);
    // The rows of the bands are black.
    const int32_t below = band + std::max(c, 0);
    for (const auto &[first, end] : {std::pair{0, band}, std::pair{below, n}}) {
        const int32_t a = std::max(first, from), b = std::min(end, to);
        if (a < b)
            std::memset(out + static_cast<int64_t>(a) * W, 0, static_cast<size_t>(W) * 4 * (b - a));
    }
    // Output rows band + i for the picture's rows i = 0 .. c - 1.
    const int32_t first = std::max(from - band, 0), end = std::min(to - band, std::max(c, 0));
    if (first >= end)
        return;
    // The steps and columns of img_scale_bilinear_rgba from pw x ph to W x c.
    const int64_t xstep = ((static_cast<int64_t>(pw) << 16) - 131072) / W;
    const int64_t ystep = ((static_cast<int64_t>(ph) << 16) - 131072) / c;
    thread_local bilinear_columns cols;
    cols.set(W, xstep);
    // Source rows top and top + 1, side by side; the lower neighbours are pw pixels on.
    thread_local std::vector<uint32_t> pair;
    pair.resize(static_cast<size_t>(pw) * 2);
    uint32_t *upper = pair.data(), *lower = upper + pw;
    int32_t top = -2;
    int64_t y = first * ystep;
    for (int32_t i = first; i < end; ++i, y += ystep) {
        // The steps keep top + 1 within the picture.
        const auto at = static_cast<int32_t>(y >> 16);
        if (at == top + 1) {
            std::memcpy(upper, lower, static_cast<size_t>(pw) * 4);
            row(context, at + 1, lower);
        } else if (at != top) {
            row(context, at, upper);
            row(context, at + 1, lower);
        }
        top = at;
        bilinear_row<4>(out + static_cast<int64_t>(band + i) * W, upper, static_cast<size_t>(pw), W, cols,
                        static_cast<int>((y >> 12) & 15));
    }
}

void img_fit_width_rows_fields(int32_t pw, int32_t ph, uint8_t *block, picture *dst)
{
    *dst = {};
    dst->type = 2;
    dst->width = render_size.width;
    dst->height = img_fit_width_height(pw, ph);
    dst->pixels = block;
}

void img_fit_width_rows(int32_t pw, int32_t ph, void (*row)(const void *context, int32_t r, uint32_t *out),
                        const void *context, uint8_t *block, picture *dst)
{
    img_fit_width_rows_part(pw, ph, row, context, block, 0, img_fit_width_height(pw, ph));
    img_fit_width_rows_fields(pw, ph, block, dst);
}
