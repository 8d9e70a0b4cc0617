// The output scalers: fixed-size downscalers and the render frame's nearest-neighbour and
// bilinear scalers.
#include "app/output_scalers.h"

#include "core/frames.h"
#include "kernels/mosaic.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace {

// Scales 32-bit pixels into a destination whose pitch is in bytes, so each scaler finds its rows
// through this helper. The fixed-size functions only describe their geometry and leave the work to
// run_fixed, which keeps pixel pairs or averages four pixels. The nearest-neighbour functions
// derive steps in 256ths of a pixel from render_size and pass them to run_nearest. The bilinear
// scaler has its own loop over the shared weight tables. Black bars are written only where a
// function asks for them; elsewhere, uncovered destination pixels keep their contents.
uint32_t *out_row(uint32_t *dst, int32_t pitch, int32_t row)
{
    return reinterpret_cast<uint32_t *>(reinterpret_cast<uint8_t *>(dst) + static_cast<ptrdiff_t>(row) * pitch);
}

// Zeroes all four bytes of each pixel; a count of 0 writes nothing, so callers need no test for
// absent bars.
void black_rows(uint32_t *dst, int32_t pitch, int32_t first, int32_t count, int32_t width)
{
    for (int32_t r = first; r < first + count; ++r)
        std::memset(out_row(dst, pitch, r), 0, static_cast<size_t>(width) * 4);
}

// The byte-wise floor mean of four pixels, two bytes of each at a time in 16-bit lanes.
inline uint32_t mean4(uint32_t a, uint32_t b, uint32_t c, uint32_t d)
{
    constexpr uint32_t even = 0x00FF00FFu;
    // Four bytes add up to at most 1020, which fits a 16-bit lane, so no carry reaches the
    // neighbouring byte.
    const uint32_t lo = (a & even) + (b & even) + (c & even) + (d & even);
    const uint32_t hi = ((a >> 8) & even) + ((b >> 8) & even) + ((c >> 8) & even) + ((d >> 8) & even);
    // The shift pushes low bits of the upper lane into the top of the lower one, and the mask
    // removes them. Bytes 255, 255, 255, 254 sum to 1019 and give 254.
    return ((lo >> 2) & even) | (((hi >> 2) & even) << 8);
}

// A fixed-size scaler: the output area out_width x out_height, the picture's rows from row
// top, the factor F = num / den (den 1 or 2), and d, the row distance of an average (0 for
// pairs).
struct fixed_scale {
    int32_t src_width;
    int32_t out_width, out_height;
    int32_t top, rows;
    int32_t num, den;
    int32_t d;
};

// Position k along an axis: kF, or for F = 2.5 the sequence 0, 3, 5, 8, 10, ...
inline int32_t position(const fixed_scale &f, int32_t k)
{
    // Adding den - 1 rounds a half upwards and changes nothing when den is 1. With 5 / 2, k = 3
    // gives 16 / 2 = 8.
    return (k * f.num + f.den - 1) / f.den;
}

void run_fixed(const fixed_scale &f, const uint32_t *src, uint32_t *dst, int32_t pitch)
{
    // The bars fill what the picture leaves of out_height; with top 0 and rows equal to out_height
    // both calls write nothing.
    black_rows(dst, pitch, 0, f.top, f.out_width);
    black_rows(dst, pitch, f.top + f.rows, f.out_height - f.top - f.rows, f.out_width);
    const int32_t pair_step = 2 * f.num / f.den; // 2F, whole for every factor in use
    for (int32_t r = 0; r < f.rows; ++r) {
        const uint32_t *s = src + static_cast<ptrdiff_t>(position(f, r)) * f.src_width;
        uint32_t *o = out_row(dst, pitch, f.top + r);
        if (f.d == 0) {
            // Each step keeps two adjacent source pixels and skips the rest: for F = 4, outputs 0
            // and 1 come from columns 0 and 1, outputs 2 and 3 from columns 8 and 9. out_width
            // must be even.
            for (int32_t j = 0; j < f.out_width / 2; ++j) {
                o[2 * j] = s[j * pair_step];
                o[2 * j + 1] = s[j * pair_step + 1];
            }
        } else {
            // The second row of the average lies d source rows lower, so position(rows - 1) + d
            // has to stay inside the source picture.
            const uint32_t *s2 = s + static_cast<ptrdiff_t>(f.d) * f.src_width;
            for (int32_t x = 0; x < f.out_width; ++x) {
                const int32_t c = position(f, x);
                o[x] = mean4(s[c], s[c + 1], s2[c], s2[c + 1]);
            }
        }
    }
}

// Nearest neighbour into a width x rows block at (left, top) of the destination.
struct nearest_block {
    int32_t row_length;
    int32_t left, top, width, rows;
    int32_t x_step, y_start, y_step;
};

// Positions are in 256ths of a source pixel and the shift by 8 drops the fraction: a step of 320
// reads columns 0, 1, 2, 3, 5. Nothing is clamped here, so the caller's start and steps must keep
// the reads inside the source.
void run_nearest(const nearest_block &b, const uint32_t *src, uint32_t *dst, int32_t pitch)
{
    int32_t y = b.y_start;
    for (int32_t r = 0; r < b.rows; ++r, y += b.y_step) {
        const uint32_t *s = src + static_cast<ptrdiff_t>(y >> 8) * b.row_length;
        uint32_t *o = out_row(dst, pitch, b.top + r) + b.left;
        int32_t x = 0;
        for (int32_t c = 0; c < b.width; ++c, x += b.x_step)
            o[c] = s[x >> 8];
    }
}

// integer(H * 256 / height) in single precision.
int32_t float_step(int32_t size, float divisor)
{
    // The product is formed in integers and the quotient truncated: 1080 rows over 576 give a step
    // of 480.
    return static_cast<int32_t>(static_cast<float>(size * 256) / divisor);
}

} // namespace

void downscale_1280_320_pairs(const uint32_t *src, uint32_t *dst, int32_t pitch)
{
    // The 180 picture rows cover 180 x 4 = 720 source rows, with 30 black rows above and below.
    run_fixed({1280, 320, 240, 30, 180, 4, 1, 0}, src, dst, pitch);
}

void downscale_1920_320_pairs(const uint32_t *src, uint32_t *dst, int32_t pitch)
{
    run_fixed({1920, 320, 240, 30, 180, 6, 1, 0}, src, dst, pitch);
}

void downscale_640_320_pairs(const uint32_t *src, uint32_t *dst, int32_t pitch)
{
    run_fixed({640, 320, 240, 0, 240, 2, 1, 0}, src, dst, pitch);
}

void downscale_800_320_pairs(const uint32_t *src, uint32_t *dst, int32_t pitch)
{
    // The factor 2.5 is written as 5 / 2; it takes 800 x 600 to the full 320 x 240 without bars.
    run_fixed({800, 320, 240, 0, 240, 5, 2, 0}, src, dst, pitch);
}

void downscale_1280_320_avg(const uint32_t *src, uint32_t *dst, int32_t pitch)
{
    // With d = 2, half the factor, output row 0 averages source rows 0 and 2; the last one uses
    // rows 716 and 718 of 720.
    run_fixed({1280, 320, 240, 30, 180, 4, 1, 2}, src, dst, pitch);
}

void downscale_1920_320_avg(const uint32_t *src, uint32_t *dst, int32_t pitch)
{
    run_fixed({1920, 320, 240, 30, 180, 6, 1, 3}, src, dst, pitch);
}

void downscale_1280_160_avg(const uint32_t *src, uint32_t *dst, int32_t pitch)
{
    run_fixed({1280, 160, 120, 15, 90, 8, 1, 4}, src, dst, pitch);
}

void downscale_1920_160_avg(const uint32_t *src, uint32_t *dst, int32_t pitch)
{
    run_fixed({1920, 160, 120, 15, 90, 12, 1, 6}, src, dst, pitch);
}

void downscale_640_160_avg(const uint32_t *src, uint32_t *dst, int32_t pitch)
{
    run_fixed({640, 160, 120, 0, 120, 4, 1, 2}, src, dst, pitch);
}

void downscale_800_160_avg(const uint32_t *src, uint32_t *dst, int32_t pitch)
{
    run_fixed({800, 160, 120, 0, 120, 5, 1, 2}, src, dst, pitch);
}

void downscale_1280_640_box(const uint32_t *src, uint32_t *dst, int32_t pitch)
{
    // A factor of 2 with d = 1 makes a true box: every source pixel of the 1280 x 720 picture
    // counts exactly once.
    run_fixed({1280, 640, 480, 60, 360, 2, 1, 1}, src, dst, pitch);
}

void downscale_1920_640_avg(const uint32_t *src, uint32_t *dst, int32_t pitch)
{
    // Averages the top left 2 x 2 pixels of each 3 x 3 block; the third column and row are not
    // read.
    run_fixed({1920, 640, 480, 60, 360, 3, 1, 1}, src, dst, pitch);
}

void downscale_640_320_box(const uint32_t *src, uint32_t *dst, int32_t pitch)
{
    run_fixed({640, 320, 240, 0, 240, 2, 1, 1}, src, dst, pitch);
}

void downscale_800_320_box(const uint32_t *src, uint32_t *dst, int32_t pitch)
{
    // The last output pixel reads columns 798 and 799 of rows 598 and 599, just inside an 800 x
    // 600 source.
    run_fixed({800, 320, 240, 0, 240, 5, 2, 1}, src, dst, pitch);
}

void scale_render_640x480_nearest(const uint32_t *src, uint32_t *dst, int32_t pitch)
{
    const int32_t W = render_size.width, H = render_size.height;
    // Each axis has its own step, so the frame is stretched to 640 x 480 whatever its shape.
    run_nearest({W, 0, 0, 640, 480, W * 256 / 640, 0, H * 256 / 480}, src, dst, pitch);
}

void scale_render_rows_nearest(const uint32_t *src, uint32_t *dst, int32_t w, int32_t h, int32_t first,
                               int32_t last, int32_t pitch)
{
    const int32_t W = render_size.width, H = render_size.height;
    // last is inclusive and must lie inside the render frame; an empty size or a bad range leaves
    // the destination untouched.
    if (w <= 0 || h <= 0 || first < 0 || first > last || last >= H)
        return;
    // Rows 100 to 819 shown on 360 lines start at 25600 and advance by 720 x 256 / 360 = 512, two
    // source rows a line.
    run_nearest({W, 0, 0, w, h, W * 256 / w, first * 256, (last - first + 1) * 256 / h}, src, dst, pitch);
}

void scale_render_1024x768_aspect(const uint32_t *src, uint32_t *dst, int32_t pitch)
{
    const int32_t W = render_size.width, H = render_size.height;
    // A 16:9 frame gives 576 rows and bars of 96. A frame narrower than 4:3 is held at 768 rows
    // and still takes the full 1024 columns.
    const float h = std::min(768.0f, 1024.0f / (static_cast<float>(W) / static_cast<float>(H)));
    const int32_t rows = static_cast<int32_t>(h);
    const int32_t bar = static_cast<int32_t>(768.0f - h) >> 1;
    if (rows <= 0)
        return;
    black_rows(dst, pitch, 0, bar, 1024);
    black_rows(dst, pitch, rows + bar, bar, 1024);
    run_nearest({W, 0, bar, 1024, rows, W * 256 / 1024, 0, float_step(H, h)}, src, dst, pitch);
}

void scale_render_aspect(const uint32_t *src, uint32_t *dst, int32_t w, int32_t h, int32_t pitch)
{
    const int32_t W = render_size.width, H = render_size.height;
    if (w <= 0 || h <= 0)
        return;
    const float a = static_cast<float>(W) / static_cast<float>(H);
    const float fw = static_cast<float>(w), fh = static_cast<float>(h);
    // True when the full width leaves rows over: a 16:9 frame on 1280 x 1024 gets 720 rows between
    // bars of 152.
    if (fw / a < fh) {
        const int32_t rows = static_cast<int32_t>(fw / a);
        const int32_t bar = static_cast<int32_t>(fh - fw / a) >> 1;
        black_rows(dst, pitch, 0, bar, w);
        black_rows(dst, pitch, h - bar, bar, w);
        if (rows > 0)
            run_nearest({W, 0, bar, w, rows, W * 256 / w, 0, float_step(H, static_cast<float>(rows))}, src, dst,
                        pitch);
    } else {
        // Here the height is filled and the width follows: 16:9 on 1920 x 768 gives 1365 columns
        // starting at 277. The minimum stops rounding from passing the output's width; the columns
        // at the sides are not written.
        const int32_t width = static_cast<int32_t>(std::min(fw, a * fh));
        if (width > 0)
            run_nearest({W, (w - width) >> 1, 0, width, h, W * 256 / width, 0, float_step(H, fh)}, src, dst,
                        pitch);
    }
}

void scale_1024_4x3_nearest(const uint32_t *src, uint32_t *dst, int32_t w, int32_t h, int32_t pitch)
{
    const int32_t W = render_size.width, H = render_size.height;
    if (w <= 0 || h <= 0)
        return;
    // The picture is 4:3 in the output whatever the render shape: 800 x 700 gets 600 rows from the
    // top, and the rows below are not written.
    const float rows_f = std::min(static_cast<float>(h), static_cast<float>(w) / 1.3333334f);
    const int32_t rows = static_cast<int32_t>(rows_f);
    if (rows <= 0)
        return;
    // Source rows lie 1024 pixels apart although the steps come from the render size, so the
    // render width must not exceed 1024.
    run_nearest({1024, 0, 0, w, rows, W * 256 / w, 0, float_step(H, static_cast<float>(rows))}, src, dst, pitch);
}

void scale_640_1024x768_bilinear(const uint32_t *src, uint32_t *dst, int32_t pitch)
{
    const int32_t W = render_size.width, H = render_size.height;
    const int32_t x_step = W * 256 / 1024, y_step = H * 256 / 768;
    const mosaic_weights &t = mosaic_weight_tables;
    int32_t y = 0;
    // Stops one row short because each row also reads the source row below it. At 480 rows the
    // step is 160: row 766 reads source rows 478 and 479, while row 767 would need row 480.
    for (int32_t r = 0; r < 767; ++r, y += y_step) {
        const uint32_t *s = src + static_cast<ptrdiff_t>(y >> 8) * 640;
        uint32_t *o = out_row(dst, pitch, r);
        const int32_t fy = (y & 255) >> 4;
        int32_t x = 0;
        for (int32_t c = 0; c < 1024; ++c, x += x_step) {
            // The top four bits of each fraction select one of 16 x 16 weight sets: fractions 160
            // down and 64 across give 10 x 16 + 4 = 164.
            const int32_t i = fy * 16 + ((x & 255) >> 4);
            const uint32_t *p = s + (x >> 8);
            const uint32_t p0 = p[0], p1 = p[1], p2 = p[640], p3 = p[641];
            // Keeps the destination's top byte; only the three lower bytes are interpolated, their
            // weights counted in 256ths.
            uint32_t v = o[c] & 0xFF000000u;
            for (int shift = 0; shift < 24; shift += 8) {
                const uint32_t sum = t.tl[i] * ((p0 >> shift) & 255) + t.tr[i] * ((p1 >> shift) & 255) +
                                     t.bl[i] * ((p2 >> shift) & 255) + t.br[i] * ((p3 >> shift) & 255);
                v |= ((sum >> 8) & 255) << shift;
            }
            o[c] = v;
        }
    }
}
