// gen_coltab: writes the project's blend table "wendarolith\coltab.dat".
//
// Usage: gen_coltab <output-file>
//
// The file is 256 rows of 256 bytes, row r at bytes 256r .. 256r + 255; the engine adds
// rows 256..383 itself as the mirror of rows 127..0. Every value is T[r][x] = floor(r x / 127),
// capped at 255:
//   - rows 0..127 are the mixing weights: row 0 maps every value to 0, row 127 is the
//     identity, row w scales by w/127, and since both terms round down
//     T[w][x] + T[127 - w][y] <= (w x + (127 - w) y) / 127 <= 255, so a mix never overflows;
//   - rows 128..255, read as T[a][b] by the blend-table blit, the tints and the shade
//     look-ups, carry the same scaling on past 1: row a brightens by a/127 up to about
//     twice, saturating at white. The blend-table blit thus modulates the frame by twice the
//     picture (a mid-grey picture, 127, leaves the frame unchanged; darker pictures darken,
//     brighter ones brighten), and a shade index above 127 lights a colour up.
// The same table is the engine's built-in default (coltab_fill_default), so a missing
// file and this file give identical drawing.
#include "gfx/tables.h"

#include <cstdio>
#include <fstream>

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: gen_coltab <output-file>\n");
        return 2;
    }
    coltab_fill_default();
    std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(coltab), 256 * 256);
    out.close();
    if (!out) {
        std::fprintf(stderr, "gen_coltab: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
