// The whole photo turned on its side, 16 x 16 pixels at a time.
#include "sources/picliner/picliner_turned_photo.h"

// GCC 12 warns of the deliberately undefined vectors inside its own AVX-512 intrinsics.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"

#include "sources/picliner/picliner_photo_window.h"
#include "sources/picliner/picliner_transpose.h"

#include <immintrin.h>

#include <algorithm>

bool picliner_turn_pays(std::span<const picliner_column_run> runs, std::span<const picliner_column_lines> columns,
                        std::span<const picliner_block_reads> reads, int32_t pw, int32_t ph)
{
    constexpr int32_t most = picliner_photo_window::most - 16;
    int64_t gathers = 0;
    const auto fw = static_cast<int32_t>(columns.size());
    for (int32_t b = 0; b < static_cast<int32_t>(reads.size()); ++b) {
        const picliner_block_reads &r = reads[static_cast<size_t>(b)];
        if (r.sx_lo > r.sx_hi || (r.sx_lo >= 0 && r.sx_hi - r.sx_lo <= most && r.offset_hi - r.offset_lo <= most))
            continue; // no runs, or a window holds them all
        const int32_t first = columns[static_cast<size_t>(16 * b)].first,
                      end = columns[static_cast<size_t>(std::min(fw, 16 * b + 16) - 1)].end;
        for (int32_t k = first; k < end; ++k)
            gathers += runs[static_cast<size_t>(k)].h / 16 + 2;
    }
    // A gather touches sixteen cache lines; the turn reads and writes one for every sixteen
    // photo pixels, in 256-pixel blocks of some hundred instructions: it pays well past
    // one gather for every 32 photo pixels.
    return gathers > int64_t{pw} * ph / 32;
}

PICLINER_AVX512 void picliner_turn_photo(big_page_vector<uint32_t> &out, const uint32_t *photo, int32_t pw, int32_t ph,
                                       int32_t x_lo, int32_t x_hi)
{
    if (x_hi < 0)
        x_hi = pw;
    const int64_t stride = ph + 2 * picliner_turned_pad;
    out.resize(static_cast<size_t>((x_hi - x_lo) * stride)); // grown once; every pixel written below
    for (int32_t x = 0; x < x_hi - x_lo; ++x) {
        uint32_t *column = out.data() + x * stride;
        std::fill_n(column, picliner_turned_pad, 0u);
        std::fill_n(column + picliner_turned_pad + ph, picliner_turned_pad, 0u);
    }
    for (int32_t y = 0; y < ph; y += 16)
        for (int32_t x = x_lo; x < x_hi; x += 16) {
            const int32_t rows = std::min(16, ph - y), columns = std::min(16, x_hi - x);
            const auto inside = static_cast<__mmask16>((1u << columns) - 1);
            __m512i v[16];
            for (int32_t k = 0; k < 16; ++k)
                v[k] = k < rows ? _mm512_maskz_loadu_epi32(inside, photo + static_cast<int64_t>(y + k) * pw + x)
                                : _mm512_setzero_si512();
            picliner_transpose16(v);
            const auto down = static_cast<__mmask16>((1u << rows) - 1);
            for (int32_t c = 0; c < columns; ++c)
                _mm512_mask_storeu_epi32(out.data() + (x - x_lo + c) * stride + picliner_turned_pad + y, down, v[c]);
        }
}
