// The banded drawing's pixel pass by columns (picslicer_compose_bands_columns.h).
//
// GCC 12 warns of the deliberately undefined vectors inside its own AVX-512 intrinsics; the
// header is taken here first, so that the warnings stay off wherever its functions are inlined.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"
#include <immintrin.h>
#pragma GCC diagnostic pop

#include "sources/picslicer/picslicer_compose_bands_columns.h"
#include "sources/picslicer/picslicer_work.h"

#include "gfx/picture.h"
#include "sources/picslicer/picslicer_lanes.h"

#include <algorithm>
#include <vector>

namespace {

constexpr size_t tables_bytes = 512; // a column's band ends: lo[256], hi[256]

// Each column's fix table (256 bytes: 0, or 1 + the fix of s within the column) and first fix,
// null where the column has none.
struct column_fixes {
    std::vector<const uint8_t *> which;
    std::vector<const picslicer_band_fix *> first;
};

void fixes_by_column(const picslicer_band_fixes *fixes, int32_t width, column_fixes &out)
{
    out.which.assign(static_cast<size_t>(width), nullptr);
    out.first.assign(static_cast<size_t>(width), nullptr);
    if (fixes == nullptr || !fixes->any())
        return;
    for (int32_t x = 0; x < width; ++x)
        if (const int32_t slot = fixes->row_slot[static_cast<size_t>(x)]; slot >= 0) {
            out.which[static_cast<size_t>(x)] = fixes->which.data() + static_cast<size_t>(slot) * 256;
            out.first[static_cast<size_t>(x)] = fixes->fixes.data() + fixes->slot_first[static_cast<size_t>(slot)];
        }
}

// Each column's entries for every s, 256 a column: lo | hi << 8 | (1 + s's fix in the column,
// or 0) << 16, so that one gather of 16 entries gives 16 pixels' band and fix of a colour byte.
void entries_of(std::span<const uint8_t> tables, int32_t width, const column_fixes &by_column,
                std::vector<uint32_t> &entries)
{
    entries.resize(static_cast<size_t>(width) * 256);
    for (int32_t x = 0; x < width; ++x) {
        const uint8_t *lo = tables.data() + static_cast<size_t>(x) * tables_bytes, *hi = lo + 256;
        const uint8_t *which = by_column.which[static_cast<size_t>(x)];
        uint32_t *out = entries.data() + static_cast<size_t>(x) * 256;
        for (uint32_t c = 0; c < 256; ++c)
            out[c] = lo[c] | uint32_t{hi[c]} << 8 | (which != nullptr ? uint32_t{which[c]} << 16 : 0u);
    }
}

// 16 pixels at a time, each colour byte's entry gathered from its column's; the photo's
// columns sx .. sx + width - 1 without wrapping.
PICSLICER_AVX512 void draw_avx512(uint32_t *frame, int32_t width, int32_t height, const picture &photo, int32_t sx,
                                  int32_t sy, const uint32_t *entries, const picslicer_band_fixes *fixes,
                                  const column_fixes &by_column)
{
    const auto *pixels = reinterpret_cast<const uint32_t *>(photo.pixels);
    const __m512i lane_column = _mm512_mullo_epi32(
        _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15), _mm512_set1_epi32(256));
    const __m512i byte = _mm512_set1_epi32(255), fix_byte = _mm512_set1_epi32(0xFF0000);
    for (int32_t y = 0; y < height; ++y) {
        const uint32_t *src = pixels + static_cast<int64_t>(sy + y) * photo.width + sx;
        uint32_t *dst = frame + static_cast<int64_t>(y) * width;
        for (int32_t x = 0; x < width; x += 16) {
            const auto live = static_cast<__mmask16>(width - x >= 16 ? 0xFFFFu : (1u << (width - x)) - 1);
            const __m512i s = _mm512_maskz_loadu_epi32(live, src + x), d = _mm512_maskz_loadu_epi32(live, dst + x);
            const __m512i columns = _mm512_add_epi32(lane_column, _mm512_set1_epi32(x * 256));
            __m512i out = _mm512_and_si512(d, _mm512_set1_epi32(static_cast<int32_t>(0xFF000000u)));
            __m512i entry[3];
            __mmask16 to_fix[3];
            bool any_fix = false;
            for (int32_t k = 0; k < 3; ++k) {
                const __m512i c = _mm512_and_si512(_mm512_srli_epi32(s, 8 * k), byte);
                entry[k] = _mm512_mask_i32gather_epi32(_mm512_setzero_si512(), live, _mm512_add_epi32(columns, c),
                                                       entries, 4);
                const __m512i v = _mm512_and_si512(_mm512_srli_epi32(d, 8 * k), byte);
                const __m512i clamped =
                    _mm512_min_epu32(_mm512_max_epu32(v, _mm512_and_si512(entry[k], byte)),
                                     _mm512_and_si512(_mm512_srli_epi32(entry[k], 8), byte));
                out = _mm512_or_si512(out, _mm512_slli_epi32(clamped, 8 * k));
                to_fix[k] = _mm512_mask_test_epi32_mask(live, entry[k], fix_byte);
                any_fix |= to_fix[k] != 0;
            }
            if (any_fix) {
                // The colour bytes whose s has a fix in their column take it instead of the clamp.
                alignas(64) uint32_t px[16], frame_px[16], fix[3][16];
                _mm512_store_si512(px, out);
                _mm512_store_si512(frame_px, d);
                for (int32_t k = 0; k < 3; ++k) {
                    _mm512_store_si512(fix[k], entry[k]);
                    for (uint32_t m = to_fix[k]; m != 0; m &= m - 1) {
                        const int lane = __builtin_ctz(m);
                        const auto column = static_cast<size_t>(x + lane);
                        const picslicer_band_fix &f = by_column.first[column][(fix[k][lane] >> 16) - 1];
                        const uint32_t fixed = picslicer_fixed_byte(*fixes, f, 0, frame_px[lane] >> (8 * k) & 255);
                        px[lane] = (px[lane] & ~(255u << (8 * k))) | fixed << (8 * k);
                    }
                }
                out = _mm512_load_si512(px);
            }
            _mm512_mask_storeu_epi32(dst + x, live, out);
        }
    }
}

} // namespace

void picslicer_draw_banded_columns_avx512(uint32_t *frame, int32_t width, int32_t height, const picture &photo,
                                          int32_t sx, int32_t sy, std::span<const uint8_t> tables,
                                          const picslicer_band_fixes *fixes)
{
    struct columns_work {
        column_fixes by_column;
        std::vector<uint32_t> entries;
    };
    columns_work &work = picslicer_thread_work<columns_work>();
    column_fixes &by_column = work.by_column;
    fixes_by_column(fixes, width, by_column);
    entries_of(tables, width, by_column, work.entries);
    draw_avx512(frame, width, height, photo, sx, sy, work.entries.data(), fixes, by_column);
}
