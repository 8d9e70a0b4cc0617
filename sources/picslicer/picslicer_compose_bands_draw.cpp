// The pixel pass of the banded drawing (picslicer_compose_bands.h): each colour byte clamped
// to its band, 16 pixels at a time with AVX-512 byte permutes where each row has its tables and
// the photo's columns need no wrapping, else pixel by pixel.
//
// GCC 12 warns of the deliberately undefined vectors inside its own AVX-512 intrinsics; the
// header is taken here first, so that the warnings stay off wherever its functions are inlined.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"
#include <immintrin.h>
#pragma GCC diagnostic pop

#include "sources/picslicer/picslicer_compose_bands.h"

#include "gfx/picture.h"
#include "gfx/vector_lanes.h"

#include <algorithm>

namespace {

constexpr size_t tables_bytes = 512; // a row's or column's band ends: lo[256], hi[256]

void draw_pixels(uint32_t *frame, int32_t width, int32_t height, const picture &photo, int32_t sx, int32_t sy,
                 std::span<const uint8_t> tables, bool by_rows)
{
    const auto *pixels = reinterpret_cast<const uint32_t *>(photo.pixels);
    for (int32_t y = 0; y < height; ++y) {
        const uint32_t *src = pixels + static_cast<int64_t>(sy + y) * photo.width;
        uint32_t *dst = frame + static_cast<int64_t>(y) * width;
        const uint8_t *row = by_rows ? tables.data() + static_cast<size_t>(y) * tables_bytes : nullptr;
        for (int32_t x = 0, col = sx; x < width; ++x, col = col + 1 == photo.width ? 0 : col + 1) {
            const uint8_t *lo = by_rows ? row : tables.data() + static_cast<size_t>(x) * tables_bytes, *hi = lo + 256;
            const uint32_t s = src[col], d = dst[x];
            uint32_t out = d & 0xFF000000u;
            for (int32_t shift = 0; shift < 24; shift += 8) {
                const uint32_t c = s >> shift & 255;
                out |= std::clamp<uint32_t>(d >> shift & 255, lo[c], hi[c]) << shift;
            }
            dst[x] = out;
        }
    }
}

#define PICSLICER_BYTE_PERMUTES __attribute__((target("avx512f,avx512bw,avx512vbmi")))

// Entry idx of the 256-byte table held in t[0 .. 3], for each byte: the low 7 bits pick one of
// 128 bytes of t[0], t[1] or of t[2], t[3], the top bit which.
PICSLICER_BYTE_PERMUTES inline __m512i look_up(__m512i idx, const __m512i t[4])
{
    const __m512i low = _mm512_permutex2var_epi8(t[0], idx, t[1]);
    const __m512i high = _mm512_permutex2var_epi8(t[2], idx, t[3]);
    return _mm512_mask_blend_epi8(_mm512_movepi8_mask(idx), low, high);
}

// Each row's tables: photo columns sx .. sx + width - 1 without wrapping.
PICSLICER_BYTE_PERMUTES void draw_rows_wide(uint32_t *frame, int32_t width, int32_t height, const picture &photo,
                                            int32_t sx, int32_t sy, std::span<const uint8_t> tables)
{
    const auto *pixels = reinterpret_cast<const uint32_t *>(photo.pixels);
    constexpr __mmask64 alpha_bytes = 0x8888888888888888ull;
    for (int32_t y = 0; y < height; ++y) {
        const uint32_t *src = pixels + static_cast<int64_t>(sy + y) * photo.width + sx;
        uint32_t *dst = frame + static_cast<int64_t>(y) * width;
        const uint8_t *row = tables.data() + static_cast<size_t>(y) * tables_bytes;
        __m512i lo[4], hi[4];
        for (int32_t i = 0; i < 4; ++i) {
            lo[i] = _mm512_loadu_si512(row + 64 * i);
            hi[i] = _mm512_loadu_si512(row + 256 + 64 * i);
        }
        for (int32_t x = 0; x < width; x += 16) {
            const auto live = static_cast<__mmask16>(width - x >= 16 ? 0xFFFFu : (1u << (width - x)) - 1);
            const __m512i s = _mm512_maskz_loadu_epi32(live, src + x), d = _mm512_maskz_loadu_epi32(live, dst + x);
            const __m512i clamped = _mm512_min_epu8(_mm512_max_epu8(d, look_up(s, lo)), look_up(s, hi));
            _mm512_mask_storeu_epi32(dst + x, live, _mm512_mask_blend_epi8(alpha_bytes, clamped, d));
        }
    }
}

bool byte_permutes()
{
    static const bool yes = __builtin_cpu_supports("avx512vbmi");
    return yes && vector_lanes::avx512_lanes();
}

} // namespace

void picslicer_draw_banded(uint32_t *frame, int32_t width, int32_t height, const picture &photo, int32_t sx,
                           int32_t sy, std::span<const uint8_t> tables, bool by_rows)
{
    if (by_rows && sx + width <= photo.width && byte_permutes())
        draw_rows_wide(frame, width, height, photo, sx, sy, tables);
    else
        draw_pixels(frame, width, height, photo, sx, sy, tables, by_rows);
}
