// Storage of the start-up tables and the project's own blend table.
#include "gfx/tables.h"

uint8_t coltab[384][256];
double factorial_table[33];

namespace {
struct coltab_default_init {
    coltab_default_init() { coltab_fill_default(); }
} coltab_at_start;
}

void coltab_fill_default()
{
    for (int r = 0; r < 256; ++r)
        for (int x = 0; x < 256; ++x) {
            int v = r * x / 127;
            coltab[r][x] = static_cast<uint8_t>(v > 255 ? 255 : v);
        }
    for (int r = 256; r < 384; ++r)
        for (int x = 0; x < 256; ++x)
            coltab[r][x] = coltab[383 - r][x];
}
