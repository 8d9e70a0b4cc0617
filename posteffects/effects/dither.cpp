// DITHER: the matrices, the level's pull toward 128 and the tiled threshold.
#include "posteffects/effects/dither.h"

#include "platform/platform.h"
#include "posteffects/effect_support.h"

#include <algorithm>
#include <cstring>

namespace {

// The matrices as stored: types 0 and 1 are read column by column, 2 and 3 row by row.
constexpr uint8_t dither_matrix_4x4[2][16] = {
    {0, 192, 48, 240, 128, 64, 176, 112, 32, 224, 16, 208, 160, 96, 144, 80},
    {16, 80, 144, 32, 128, 192, 208, 96, 64, 240, 224, 160, 0, 176, 112, 48},
};

// Types 2 and 3 are clusters: thresholds fall from 255 in the corner cell to 0 at row 4, column 4
// here, so high pixels grow outward from that cell as the picture brightens.
constexpr uint8_t dither_matrix_8x8[64] = {
    255, 235, 214, 197, 191, 197, 214, 235, //
    235, 203, 171, 146, 137, 146, 171, 203, //
    214, 171, 128, 94,  82,  94,  128, 171, //
    197, 146, 94,  52,  33,  52,  94,  146, //
    191, 137, 82,  33,  0,   33,  82,  137, //
    197, 146, 94,  52,  33,  52,  94,  146, //
    214, 171, 128, 94,  82,  94,  128, 171, //
    235, 203, 171, 146, 137, 146, 171, 203, //
};

// Mirrored cells may differ by 1 (227 and 228 in the second row), so folding the table into one
// quarter would change the output.
constexpr uint8_t dither_matrix_16x16[256] = {
    255, 244, 228, 219, 210, 202, 195, 191, 189, 191, 195, 202, 210, 219, 228, 244, //
    244, 227, 215, 203, 191, 180, 172, 167, 165, 166, 172, 180, 190, 203, 215, 228, //
    229, 215, 200, 185, 170, 157, 146, 139, 137, 140, 147, 157, 170, 184, 200, 216, //
    219, 203, 185, 166, 148, 133, 121, 114, 110, 113, 121, 133, 149, 167, 184, 203, //
    210, 191, 171, 149, 128, 111, 96,  87,  83,  86,  95,  110, 128, 149, 170, 191, //
    201, 179, 157, 133, 110, 89,  73,  61,  57,  61,  72,  90,  111, 132, 157, 180, //
    195, 171, 146, 121, 95,  73,  53,  39,  34,  39,  53,  73,  95,  121, 146, 172, //
    191, 167, 140, 113, 86,  61,  39,  21,  15,  22,  39,  62,  87,  113, 140, 166, //
    189, 165, 137, 111, 84,  57,  34,  14,  0,   14,  34,  57,  84,  110, 138, 165, //
    190, 166, 140, 114, 87,  62,  39,  22,  14,  22,  39,  61,  87,  113, 140, 167, //
    194, 171, 147, 121, 95,  73,  53,  39,  34,  39,  53,  72,  95,  121, 147, 171, //
    202, 180, 157, 133, 110, 89,  72,  62,  58,  61,  72,  90,  111, 133, 157, 180, //
    210, 191, 170, 148, 128, 111, 95,  87,  84,  86,  95,  110, 128, 148, 170, 190, //
    219, 202, 184, 166, 148, 133, 122, 113, 111, 113, 122, 133, 148, 166, 184, 203, //
    228, 215, 200, 184, 171, 157, 146, 140, 138, 140, 146, 157, 171, 184, 200, 215, //
    244, 227, 216, 203, 190, 180, 172, 166, 164, 167, 171, 180, 191, 203, 215, 227, //
};

constexpr int random_type = 4;

// The values 1..255 each in a random cell (redrawn while the cell is taken); one cell
// keeps 0.
void random_matrix(uint8_t *m)
{
    // Zero marks a free cell, and the caller's array arrives uninitialised, so the clearing has to
    // come first.
    std::memset(m, 0, 256);
    // Only 255 values go into 256 cells, so a free cell is left for every draw and the redraw loop
    // can end. The last value has just two cells to hit.
    for (int v = 1; v < 256; ++v) {
        int cell = sys_rand() % 256;
        while (m[cell] != 0)
            cell = sys_rand() % 256;
        m[cell] = static_cast<uint8_t>(v);
    }
}

// The working matrix of a type, row by row, and its edge; 0 for a type without one. Types 0
// and 1 are stored column by column: they are turned here.
int working_matrix(int type, uint8_t *m)
{
    // Only the first edge x edge bytes of m are written, so a caller must not read past them.
    switch (type) {
    case 0:
    case 1:
        // The index swaps x and y: the first row of type 0 comes out as 0, 128, 32, 160, which are
        // the stored elements 0, 4, 8 and 12.
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                m[4 * y + x] = dither_matrix_4x4[type][y + 4 * x];
        return 4;
    case 2: std::memcpy(m, dither_matrix_8x8, 64); return 8;
    case 3: std::memcpy(m, dither_matrix_16x16, 256); return 16;
    case random_type: random_matrix(m); return 16;
    default: return 0;
    }
}

} // namespace

// Works in place and in two stages: the matrix becomes a table of limits once per frame, then each
// pixel costs one sum and one comparison.
void pfx_apply_dither(module_msg *msg)
{
    uint32_t *frame = pfx_msg_frame(msg);
    const int c = pfx_msg_channel(msg);
    pfx_state *s = pfx_msg_state(msg);
    if (!frame)
        return;
    const uint32_t high = pfx_pack_rgb(s->high_color_r, s->high_color_g, s->high_color_b);
    const uint32_t low = pfx_pack_rgb(s->low_color_r, s->low_color_g, s->low_color_b);
    const int32_t h = pfx_resolve_level(c, &s->dither_level, s->dither_level_gen, *s, 0, 128);
    uint8_t m[256];
    const int edge = working_matrix(s->dither_type, m);
    if (edge == 0)
        return;
    // At level 0 the matrix is unchanged; at 64 a threshold of 0 becomes 64 and 255 becomes 191,
    // as the division truncates toward 128. With the level in 0..128 the result fits a byte.
    for (int i = 0; i < edge * edge; ++i)
        m[i] = static_cast<uint8_t>(128 + (m[i] - 128) * (128 - h) / 128);
    // luma = (B + G + R) / 3 is above a threshold t exactly when B + G + R >= 3 t + 3.
    int32_t limits[256];
    // Limits reach 768, too large for a byte. The largest sum is 765, so a threshold of 255 always
    // gives the low colour.
    for (int i = 0; i < edge * edge; ++i)
        limits[i] = 3 * m[i] + 3;
    // Has to run before the loop, which overwrites the frame that the fade at the end mixes back
    // in.
    const uint32_t *before = pfx_fade_keep(frame, s->dither_fade_mode, *pfx_work_frame_ref(c));
    const int32_t w = render_size.width, rows = render_size.height;
    for (int32_t y = 0; y < rows; ++y) {
        const int32_t *row_limits = limits + edge * (y % edge);
        uint32_t *row = frame + static_cast<size_t>(y) * w;
        for (int32_t x0 = 0; x0 < w; x0 += edge) {
            uint32_t *tile = row + x0;
            // The last tile is cut at the right border: a width of 642 with an edge of 16 leaves 2
            // pixels. A full tile there would run into the next row.
            const int32_t n = std::min(edge, w - x0);
            for (int32_t i = 0; i < n; ++i) {
                const uint32_t p = tile[i];
                const int32_t sum = static_cast<int32_t>((p & 255) + ((p >> 8) & 255) + ((p >> 16) & 255));
                tile[i] = sum >= row_limits[i] ? high : low;
            }
        }
    }
    pfx_fade_blend(frame, before, s->dither_fade_mode, s->combo_fade_level);
}
