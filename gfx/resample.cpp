// Resamplers of the scaling family and the bilinear weight table the kernels use.
#include "gfx/resample.h"

// Scales pixel buffers by walking the destination in order while 16.16 positions step through the
// source, their whole parts picking the samples. The averaging forms split a step into two or four
// sub-steps and shift the sum down; the bilinear form uses the top four fraction bits to index
// this shared weight table. Steps are rounded down from a reduced source size, which keeps samples
// inside the source without clamping. bilinear_weights_init must run before resample_bilinear32:
// until then the weights are zero and the output is opaque black.
uint8_t bilinear_weights[1024];

namespace {

// Positions are 16.16 fixed point; 64-bit so that wide sources cannot overflow the product
// (results are those of 32-bit arithmetic wherever that does not overflow).
using fixed = int64_t;

// k counts bytes from the low end, 0 to 3; a k of 4 would shift by the full 32 bits, which is
// undefined.
inline uint32_t channel(uint32_t p, int k)
{
    return (p >> (8 * k)) & 0xFFu;
}

// The weighted sum >> 8 of bytes 0 and 2 of four pixels, both at once: each 16-bit lane holds
// at most 255 x 255, so neither lane carries into the other. The result has the two bytes
// in bits 0..7 and 16..23 (bits above them in each lane are cleared by the caller's mask).
inline uint32_t mix_bytes02(uint32_t a, uint32_t b, uint32_t c, uint32_t d, const uint8_t *w)
{
    // Dropping bytes 1 and 3 leaves each kept byte eight free bits for its product. Callers reach
    // the dropped bytes by passing the pixels shifted right by 8.
    constexpr uint32_t lanes = 0x00FF00FFu;
    return ((a & lanes) * w[0] + (b & lanes) * w[1] + (c & lanes) * w[2] + (d & lanes) * w[3]) >> 8;
}

inline const uint32_t *row_at(const uint32_t *src, int32_t stride, fixed r)
{
    return src + r * stride;
}

} // namespace

void bilinear_weights_init()
{
    for (int jy = 0; jy < 16; ++jy)
        for (int jx = 0; jx < 16; ++jx) {
            uint8_t *w = bilinear_weights + (jy * 16 + jx) * 4;
            // Rounding down keeps the four weights' sum at 255 or less, the bound mix_bytes02
            // relies on. At jx = jy = 8 each weight is 255 * 64 / 256 = 63, so the sum is 252 and
            // four samples of 255 blend to 251.
            w[0] = static_cast<uint8_t>(255 * (16 - jx) * (16 - jy) / 256);
            w[1] = static_cast<uint8_t>(255 * jx * (16 - jy) / 256);
            w[2] = static_cast<uint8_t>(255 * (16 - jx) * jy / 256);
            w[3] = static_cast<uint8_t>(255 * jx * jy / 256);
        }
}

void resample_avg2x2_rgb32(uint32_t *dst, int32_t dw, int32_t dh, const uint32_t *src, int32_t sw,
                           int32_t sh, int32_t src_stride)
{
    if (sw < 1 || sh < 1 || dw < 1 || dh < 1)
        return;
    const int32_t stride = src_stride ? src_stride : sw;
    // Half a destination step. The last sample lies at (2 * dw - 1) * hx, below sw - 1, so no read
    // passes the row's end. With sw = 9 and dw = 4, hx is exactly 1.0: the pairs are columns 0 and
    // 1 up to 6 and 7, and column 8 is not read.
    const fixed hx = (static_cast<fixed>(sw - 1) * 65536) / (2 * static_cast<fixed>(dw));
    const fixed hy = (static_cast<fixed>(sh - 1) * 65536) / (2 * static_cast<fixed>(dh));
    fixed fy = 0;
    for (int32_t y = 0; y < dh; ++y, fy += 2 * hy) {
        const uint32_t *r0 = row_at(src, stride, fy >> 16);
        const uint32_t *r1 = row_at(src, stride, (fy + hy) >> 16);
        fixed fx = 0;
        for (int32_t x = 0; x < dw; ++x, fx += 2 * hx) {
            const fixed c0 = fx >> 16, c1 = (fx + hx) >> 16;
            // The old A byte is read back from the destination, so dst must hold initialised
            // pixels beforehand.
            uint32_t out = *dst & 0xFF000000u;
            for (int k = 0; k < 3; ++k) {
                uint32_t s = channel(r0[c0], k) + channel(r0[c1], k) + channel(r1[c0], k) + channel(r1[c1], k);
                // Four bytes sum to at most 1020, and 1020 >> 2 is 255, so the mean cannot spill
                // into the next channel.
                out |= (s >> 2) << (8 * k);
            }
            *dst++ = out;
        }
    }
}

// Alpha is averaged like a colour and does not weight the others: a fully transparent sample's B,
// G and R still count in full.
void resample_avg2x2_rgba32(uint32_t *dst, int32_t dw, int32_t dh, const uint32_t *src, int32_t sw,
                            int32_t sh, int32_t src_stride)
{
    if (sw < 1 || sh < 1 || dw < 1 || dh < 1)
        return;
    const int32_t stride = src_stride ? src_stride : sw;
    const fixed hx = (static_cast<fixed>(sw - 1) * 65536) / (2 * static_cast<fixed>(dw));
    const fixed hy = (static_cast<fixed>(sh - 1) * 65536) / (2 * static_cast<fixed>(dh));
    fixed fy = 0;
    for (int32_t y = 0; y < dh; ++y, fy += 2 * hy) {
        const uint32_t *r0 = row_at(src, stride, fy >> 16);
        const uint32_t *r1 = row_at(src, stride, (fy + hy) >> 16);
        fixed fx = 0;
        for (int32_t x = 0; x < dw; ++x, fx += 2 * hx) {
            const fixed c0 = fx >> 16, c1 = (fx + hx) >> 16;
            uint32_t out = 0;
            for (int k = 0; k < 4; ++k) {
                uint32_t s = channel(r0[c0], k) + channel(r0[c1], k) + channel(r1[c0], k) + channel(r1[c1], k);
                out |= (s >> 2) << (8 * k);
            }
            *dst++ = out;
        }
    }
}

void resample_avg2x2_gray8(uint8_t *dst, int32_t dw, int32_t dh, const uint8_t *src, int32_t sw,
                           int32_t sh, int32_t src_stride)
{
    if (sw < 1 || sh < 1 || dw < 1 || dh < 1)
        return;
    const int32_t stride = src_stride ? src_stride : sw;
    const fixed hx = (static_cast<fixed>(sw - 1) * 65536) / (2 * static_cast<fixed>(dw));
    const fixed hy = (static_cast<fixed>(sh - 1) * 65536) / (2 * static_cast<fixed>(dh));
    const fixed hx_whole = hx >> 16;
    fixed fy = 0;
    for (int32_t y = 0; y < dh; ++y, fy += 2 * hy) {
        const uint8_t *r0 = src + (fy >> 16) * stride;
        const uint8_t *r1 = src + ((fy + hy) >> 16) * stride;
        fixed fx = 0;
        for (int32_t x = 0; x < dw; ++x, fx += 2 * hx) {
            // Adding whole parts drops the carry from the fractions, so c1 never exceeds the
            // 32-bit forms' column. With sw = 4 and dw = 2, hx is 0.75: the second pixel starts at
            // 1.5 and reads column 1 twice, where the 32-bit forms read 1 and 2.
            const fixed c0 = fx >> 16, c1 = c0 + hx_whole;
            *dst++ = static_cast<uint8_t>((r0[c0] + r0[c1] + r1[c0] + r1[c1]) >> 2);
        }
    }
}

void resample_bilinear32(uint32_t *dst, int32_t dw, int32_t dh, const uint32_t *src, int32_t sw,
                         int32_t sh, int32_t src_stride)
{
    if (sw < 1 || sh < 1 || dw < 1 || dh < 1)
        return;
    const int32_t stride = src_stride ? src_stride : sw;
    // The last position stays below sw - 1, so the right neighbour exists without a clamp. With sw
    // = dw = 4 the step is 0.75 and the positions are 0, 0.75, 1.5 and 2.25.
    const fixed sx = (static_cast<fixed>(sw - 1) * 65536) / dw;
    const fixed sy = (static_cast<fixed>(sh - 1) * 65536) / dh;
    // A one-pixel-wide (or -high) source steps by 0 and gives its neighbour weight 0: read
    // the pixel itself there instead of the pixel past the row (or past the block).
    const fixed right = sw > 1 ? 1 : 0;
    const fixed down = sh > 1 ? stride : 0;
    fixed fy = 0;
    for (int32_t y = 0; y < dh; ++y, fy += sy) {
        const uint32_t *row = row_at(src, stride, fy >> 16);
        const int jy = static_cast<int>((fy >> 12) & 15);
        fixed fx = 0;
        for (int32_t x = 0; x < dw; ++x, fx += sx) {
            const uint32_t *p = row + (fx >> 16);
            // Position 2.25 gives column 2 and jx = 4. Of the two blends below, the first yields B
            // and R, the second G and A, whose A is masked off.
            const uint8_t *w = bilinear_weights + (jy * 16 + ((fx >> 12) & 15)) * 4;
            *dst++ = 0xFF000000u | (mix_bytes02(p[0], p[right], p[down], p[down + right], w) & 0x00FF00FFu) |
                     ((mix_bytes02(p[0] >> 8, p[right] >> 8, p[down] >> 8, p[down + right] >> 8, w) & 0xFFu) << 8);
        }
    }
}

void resample_box4x4_rgb32(uint32_t *dst, int32_t dw, int32_t dh, const uint32_t *src, int32_t sw,
                           int32_t sh, int32_t src_stride)
{
    if (sw < 3 || sh < 3 || dw < 1 || dh < 1)
        return;
    const int32_t stride = src_stride ? src_stride : sw;
    // Taking 3 off the width keeps all four sub-steps inside the row, and the size check above
    // keeps the step from going negative. At sw = 3 the step is 0 and column 0 supplies every
    // sample.
    const fixed qx = (static_cast<fixed>(sw - 3) * 65536) / (4 * static_cast<fixed>(dw));
    const fixed qy = (static_cast<fixed>(sh - 3) * 65536) / (4 * static_cast<fixed>(dh));
    fixed fy = 0;
    for (int32_t y = 0; y < dh; ++y, fy += 4 * qy) {
        const uint32_t *rows[4];
        for (int k = 0; k < 4; ++k)
            rows[k] = row_at(src, stride, (fy + k * qy) >> 16);
        fixed fx = 0;
        for (int32_t x = 0; x < dw; ++x, fx += 4 * qx) {
            fixed cols[4];
            for (int k = 0; k < 4; ++k)
                cols[k] = (fx + k * qx) >> 16;
            uint32_t out = 0xFF000000u;
            for (int ch = 0; ch < 3; ++ch) {
                uint32_t s = 0;
                for (int r = 0; r < 4; ++r)
                    for (int c = 0; c < 4; ++c)
                        s += channel(rows[r][cols[c]], ch);
                // Sixteen bytes sum to at most 4080, and 4080 >> 4 is 255, so each mean fits its
                // byte.
                out |= (s >> 4) << (8 * ch);
            }
            *dst++ = out;
        }
    }
}

void resample_box4x4_gray8(uint8_t *dst, int32_t dw, int32_t dh, const uint8_t *src, int32_t sw,
                           int32_t sh, int32_t src_stride)
{
    if (sw < 3 || sh < 3 || dw < 1 || dh < 1)
        return;
    const int32_t stride = src_stride ? src_stride : sw;
    const fixed qx = (static_cast<fixed>(sw - 3) * 65536) / (4 * static_cast<fixed>(dw));
    const fixed qy = (static_cast<fixed>(sh - 3) * 65536) / (4 * static_cast<fixed>(dh));
    // When the quarter step is below one pixel this is 0, and the four columns coincide, leaving
    // only the rows to average. With sw = 11 and dw = 4 the step is 0.5: the second pixel reads
    // column 2 four times, where the 32-bit form reads 2, 2, 3, 3.
    const fixed qx_whole = qx >> 16;
    fixed fy = 0;
    for (int32_t y = 0; y < dh; ++y, fy += 4 * qy) {
        const uint8_t *rows[4];
        for (int k = 0; k < 4; ++k)
            rows[k] = src + ((fy + k * qy) >> 16) * stride;
        fixed fx = 0;
        for (int32_t x = 0; x < dw; ++x, fx += 4 * qx) {
            const fixed c0 = fx >> 16;
            uint32_t s = 0;
            for (int r = 0; r < 4; ++r)
                for (int c = 0; c < 4; ++c)
                    s += rows[r][c0 + c * qx_whole];
            *dst++ = static_cast<uint8_t>(s >> 4);
        }
    }
}

void do_nothing() {}
