// The pixel pass of the composed tables (picslicer_compose_draw.h): 16 pixels at a time with
// AVX-512 gathers where the photo's columns need no wrapping, else pixel by pixel.
//
// GCC 12 warns of the deliberately undefined vectors inside its own AVX-512 intrinsics; the
// header is taken here first, so that the warnings stay off wherever its functions are inlined.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"
#include <immintrin.h>
#pragma GCC diagnostic pop

#include "sources/picslicer/picslicer_compose_draw.h"

#include "gfx/picture.h"
#include "sources/picslicer/picslicer_lanes.h"

namespace {

// Pixel by pixel, the photo's columns wrapped.
template <bool Vertical, bool Horizontal>
void draw_pixels(uint32_t *frame, int32_t width, int32_t height, const picture &photo, int32_t sx, int32_t sy,
                 const picslicer_table_pass &pass)
{
    const auto *pixels = reinterpret_cast<const uint32_t *>(photo.pixels);
    for (int32_t y = 0; y < height; ++y) {
        // The product is taken in 64 bits so that a large picture cannot overflow it, and the
        // photo's rows are taken to lie photo.width pixels apart with no padding between them.
        const uint32_t *src = pixels + static_cast<int64_t>(sy + y) * photo.width;
        uint32_t *dst = frame + static_cast<int64_t>(y) * width;
        const uint8_t *across = Horizontal ? pass.tables + pass.row_tables[y] : nullptr;
        // The column wraps only on reaching photo.width exactly, so sx has to start below it: with
        // a photo 100 wide and sx 98, the columns read are 98, 99, 0, 1.
        for (int32_t x = 0, col = sx; x < width; ++x, col = col + 1 == photo.width ? 0 : col + 1) {
            const uint32_t s = src[col], d = dst[x];
            uint32_t out = d & 0xFF000000u;
            const uint8_t *down = Vertical ? pass.tables + pass.column_tables[x] : nullptr;
            for (int32_t shift = 0; shift < 24; shift += 8) {
                // The source byte picks a run of 256 entries and the frame byte one entry in it:
                // source 3 over frame 10 reads entry 3 x 256 + 10 = 778.
                const uint32_t row = (s >> shift & 255) << 8;
                uint32_t b = d >> shift & 255;
                if constexpr (Vertical)
                    b = down[row | b];
                // The index here is the byte the column's table gave, not the frame's own, so the
                // two lookups cannot change places: the row's blends start from where the column's
                // ended.
                if constexpr (Horizontal)
                    b = across[row | b];
                out |= b << shift;
            }
            dst[x] = out;
        }
    }
}

// 16 pixels at a time: each colour byte's entry s x 256 + d gathered from its column's table,
// then from its row's; photo columns sx .. sx + width - 1 without wrapping.
template <bool Vertical, bool Horizontal>
PICSLICER_AVX512 void draw_pixels_avx512(uint32_t *frame, int32_t width, int32_t height, const picture &photo,
                                         int32_t sx, int32_t sy, const picslicer_table_pass &pass)
{
    const auto *pixels = reinterpret_cast<const uint32_t *>(photo.pixels);
    const __m512i byte = _mm512_set1_epi32(255), high_byte = _mm512_set1_epi32(0xFF00);
    const __m512i alpha = _mm512_set1_epi32(static_cast<int32_t>(0xFF000000u));
    for (int32_t y = 0; y < height; ++y) {
        const uint32_t *src = pixels + static_cast<int64_t>(sy + y) * photo.width + sx;
        uint32_t *dst = frame + static_cast<int64_t>(y) * width;
        // Without rows this is 0 and goes unused; row_tables may then be null, so it must not be
        // read.
        const __m512i across = _mm512_set1_epi32(Horizontal ? pass.row_tables[y] : 0);
        const int32_t *combined = Vertical && Horizontal && pass.row_combined ? pass.row_combined[y] : nullptr;
        for (int32_t x = 0; x < width; x += 16) {
            // One bit per pixel still inside the row: with 5 left the mask is 0x1F. The shift is
            // reached only for fewer than 16 pixels, and the lanes masked off are neither loaded,
            // gathered nor stored, so nothing past the row's end is touched.
            const auto live = static_cast<__mmask16>(width - x >= 16 ? 0xFFFFu : (1u << (width - x)) - 1);
            const __m512i d = _mm512_maskz_loadu_epi32(live, dst + x), s = _mm512_maskz_loadu_epi32(live, src + x);
            // Both the row and the block must allow it: a row with a null entry, or a block not
            // marked, falls back to its two separate tables.
            const bool one_table = combined && pass.whole_blocks[x / 16];
            const __m512i down =
                Vertical ? _mm512_maskz_loadu_epi32(live, (one_table ? combined : pass.column_tables) + x) : across;
            // Each colour byte of s moved to bits 8 .. 15: s x 256 of its entries.
            const __m512i rows[3] = {_mm512_and_si512(_mm512_slli_epi32(s, 8), high_byte),
                                     _mm512_and_si512(s, high_byte),
                                     _mm512_and_si512(_mm512_srli_epi32(s, 8), high_byte)};
            __m512i out = _mm512_and_si512(d, alpha);
            // For s = 0x00123456 the three turns use 0x5600, 0x3400 and 0x1200, matching the frame
            // bytes at bits 0, 8 and 16.
            for (int32_t c = 0; c < 3; ++c) {
                __m512i b = _mm512_and_si512(_mm512_srli_epi32(d, 8 * c), byte);
                if (one_table) {
                    // The scale of 1 makes the indices byte offsets, so each lane reads 4 bytes of
                    // which only the lowest is the entry, hence the mask by 255 and the readable
                    // bytes needed after the last table. The indices are signed 32-bit, which
                    // bounds the block's size.
                    b = _mm512_and_si512(
                        _mm512_mask_i32gather_epi32(_mm512_setzero_si512(), live,
                                                    _mm512_add_epi32(_mm512_add_epi32(down, rows[c]), b), pass.tables,
                                                    1),
                        byte);
                    out = _mm512_or_si512(out, _mm512_slli_epi32(b, 8 * c));
                    continue;
                }
                if constexpr (Vertical)
                    b = _mm512_and_si512(
                        _mm512_mask_i32gather_epi32(_mm512_setzero_si512(), live,
                                                    _mm512_add_epi32(_mm512_add_epi32(down, rows[c]), b), pass.tables,
                                                    1),
                        byte);
                // Here b already holds the column's result when both are drawn, or still the
                // frame's byte when only rows are.
                if constexpr (Horizontal)
                    b = _mm512_and_si512(
                        _mm512_mask_i32gather_epi32(_mm512_setzero_si512(), live,
                                                    _mm512_add_epi32(_mm512_add_epi32(across, rows[c]), b),
                                                    pass.tables, 1),
                        byte);
                out = _mm512_or_si512(out, _mm512_slli_epi32(b, 8 * c));
            }
            _mm512_mask_storeu_epi32(dst + x, live, out);
        }
    }
}

template <bool Vertical, bool Horizontal>
void draw(picslicer_width lanes, uint32_t *frame, int32_t width, int32_t height, const picture &photo, int32_t sx,
          int32_t sy, const picslicer_table_pass &pass)
{
    // The vector loop reads 16 neighbouring photo pixels at once and so cannot wrap: in a photo
    // 1000 wide, a frame of 640 takes it up to sx 360, and from 361 on goes pixel by pixel.
    if (sx + width <= photo.width && lanes == picslicer_width::avx512)
        draw_pixels_avx512<Vertical, Horizontal>(frame, width, height, photo, sx, sy, pass);
    else
        draw_pixels<Vertical, Horizontal>(frame, width, height, photo, sx, sy, pass);
}

} // namespace

// Which tables are null is settled once here, so the loops carry no such test per pixel. With
// neither given the frame is left untouched. Only the AVX-512 loop looks at row_combined and
// whole_blocks; the plain one goes through both tables, so a combined table must equal the two in
// turn for the lanes to agree.
void picslicer_draw_through_tables(picslicer_width lanes, uint32_t *frame, int32_t width, int32_t height,
                                   const picture &photo, int32_t sx, int32_t sy, const picslicer_table_pass &pass)
{
    if (pass.column_tables && pass.row_tables)
        draw<true, true>(lanes, frame, width, height, photo, sx, sy, pass);
    else if (pass.column_tables)
        draw<true, false>(lanes, frame, width, height, photo, sx, sy, pass);
    else if (pass.row_tables)
        draw<false, true>(lanes, frame, width, height, photo, sx, sy, pass);
}
