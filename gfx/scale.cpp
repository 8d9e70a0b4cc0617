// Thumbnails, resamplers and refitting of pictures to the frame size.
#include "gfx/scale.h"

#include "core/log.h"
#include "core/memory.h"
#include "gfx/bilinear_row.h"
#include "gfx/resample.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

uint8_t gfxlib_bilinear_weights[1024];
int32_t *thumb_sample_grid = nullptr;

namespace {

using fixed = int64_t;

// Mean of two pixels per colour byte, (a >> 1) + (b >> 1); keeps the A byte of keep.
inline uint32_t half_sum_rgb(uint32_t a, uint32_t b, uint32_t keep)
{
    return (keep & 0xFF000000u) + ((a >> 1) & 0x7F7F7Fu) + ((b >> 1) & 0x7F7F7Fu);
}

// The weighted sum >> 8 of bytes 0 and 2 of four pixels, both at once: each 16-bit lane holds
// at most 255 x 255, so neither lane carries into the other. The result has the two bytes
// in bits 0..7 and 16..23 (bits above them in each lane are cleared by the caller's mask).
inline uint32_t mix_bytes02(uint32_t a, uint32_t b, uint32_t c, uint32_t d, const uint8_t *w)
{
    constexpr uint32_t lanes = 0x00FF00FFu;
    return ((a & lanes) * w[0] + (b & lanes) * w[1] + (c & lanes) * w[2] + (d & lanes) * w[3]) >> 8;
}

template <typename Pixel, int channels>
void scale_bilinear(Pixel *dst, int32_t dw, int32_t dh, const Pixel *src, int32_t sw, int32_t sh, int32_t spitch,
                    int32_t dpitch)
{
    if (dw < 1 || dh < 1 || sw < 1 || sh < 1)
        return;
    const int32_t stride = spitch ? spitch : sw;
    const int32_t skip = dpitch ? dpitch - dw : 0;
    // Two whole pixels come off so that every sample's right and lower neighbours lie inside
    // the source; a source narrower than that steps by 0 and reads its edge pixel instead.
    const fixed xstep = std::max<fixed>(0, ((static_cast<fixed>(sw) << 16) - 131072) / dw);
    const fixed ystep = std::max<fixed>(0, ((static_cast<fixed>(sh) << 16) - 131072) / dh);
    const fixed right = sw > 1 ? 1 : 0;
    const fixed down = sh > 1 ? stride : 0;
    if constexpr (sizeof(Pixel) == 4) {
        if (right == 1 && down != 0) {
            // Source columns, weight columns and the 256 weight lane pairs once per call
            // instead of per pixel.
            thread_local bilinear_columns cols;
            cols.set(dw, xstep);
            fixed y = 0;
            for (int32_t i = 0; i < dh; ++i, y += ystep) {
                bilinear_row<channels>(dst, src + (y >> 16) * stride, static_cast<size_t>(down), dw, cols,
                                       static_cast<int>((y >> 12) & 15));
                dst += dw + skip;
            }
            return;
        }
    }
    fixed y = 0;
    for (int32_t i = 0; i < dh; ++i, y += ystep) {
        const Pixel *row = src + (y >> 16) * stride;
        const int j = static_cast<int>((y >> 12) & 15);
        fixed x = 0;
        for (int32_t k = 0; k < dw; ++k, x += xstep) {
            const Pixel *p = row + (x >> 16);
            const uint8_t *w = gfxlib_bilinear_weights + (j * 16 + ((x >> 12) & 15)) * 4;
            if constexpr (sizeof(Pixel) == 1) {
                *dst = static_cast<uint8_t>((p[0] * w[0] + p[right] * w[1] + p[down] * w[2] + p[down + right] * w[3]) >> 8);
            } else {
                const uint32_t a = p[0], b = p[right], c = p[down], d = p[down + right];
                const uint32_t blue_red = mix_bytes02(a, b, c, d, w) & 0x00FF00FFu;
                const uint32_t green_alpha = mix_bytes02(a >> 8, b >> 8, c >> 8, d >> 8, w);
                if constexpr (channels == 4)
                    *dst = blue_red | ((green_alpha & 0x00FF00FFu) << 8);
                else
                    *dst = (*dst & 0xFF000000u) | blue_red | ((green_alpha & 0xFFu) << 8);
            }
            ++dst;
        }
        dst += skip;
    }
}

} // namespace

void gfxlib_bilinear_weights_fill()
{
    for (int j = 0; j < 16; ++j)
        for (int i = 0; i < 16; ++i) {
            uint8_t *w = gfxlib_bilinear_weights + (j * 16 + i) * 4;
            w[0] = static_cast<uint8_t>(255 * (16 - j) * (16 - i) / 256);
            w[1] = static_cast<uint8_t>(255 * (16 - j) * i / 256);
            w[2] = static_cast<uint8_t>(255 * j * (16 - i) / 256);
            w[3] = static_cast<uint8_t>(255 * j * i / 256);
        }
}

int thumb_sample_grid_build()
{
    if (!thumb_sample_grid && !alloc_mem(&thumb_sample_grid, 972 * 4, 1))
        return 0;
    for (int i = 0; i < 27; ++i)
        for (int k = 0; k < 36; ++k)
            thumb_sample_grid[i * 36 + k] = 80 * (59 * i / 26) + 79 * k / 35;
    return 1;
}

void img_fit_frame(picture *pic)
{
    const int32_t W = render_size.width, H = render_size.height;
    const int32_t pw = pic->width, ph = pic->height;
    if (pw == W && ph == H)
        return;
    log_printf("fit640480");
    if (!pic->pixels)
        return;
    uint32_t *block = nullptr;
    if (!alloc_mem(&block, W * 4 * H, 1))
        return;
    const int32_t dx = (pw - W) >> 1, dy = (ph - H) >> 1;
    const int32_t rows = dy < 0 ? ph : H, first_row = dy < 0 ? 0 : dy, to_row = dy < 0 ? -dy : 0;
    const int32_t cols = dx < 0 ? pw : W, first_col = dx < 0 ? 0 : dx, to_col = dx < 0 ? -dx : 0;
    for (int32_t r = 0; r < rows; ++r) {
        uint32_t *out = block + static_cast<int64_t>(to_row + r) * W + to_col;
        const int64_t in_row = static_cast<int64_t>(first_row + r) * pw + first_col;
        if (pic->type == 2) {
            std::memcpy(out, reinterpret_cast<const uint32_t *>(pic->pixels) + in_row, cols * 4);
        } else {
            const uint8_t *in = pic->pixels + in_row;
            for (int32_t c = 0; c < cols; ++c)
                out[c] = in[c] * 0x010101u;
        }
    }
    // The old block leaves without a change of the memory total (the new one was counted).
    std::free(pic->pixels);
    pic->pixels = reinterpret_cast<uint8_t *>(block);
    pic->width = W;
    pic->height = H;
    pic->type = 2;
}

namespace {

// The height of pic fitted to the frame width, or 0 when img_fit_width leaves pic alone.
int32_t fitted_height(const picture &pic)
{
    const int32_t W = render_size.width, H = render_size.height;
    if ((pic.width == W && pic.height == H) || pic.width < 1 || pic.height < 1 || !pic.pixels)
        return 0;
    return std::max(H, static_cast<int32_t>(static_cast<int64_t>(W) * pic.height / pic.width));
}

// src fitted into block (null when memory ran out) as the record's new fields. Without
// whole_pixels, bands and alpha bytes of block must be 0, as the scaler leaves them; with
// it, the alpha bytes of a 32-bit src must be 0, the scaler writes whole pixels and the
// bands are cleared here. src itself is not changed.
void fit_width_fields(const picture &src, uint8_t *block, picture *out, bool whole_pixels)
{
    const int32_t W = render_size.width, H = render_size.height;
    const int32_t pw = src.width, ph = src.height;
    const int32_t c = static_cast<int32_t>(static_cast<int64_t>(W) * ph / pw);
    const int32_t n = std::max(H, c);
    const bool wide = src.type == 2;
    const int32_t band = c < H ? (H - c) / 2 : 0;
    if (block && c > 0) {
        auto *scaled = reinterpret_cast<uint32_t *>(block) + static_cast<int64_t>(band) * W;
        const auto *from = reinterpret_cast<const uint32_t *>(src.pixels);
        if (wide && whole_pixels)
            img_scale_bilinear_rgba(scaled, W, c, from, pw, ph, 0, 0);
        else if (wide)
            img_scale_bilinear(scaled, W, c, from, pw, ph, 0, 0);
        else
            img_scale_bilinear_grey(block + static_cast<int64_t>(band) * W, W, c, src.pixels, pw, ph, 0, 0);
    }
    if (block && whole_pixels) {
        const int64_t row_bytes = int64_t{W} * (wide ? 4 : 1);
        const int32_t below = band + std::max(c, 0);
        std::memset(block, 0, static_cast<size_t>(row_bytes * band));
        std::memset(block + row_bytes * below, 0, static_cast<size_t>(row_bytes * (n - below)));
    }
    out->type = wide ? 2 : 1;
    out->width = W;
    out->height = n;
    out->pixels = block;
    // Refitted pictures are read as plain pixel blocks: nothing of the file's palette stays.
    out->palette_planes = nullptr;
    out->palette_rgb = nullptr;
    out->alpha_kind = 0;
}

// pic fitted into block (null when memory ran out), as fit_width_fields; pic's old pixels
// are released.
void fit_width_into(picture *pic, uint8_t *block)
{
    picture old = *pic;
    fit_width_fields(old, block, pic, false);
    picture_free(&old);
}

} // namespace

void img_fit_width(picture *pic)
{
    const int32_t n = fitted_height(*pic);
    if (n == 0)
        return;
    const int64_t bytes = static_cast<int64_t>(render_size.width) * n * (pic->type == 2 ? 4 : 1);
    uint8_t *block = nullptr;
    if (bytes <= INT32_MAX)
        alloc_mem(&block, static_cast<int32_t>(bytes), 1);
    fit_width_into(pic, block);
}

int64_t img_fit_width_bytes(const picture *pic)
{
    const int32_t n = fitted_height(*pic);
    return static_cast<int64_t>(render_size.width) * n * (pic->type == 2 ? 4 : 1);
}

void img_fit_width_into(picture *pic, uint8_t *block)
{
    if (fitted_height(*pic) == 0)
        return;
    std::memset(block, 0, static_cast<size_t>(img_fit_width_bytes(pic)));
    fit_width_into(pic, block);
}

void img_fit_width_from(picture *src, uint8_t *block, picture *dst)
{
    if (fitted_height(*src) == 0)
        return;
    if (src->type == 2) {
        // Scaled without alpha, the whole pixels come out as img_fit_width makes them over
        // a zeroed block, whose alpha bytes the scaler keeps: so block need not be cleared
        // first, nor read.
        auto *px = reinterpret_cast<uint32_t *>(src->pixels);
        const int64_t count = int64_t{src->width} * src->height;
        for (int64_t i = 0; i < count; ++i)
            px[i] &= 0x00FFFFFFu;
    }
    fit_width_fields(*src, block, dst, true);
}

void img_thumb_grey_32x24(const uint8_t *src, uint8_t *dst)
{
    const int32_t W = render_size.width;
    const int32_t stepx = W >> 5, stepy = render_size.height / 24;
    for (int i = 0; i < 24; ++i)
        for (int j = 0; j < 32; ++j)
            dst[i * 32 + j] = src[static_cast<int64_t>(i * stepy) * W + j * stepx];
}

void img_thumb_80x60(uint32_t *dst, const uint32_t *src)
{
    const int32_t W = render_size.width;
    const int32_t stepx = W / 80, stepy = render_size.height / 60;
    for (int i = 0; i < 60; ++i)
        for (int j = 0; j < 80; ++j)
            dst[i * 80 + j] = src[static_cast<int64_t>(i * stepy) * W + j * stepx];
}

void img_thumb_36x27(const uint32_t *src, int32_t w, int32_t h, picture *pic, int32_t flip)
{
    if (pic->pixels)
        picture_free(pic);
    alloc_mem(&pic->pixels, 36 * 27 * 4, 1);
    pic->type = 2;
    pic->width = 36;
    pic->height = 27;
    if (!pic->pixels)
        return;
    auto *px = reinterpret_cast<uint32_t *>(pic->pixels);
    resample_bilinear32(px, 36, 27, src, w, h, w);
    if (flip)
        for (int r = 0; r < 13; ++r)
            std::swap_ranges(px + r * 36, px + r * 36 + 36, px + (26 - r) * 36);
}

void img_thumb_36x27_from_80x60(picture *dst, const picture *src)
{
    if (!thumb_sample_grid)
        return;
    auto *out = reinterpret_cast<uint32_t *>(dst->pixels);
    const auto *in = reinterpret_cast<const uint32_t *>(src->pixels);
    for (int k = 0; k < 972; ++k)
        out[k] = in[thumb_sample_grid[k]];
}

void img_scale_down_avg(uint32_t *dst, int32_t dw, int32_t dh, const uint32_t *src, int32_t sw, int32_t sh)
{
    // The same positions and means as the kernels' 2 x 2 resampler over a dense source.
    resample_avg2x2_rgb32(dst, dw, dh, src, sw, sh, sw);
}

void img_scale_down_grey_to_rgba(uint32_t *dst, int32_t dw, int32_t dh, const uint8_t *src, int32_t sw,
                                 int32_t sh)
{
    if (dw < 1 || dh < 1 || sw < 1 || sh < 1)
        return;
    const fixed hx = ((static_cast<fixed>(sw) << 16) - 65536) / (2 * static_cast<fixed>(dw));
    const fixed hy = ((static_cast<fixed>(sh) << 16) - 65536) / (2 * static_cast<fixed>(dh));
    fixed y = 0;
    for (int32_t i = 0; i < dh; ++i, y += 2 * hy) {
        const uint8_t *ra = src + (y >> 16) * sw;
        const uint8_t *rb = src + ((y + hy) >> 16) * sw;
        fixed x = 0;
        for (int32_t j = 0; j < dw; ++j, x += 2 * hx) {
            const fixed xa = x >> 16, xb = (x + hx) >> 16;
            const uint32_t m = (ra[xa] + ra[xb] + rb[xa] + rb[xb]) >> 2;
            *dst = (*dst & 0xFF000000u) | (m * 0x010101u);
            ++dst;
        }
    }
}

void img_scale_bilinear(uint32_t *dst, int32_t dw, int32_t dh, const uint32_t *src, int32_t sw, int32_t sh,
                        int32_t spitch, int32_t dpitch)
{
    scale_bilinear<uint32_t, 3>(dst, dw, dh, src, sw, sh, spitch, dpitch);
}

void img_scale_bilinear_rgba(uint32_t *dst, int32_t dw, int32_t dh, const uint32_t *src, int32_t sw,
                             int32_t sh, int32_t spitch, int32_t dpitch)
{
    scale_bilinear<uint32_t, 4>(dst, dw, dh, src, sw, sh, spitch, dpitch);
}

void img_scale_bilinear_grey(uint8_t *dst, int32_t dw, int32_t dh, const uint8_t *src, int32_t sw,
                             int32_t sh, int32_t spitch, int32_t dpitch)
{
    scale_bilinear<uint8_t, 1>(dst, dw, dh, src, sw, sh, spitch, dpitch);
}

void pix_double_320x240(uint32_t *dst, const uint32_t *src)
{
    for (int r = 0; r < 240; ++r) {
        const uint32_t *in = src + (239 - r) * 320;
        uint32_t *out = dst + (2 * r) * 640;
        for (int k = 0; k < 319; ++k) {
            out[2 * k] = in[k];
            out[2 * k + 1] = half_sum_rgb(in[k], in[k + 1], out[2 * k + 1]);
        }
        out[638] = in[319];
        out[639] = in[319];
    }
    for (int r = 1; r < 479; r += 2) {
        const uint32_t *above = dst + (r - 1) * 640, *below = dst + (r + 1) * 640;
        uint32_t *out = dst + r * 640;
        for (int x = 0; x < 640; ++x)
            out[x] = half_sum_rgb(above[x], below[x], out[x]);
    }
    std::memcpy(dst + 479 * 640, dst + 478 * 640, 640 * 4);
}
