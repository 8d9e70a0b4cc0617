// Whole-frame fills, rectangles, pixels, inversion, planes and warps.
#include "gfx/fill.h"

#include "core/frames.h"
#include "gfx/line.h"
#include "gfx/picture.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// Writes 32-bit pixels straight into frames whose rows follow each other without a gap, so
// whole-frame work runs over one flat count. Rectangle fills cut their corners to the frame once
// and then loop without tests, single-pixel calls test their own point, and outlines leave
// clipping to the line functions. The warps share one texel lookup. The calls given neither a
// frame nor a picture use work_frame and do nothing while it is null.
int64_t frame_pixel_count()
{
    return int64_t{render_size.width} * render_size.height;
}

// Bytes are widened before shifting, and the top byte stays 0: {255, 128, 0} gives 0x00FF8000.
uint32_t packed(const uint8_t *rgb)
{
    return (uint32_t{rgb[0]} << 16) | (uint32_t{rgb[1]} << 8) | rgb[2];
}

// Cuts the inclusive rectangle to the frame; false when nothing of it lies inside.
bool cut_to_frame(int32_t &x1, int32_t &y1, int32_t &x2, int32_t &y2)
{
    if (x1 > x2 || y1 > y2)
        return false;
    // The low corner only rises and the high one only falls, so a rectangle beside the frame ends
    // up reversed: in a frame 100 wide, columns 120..130 become 120..99 and the last test refuses
    // them.
    x1 = std::max(x1, 0);
    y1 = std::max(y1, 0);
    x2 = std::min(x2, render_size.width - 1);
    y2 = std::min(y2, render_size.height - 1);
    return x1 <= x2 && y1 <= y2;
}

// XOR with 0xFF turns a byte v into 255 - v without borrowing from its neighbour, so one operation
// serves the whole pixel, and a second pass restores it.
void invert_pixels(uint32_t *px, int64_t n)
{
    for (int64_t i = 0; i < n; ++i)
        px[i] ^= 0x00FFFFFFu;
}

// One warp step: u and v reduced modulo 255, the texel fetched from a 256-wide texture.
inline uint32_t warp_texel(const uint32_t *tex, uint8_t mu, uint8_t mv, uint8_t du, uint8_t dv)
{
    // The sum is taken in 32 bits so that it cannot wrap at 256 first: 200 + 100 gives 300 and
    // then 45, where a byte would give 44. A map byte of 255 acts like 0.
    uint32_t u = (uint32_t{mu} + du) % 255u;
    uint32_t v = (uint32_t{mv} + dv) % 255u;
    return tex[v * 256u + u];
}

void warp(uint32_t *dst, int64_t n, const uint8_t *mapu, const uint8_t *mapv, const uint32_t *tex, uint8_t du,
          uint8_t dv)
{
    for (int64_t i = 0; i < n; ++i)
        dst[i] = warp_texel(tex, mapu[i], mapv[i], du, dv);
}

} // namespace

void frame_fill(uint32_t *frame, const uint8_t *rgb)
{
    std::fill_n(frame, frame_pixel_count(), packed(rgb));
}

void draw_rect_outline(uint32_t *frame, int32_t x1, int32_t y1, int32_t x2, int32_t y2, const uint8_t *rgb)
{
    // The sides run round the rectangle, each starting at the corner where the one before ended.
    line_solid(frame, x1, y1, x2, y1, rgb);
    line_solid(frame, x2, y1, x2, y2, rgb);
    line_solid(frame, x2, y2, x1, y2, rgb);
    line_solid(frame, x1, y2, x1, y1, rgb);
}

void draw_rect_outline_aa(uint32_t *frame, int32_t x1, int32_t y1, int32_t x2, int32_t y2, const uint8_t *rgb,
                          uint8_t alpha)
{
    line_aa(frame, x1, y1, x2, y1, rgb, alpha, 0);
    line_aa(frame, x2, y1, x2, y2, rgb, alpha, 0);
    line_aa(frame, x2, y2, x1, y2, rgb, alpha, 0);
    line_aa(frame, x1, y2, x1, y1, rgb, alpha, 0);
}

void draw_rect_fill(uint32_t *frame, int32_t x1, int32_t y1, int32_t x2, int32_t y2, const uint8_t *rgb)
{
    if (!cut_to_frame(x1, y1, x2, y2))
        return;
    const uint32_t c = packed(rgb);
    const int64_t w = render_size.width;
    // y is 64-bit so that y * w is too; the + 1 is there because std::fill stops before its end
    // while x2 is inclusive.
    for (int64_t y = y1; y <= y2; ++y)
        std::fill(frame + y * w + x1, frame + y * w + x2 + 1, c);
}

void draw_rect_xor(uint32_t *frame, int32_t x1, int32_t y1, int32_t x2, int32_t y2, const uint8_t *rgb)
{
    if (!cut_to_frame(x1, y1, x2, y2))
        return;
    const uint32_t c = packed(rgb);
    const int64_t w = render_size.width;
    for (int64_t y = y1; y <= y2; ++y) {
        uint32_t *row = frame + y * w;
        for (int32_t x = x1; x <= x2; ++x)
            row[x] ^= c;
    }
}

void draw_pixel(uint32_t *frame, int32_t x, int32_t y, uint32_t value)
{
    if (x < 0 || y < 0 || x >= render_size.width || y >= render_size.height)
        return;
    frame[int64_t{y} * render_size.width + x] = value;
}

void draw_pixel_alpha(uint32_t *frame, int32_t x, int32_t y, uint32_t colour, uint8_t alpha)
{
    if (x < 0 || y < 0 || x >= render_size.width || y >= render_size.height)
        return;
    uint32_t &px = frame[int64_t{y} * render_size.width + x];
    // The weights add up to 255 but the shift divides by 256, so a sum stays below 255 and cannot
    // carry into the next byte. Results round down: alpha 0 turns an old 200 into 199, and alpha
    // 255 stores a colour byte of 255 as 254.
    const uint32_t a = alpha, keep = 255u - alpha;
    uint32_t out = px & 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8) {
        uint32_t c = (colour >> shift) & 0xFF, d = (px >> shift) & 0xFF;
        out |= (((c * a) >> 8) + ((d * keep) >> 8)) << shift;
    }
    px = out;
}

void map_warp_frame(const uint8_t *mapu, const uint8_t *mapv, const uint32_t *tex, uint8_t du, uint8_t dv)
{
    if (work_frame != nullptr)
        warp(work_frame, frame_pixel_count(), mapu, mapv, tex, du, dv);
}

void map_warp_frame_keyed(const uint8_t *mapu, const uint8_t *mapv, const uint32_t *tex, uint8_t du,
                          uint8_t dv)
{
    uint32_t *dst = work_frame;
    if (dst == nullptr)
        return;
    const int64_t n = frame_pixel_count();
    for (int64_t i = 0; i < n; ++i) {
        uint32_t t = warp_texel(tex, mapu[i], mapv[i], du, dv);
        // The test covers all four bytes, so a black texel with a non-zero A byte is still
        // written.
        if (t != 0)
            dst[i] = t;
    }
}

void map_warp_256(uint32_t *dst, const uint8_t *mapu, const uint8_t *mapv, const uint32_t *tex, uint8_t du,
                  uint8_t dv)
{
    // The size is fixed here and does not follow render_size.
    warp(dst, 256 * 256, mapu, mapv, tex, du, dv);
}

void frame_invert()
{
    if (work_frame != nullptr)
        invert_pixels(work_frame, frame_pixel_count());
}

void img_invert(picture *pic)
{
    // The picture's type is not tested: pixels must hold width * height four-byte values.
    if (pic->pixels != nullptr)
        invert_pixels(reinterpret_cast<uint32_t *>(pic->pixels), int64_t{pic->width} * pic->height);
}

void planes_from_rgb24_256(uint8_t *src, uint8_t *dst)
{
    // Pixel 2's byte 1, for example, goes from src[7] to dst[65538]. dst needs 196608 bytes
    // outside src.
    for (int k = 0; k < 3; ++k)
        for (int i = 0; i < 65536; ++i)
            dst[k * 65536 + i] = src[3 * i + k];
    // Ownership of src ends here; the caller must not use or free it again.
    std::free(src);
}

void pix_extract_channel(uint8_t *dst, const uint32_t *src, int32_t k)
{
    const int64_t n = frame_pixel_count();
    // Only the low two bits of k count, so the shift stays within 0..24: k = 2 shifts by 16, and k
    // = 5 acts like 1.
    const int shift = (k & 3) * 8;
    for (int64_t i = 0; i < n; ++i)
        dst[i] = static_cast<uint8_t>(src[i] >> shift);
}

void plane_fill_255(uint8_t *buf, uint32_t w, uint32_t h)
{
    if (w == 0)
        return;
    std::memset(buf, 255, size_t{w} * h);
}
