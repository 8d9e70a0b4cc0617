// BT.601 studio-range YUV to B, G, R through lookup tables, with no multiplication per pixel.
#include "sources/capture/capture.h"

// Written by yuv_tables_build without capture_lock and read on the driver's thread, so the build
// must come before streaming starts, the order capture_window_open keeps.
capture_yuv_tables_block yuv_tables;

namespace {

inline void put_pixel(uint8_t *out, int32_t y, int32_t b_chroma, int32_t g_chroma, int32_t r_chroma)
{
    // Moved to the entry for 0 so that negative indexes are valid: clamp[-277] reads table entry
    // 107, which holds 0.
    const uint8_t *clamp = yuv_tables.clamp + 384;
    // Arithmetic shifts of signed sums that stay within -277..534.
    out[0] = clamp[(y + b_chroma) >> 16];
    out[1] = clamp[(y - g_chroma) >> 16];
    out[2] = clamp[(y + r_chroma) >> 16];
}

} // namespace

void yuv_tables_build()
{
    for (int32_t i = 0; i < 256; ++i) {
        // Luma 16 becomes 0, and 235 becomes 219 * 76309, which is 254 after the shift by 16. Luma
        // below 16 goes negative and is left to the clamp.
        yuv_tables.y_table[i] = 76309 * (i - 16);
        yuv_tables.v_to_r[i] = 104597 * (i - 128);
        yuv_tables.u_to_b[i] = 132201 * (i - 128);
        // Both green tables keep positive factors, and put_pixel subtracts their sum. Chroma 128
        // gives 0 in all four chroma tables, hence grey.
        yuv_tables.u_to_g[i] = 25675 * (i - 128);
        yuv_tables.v_to_g[i] = 53279 * (i - 128);
    }
    for (int32_t i = -384; i < 640; ++i)
        yuv_tables.clamp[i + 384] = static_cast<uint8_t>(i < 0 ? 0 : i > 255 ? 255 : i);
}

// Width has to be even: src and out run on from row to row with no stride, so a row must fill
// whole groups.
void yuv_packed_to_rgb(const uint8_t *src, uint32_t *dst, int32_t width, int32_t height, int32_t order)
{
    auto *out = reinterpret_cast<uint8_t *>(dst);
    const int32_t groups = width / 2;
    // Offsets of Y0, U, Y1, V in a group of four bytes.
    const int y0 = order == 0 ? 0 : 1, u = order == 0 ? 1 : 0, y1 = order == 0 ? 2 : 3, v = order == 0 ? 3 : 2;
    for (int32_t r = 0; r < height; ++r)
        for (int32_t g = 0; g < groups; ++g, src += 4, out += 8) {
            const int32_t b = yuv_tables.u_to_b[src[u]];
            const int32_t gc = yuv_tables.u_to_g[src[u]] + yuv_tables.v_to_g[src[v]];
            const int32_t rc = yuv_tables.v_to_r[src[v]];
            put_pixel(out, yuv_tables.y_table[src[y0]], b, gc, rc);
            put_pixel(out + 4, yuv_tables.y_table[src[y1]], b, gc, rc);
        }
}

void yuv_planar_to_rgb(const uint8_t *src, uint32_t *dst, int32_t width, int32_t height)
{
    const auto w = static_cast<size_t>(width);
    const uint8_t *u = src + w * static_cast<size_t>(height);
    // At 320x240, U starts at byte 76800 and V at 76800 + 80 * 240 = 96000, just past the 160 x
    // 120 samples of U.
    const uint8_t *v = u + static_cast<size_t>(width / 4) * static_cast<size_t>(height);
    auto *out = reinterpret_cast<uint8_t *>(dst);
    for (int32_t k = 0; k < height / 2; ++k) {
        const uint8_t *luma0 = src + static_cast<size_t>(2 * k) * w, *luma1 = luma0 + w;
        // With height 240, k = 0 sends luma rows 0 and 1 to destination rows 239 and 238.
        uint8_t *out0 = out + static_cast<size_t>(height - 1 - 2 * k) * w * 4;
        uint8_t *out1 = out + static_cast<size_t>(height - 2 - 2 * k) * w * 4;
        // u and v are never reset per row, since the chroma rows follow each other without
        // padding.
        for (int32_t j = 0; j < width / 2; ++j, ++u, ++v) {
            const int32_t b = yuv_tables.u_to_b[*u];
            const int32_t gc = yuv_tables.u_to_g[*u] + yuv_tables.v_to_g[*v];
            const int32_t rc = yuv_tables.v_to_r[*v];
            for (int c = 0; c < 2; ++c) {
                const size_t x = static_cast<size_t>(2 * j + c);
                put_pixel(out0 + x * 4, yuv_tables.y_table[luma0[x]], b, gc, rc);
                put_pixel(out1 + x * 4, yuv_tables.y_table[luma1[x]], b, gc, rc);
            }
        }
    }
}
