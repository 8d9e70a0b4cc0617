/*
 * Replaces the frame in place, one cell at a time: a first pass over the cell sums its three
 * colour bytes, and a second overwrites the same pixels with glyph bits in the resulting means.
 * Cells do not overlap, so no cell reads what another has written. The exported functions only
 * bind a cell shape and a colour mode to the one template, which takes the frame's size and row
 * stride from render_size.
 */
#include "kernels/font_cells.h"

#include "gfx/picture.h"

#include <cstddef>

namespace {

struct cell_shape {
    // shift must match cw * ch, since it replaces the division in the mean: 8 x 16 is 128 pixels,
    // so 7.
    int cw, ch, shift; // cell size and log2 of its pixel count
};

bool glyph_bit(const uint8_t *glyph, int bytes_per_row, int x, int y)
{
    // For x = 10 in a 16-wide glyph this reads the row's second byte and shifts it by 5.
    return (glyph[y * bytes_per_row + x / 8] >> (7 - x % 8)) & 1;
}

template <bool per_channel>
void font_cells(uint32_t *frame, const uint8_t *glyphs, int glyph_count, const uint8_t *levels, cell_shape s)
{
    const int w = render_size.width, h = render_size.height;
    // Division drops partial cells, so a frame smaller than one cell gives no columns or rows and
    // stays unchanged. row_bytes needs cw to be a multiple of 8.
    const int cols = w / s.cw, rows = h / s.ch, row_bytes = s.cw / 8, glyph_bytes = row_bytes * s.ch;
    auto glyph_of = [&](int level) -> const uint8_t * {
        const int g = levels[level];
        // Null stands for a blank glyph, so both drawing branches test it before reading bits.
        return g < glyph_count ? glyphs + static_cast<size_t>(g) * glyph_bytes : nullptr;
    };
    for (int j = 0; j < rows; ++j)
        for (int i = 0; i < cols; ++i) {
            uint32_t *cell = frame + static_cast<size_t>(j) * s.ch * w + static_cast<size_t>(i) * s.cw;
            uint32_t sum[3] = {0, 0, 0};
            for (int y = 0; y < s.ch; ++y)
                for (int x = 0; x < s.cw; ++x) {
                    const uint32_t p = cell[static_cast<size_t>(y) * w + x];
                    sum[0] += p & 0xFF;
                    sum[1] += (p >> 8) & 0xFF;
                    sum[2] += (p >> 16) & 0xFF;
                }
            // A sum is at most 255 * 256 = 65280, and each mean stays within 0..255, a valid index
            // into levels.
            const uint32_t mean[3] = {sum[0] >> s.shift, sum[1] >> s.shift, sum[2] >> s.shift};
            if constexpr (per_channel) {
                const uint8_t *g[3] = {glyph_of(mean[0]), glyph_of(mean[1]), glyph_of(mean[2])};
                for (int y = 0; y < s.ch; ++y)
                    for (int x = 0; x < s.cw; ++x) {
                        uint32_t &p = cell[static_cast<size_t>(y) * w + x];
                        // Starts from alpha alone, so a channel whose bit is clear or whose glyph
                        // is null ends at 0.
                        uint32_t out = p & 0xFF000000u;
                        for (int c = 0; c < 3; ++c)
                            if (g[c] && glyph_bit(g[c], row_bytes, x, y))
                                out |= mean[c] << (8 * c);
                        p = out;
                    }
            } else {
                const uint8_t *g = glyph_of((mean[0] + mean[1] + mean[2]) / 3);
                const uint32_t colour = mean[2] << 16 | mean[1] << 8 | mean[0];
                for (int y = 0; y < s.ch; ++y)
                    for (int x = 0; x < s.cw; ++x)
                        cell[static_cast<size_t>(y) * w + x] = g && glyph_bit(g, row_bytes, x, y) ? colour : 0u;
            }
        }
}

constexpr cell_shape cells_8x8{8, 8, 6}, cells_16x16{16, 16, 8}, cells_8x16{8, 16, 7};

} // namespace

void font_cells_8x8(uint32_t *f, const uint8_t *g, int n, const uint8_t *l) { font_cells<false>(f, g, n, l, cells_8x8); }
void font_cells_8x8_rgb(uint32_t *f, const uint8_t *g, int n, const uint8_t *l) { font_cells<true>(f, g, n, l, cells_8x8); }
void font_cells_16x16(uint32_t *f, const uint8_t *g, int n, const uint8_t *l) { font_cells<false>(f, g, n, l, cells_16x16); }
void font_cells_16x16_rgb(uint32_t *f, const uint8_t *g, int n, const uint8_t *l) { font_cells<true>(f, g, n, l, cells_16x16); }
void font_cells_8x16(uint32_t *f, const uint8_t *g, int n, const uint8_t *l) { font_cells<false>(f, g, n, l, cells_8x16); }
void font_cells_8x16_rgb(uint32_t *f, const uint8_t *g, int n, const uint8_t *l) { font_cells<true>(f, g, n, l, cells_8x16); }
