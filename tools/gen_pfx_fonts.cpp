// gen_pfx_fonts: writes the FONT posteffect's raw 1-bit fonts and their list.
//
//   gen_pfx_fonts OUTPUT KIND
//
// KIND "list" writes the font list (one "file cell-size" line per font); every other kind
// writes one font file: glyph after glyph, (cell width / 8) x cell height bytes each, rows
// top down, bit 7 the leftmost pixel. The effect picks a glyph per cell by brightness, so
// the fonts offer glyphs of many ink densities:
//   vga8x8     the 256 glyphs of the built-in 8 x 8 font (code page 437: letters, shades,
//              blocks)
//   vga8x16    the 256 glyphs of the built-in 8 x 16 font
//   vga16x16   the 96 glyphs of the built-in 16 x 16 font (codes 32..127)
//   dots8x8    65 ordered-dither glyphs: glyph k sets k of the 64 pixels
//   dots16     129 ordered-dither glyphs of 16 x 16: glyph k sets 2k of the 256 pixels
#include "gfx/font.h"
#include "tools/kind_generator.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

struct font_kind {
    const char *name;     // the file is <name>.fnt
    const char *size;     // as the list writes it
    int builtin;          // built-in font number, or -1 for a dither font
    int width, height;    // cell size
    int glyphs;           // dither fonts: glyph count
};

const font_kind kinds[] = {
    {"vga8x8", "8x8", 2, 8, 8, 0},
    {"vga8x16", "8x16", 4, 8, 16, 0},
    {"vga16x16", "16x16", 3, 16, 16, 0},
    {"dots8x8", "8x8", -1, 8, 8, 65},
    {"dots16", "16x16", -1, 16, 16, 129},
};

// Rank of cell (x, y) in an n x n ordered-dither (Bayer) matrix, n a power of two: cells
// of lower rank are inked first, spread evenly over the cell. The matrix of size 2m is
// 4 x (the matrix of size m) + [[0, 2], [3, 1]] by quadrant, so the coarsest coordinate bit
// gives the lowest base-4 digit.
int bayer_rank(int x, int y, int n)
{
    int rank = 0;
    for (int bit = n / 2, weight = 1; bit > 0; bit /= 2, weight *= 4) {
        const int bx = (x & bit) ? 1 : 0, by = (y & bit) ? 1 : 0;
        rank += weight * (((bx ^ by) << 1) | by);
    }
    return rank;
}

std::vector<uint8_t> builtin_font(const font_kind &k)
{
    const bitmap_font &f = *bitmap_font_get(k.builtin);
    const int count = f.last - f.first + 1;
    const int row_bytes = k.width / 8;
    std::vector<uint8_t> out(static_cast<size_t>(count) * row_bytes * k.height, 0);
    for (int g = 0; g < count; ++g)
        for (int row = 0; row < k.height; ++row)
            for (int col = 0; col < k.width; ++col)
                if (bitmap_font_pixel(f, g, col, row))
                    out[(static_cast<size_t>(g) * k.height + row) * row_bytes + col / 8] |=
                        static_cast<uint8_t>(0x80 >> (col % 8));
    return out;
}

std::vector<uint8_t> dither_font(const font_kind &k)
{
    const int cells = k.width * k.height;
    const int per_step = cells / (k.glyphs - 1); // pixels added from one glyph to the next
    const int row_bytes = k.width / 8;
    std::vector<uint8_t> out(static_cast<size_t>(k.glyphs) * row_bytes * k.height, 0);
    for (int g = 0; g < k.glyphs; ++g)
        for (int row = 0; row < k.height; ++row)
            for (int col = 0; col < k.width; ++col)
                if (bayer_rank(col, row, k.width) < g * per_step)
                    out[(static_cast<size_t>(g) * k.height + row) * row_bytes + col / 8] |=
                        static_cast<uint8_t>(0x80 >> (col % 8));
    return out;
}

int write_bytes(const char *out, const std::vector<uint8_t> &bytes)
{
    FILE *f = std::fopen(out, "wb");
    if (!f)
        return -1;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && written ? 0 : -1;
}

// No comment lines: a list ends at its first line that begins with '#' or ';'.
int write_list(const char *out)
{
    FILE *f = std::fopen(out, "wb");
    if (!f)
        return -1;
    for (const font_kind &k : kinds)
        std::fprintf(f, "%s.fnt %s\n", k.name, k.size);
    return std::fclose(f) == 0 ? 0 : -1;
}

int write_kind(const char *out, const char *kind)
{
    if (std::strcmp(kind, "list") == 0)
        return write_list(out);
    for (const font_kind &k : kinds)
        if (std::strcmp(k.name, kind) == 0)
            return write_bytes(out, k.builtin >= 0 ? builtin_font(k) : dither_font(k));
    return kind_unknown;
}

} // namespace

int main(int argc, char **argv)
{
    return run_kind_generator(argc, argv, "gen_pfx_fonts", "list|vga8x8|vga8x16|vga16x16|dots8x8|dots16",
                              write_kind);
}
