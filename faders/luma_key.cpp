/*
 * Turns a key level into whole-frame cuts, outlines and darkening. The cuts and the outline
 * convert the level to a brightness threshold and leave the pixel work to the luma_cut routines.
 * The shade loops over the frame itself and depends on a table set filled beforehand by
 * luma_key_tables_build.
 */
#include "faders/luma_key.h"

#include "faders/luma_cut.h"
#include "faders/pixels.h"
#include "gfx/tables.h"

#include <algorithm>

using namespace fader_pixels;

void luma_key_copy_above(uint32_t *dst, const uint32_t *src, int32_t level)
{
    // Level 0 gives 765, the largest possible sum, so no pixel passes; level 100 gives 465.
    luma_cut_copy(dst, src, 765 - 3 * level, true);
}

void luma_key_copy_below(uint32_t *dst, const uint32_t *src, int32_t level)
{
    luma_cut_copy(dst, src, 765 - 3 * level, false);
}

void luma_key_outline(uint32_t *dst, const uint32_t *src, int32_t level, uint32_t colour)
{
    luma_cut_outline(dst, src, 765 - 3 * level, true, colour);
}

void luma_key_shade(int32_t s, uint32_t *dst, const uint32_t *key, int32_t level)
{
    if (s < 0 || s >= luma_key_set_count)
        return;
    // The highest index read is 6 * 255 + 765 = 2295, inside the 2304 entries; without the clamp a
    // larger level would run past them.
    const int32_t *offsets = luma_key_tables[s].offsets3 + 6 * std::clamp(level, 0, 255);
    const int64_t n = frame_pixels();
    for (int64_t i = 0; i < n; ++i) {
        const uint8_t *row = coltab[127 - (offsets[key_sum(key[i])] >> 8)];
        const uint32_t x = dst[i];
        dst[i] = (x & 0xFF000000u) | uint32_t{row[(x >> 16) & 0xFF]} << 16 | uint32_t{row[(x >> 8) & 0xFF]} << 8 |
                 row[x & 0xFF];
    }
}
