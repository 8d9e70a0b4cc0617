// The banded drawing's pixel pass by columns (picslicer_compose_bands_columns.h).
#include "sources/picslicer/picslicer_compose_bands_columns.h"

#include "gfx/picture.h"

#include <algorithm>
#include <vector>

void picslicer_draw_banded_columns(uint32_t *frame, int32_t width, int32_t height, const picture &photo, int32_t sx,
                                   int32_t sy, std::span<const uint8_t> tables, const picslicer_band_fixes *fixes)
{
    constexpr size_t tables_bytes = 512; // a column's band ends: lo[256], hi[256]
    // Each column's fix table (256 bytes: 0, or 1 + the fix of s within the column) and first
    // fix, null where the column has none.
    thread_local std::vector<const uint8_t *> which_of;
    thread_local std::vector<const picslicer_band_fix *> first_of;
    which_of.assign(static_cast<size_t>(width), nullptr);
    first_of.assign(static_cast<size_t>(width), nullptr);
    if (fixes != nullptr && fixes->any())
        for (int32_t x = 0; x < width; ++x)
            if (const int32_t slot = fixes->row_slot[static_cast<size_t>(x)]; slot >= 0) {
                which_of[static_cast<size_t>(x)] = fixes->which.data() + static_cast<size_t>(slot) * 256;
                first_of[static_cast<size_t>(x)] = fixes->fixes.data() + fixes->slot_first[static_cast<size_t>(slot)];
            }
    const auto *pixels = reinterpret_cast<const uint32_t *>(photo.pixels);
    for (int32_t y = 0; y < height; ++y) {
        const uint32_t *src = pixels + static_cast<int64_t>(sy + y) * photo.width;
        uint32_t *dst = frame + static_cast<int64_t>(y) * width;
        for (int32_t x = 0, col = sx; x < width; ++x, col = col + 1 == photo.width ? 0 : col + 1) {
            const uint8_t *lo = tables.data() + static_cast<size_t>(x) * tables_bytes, *hi = lo + 256;
            const uint8_t *which = which_of[static_cast<size_t>(x)];
            const uint32_t s = src[col], d = dst[x];
            uint32_t out = d & 0xFF000000u;
            for (int32_t shift = 0; shift < 24; shift += 8) {
                const uint32_t c = s >> shift & 255;
                if (which != nullptr && which[c] != 0)
                    out |= picslicer_fixed_byte(*fixes, first_of[static_cast<size_t>(x)][which[c] - 1], 0,
                                                d >> shift & 255)
                           << shift;
                else
                    out |= std::clamp<uint32_t>(d >> shift & 255, lo[c], hi[c]) << shift;
            }
            dst[x] = out;
        }
    }
}
