// The columns at the ends of a strip row, each strip a masked blend of sixteen lanes.
#include "sources/picliner/picliner_strip_edges.h"

#include "gfx/vector_lanes.h"
#include "sources/picliner/picliner_composite.h"
#include "sources/picliner/picliner_suffix_lanes.h"
#include "sources/picliner/picliner_wide.h"

#include <immintrin.h>

namespace {

// Sixteen pixels of p in the lanes' columns (lanes outside the runs 0).
PICLINER_WIDE inline __m512i load_lanes(const uint32_t *p, const picliner_edge_lanes &l, __mmask16 a_on,
                                        __mmask16 b_on)
{
    const __m512i v = _mm512_maskz_loadu_epi32(a_on, p + l.a);
    return _mm512_mask_loadu_epi32(v, b_on, p + l.b - l.a_n);
}

PICLINER_WIDE void blend_edges(uint32_t *row, const picliner_edge_lanes &l, const uint32_t *photo,
                               std::span<const picliner_edge_blend> blends, int64_t next_row)
{
    const auto a_on = static_cast<__mmask16>((1u << l.a_n) - 1);
    const auto b_on = static_cast<__mmask16>(((1u << (l.a_n + l.b_n)) - 1) & ~a_on);
    const __m512i lane = _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    // Each lane's frame column.
    const __m512i columns = _mm512_mask_add_epi32(_mm512_add_epi32(lane, _mm512_set1_epi32(l.a)), b_on, lane,
                                                  _mm512_set1_epi32(l.b - l.a_n));
    const __m512i opaque = _mm512_set1_epi32(static_cast<int32_t>(0xFF000000u));
    __m512i dv = load_lanes(row, l, a_on, b_on);
    picliner_wide_lanes lanes(0);
    int32_t lanes_alpha = 0;
    for (const picliner_edge_blend &b : blends) {
        // The next frame row's blend by this strip reads the photo row below, seldom in cache:
        // asked for into the second-level cache now, a row's blends ahead of its reads.
        const uint32_t *below = photo + b.at + next_row;
        _mm_prefetch(reinterpret_cast<const char *>(below + l.a), _MM_HINT_T1);
        _mm_prefetch(reinterpret_cast<const char *>(below + l.b - l.a_n), _MM_HINT_T1);
        const __mmask16 m = _mm512_mask_cmpge_epi32_mask(a_on | b_on, columns, _mm512_set1_epi32(b.x)) &
                            _mm512_cmplt_epi32_mask(columns, _mm512_set1_epi32(b.end));
        if (m == 0 || b.count <= 0)
            continue;
        const __m512i sv = load_lanes(photo + b.at, l, a_on & m, b_on & m);
        if (_mm512_mask_cmplt_epu32_mask(m, sv, opaque) != 0) {
            // Some photo pixel below A 255: these lanes go by the table, pixel by pixel.
            alignas(64) uint32_t d[16], s[16];
            _mm512_store_si512(d, dv);
            _mm512_store_si512(s, sv);
            for (int i = 0; i < 16; ++i)
                if (m >> i & 1)
                    for (int32_t c = 0; c < b.count; ++c)
                        d[i] = picliner_composite(d[i], s[i], b.alpha);
            dv = _mm512_load_si512(d);
            continue;
        }
        if (b.alpha != lanes_alpha) {
            // picliner_wide_lanes(b.alpha), its multipliers and step read from the table made
            // once of them (the same expressions) rather than worked out again.
            const picliner_suffix::opaque_blend &o = picliner_suffix::opaque_blends[b.alpha];
            lanes.row = o.row;
            lanes.mix_s = _mm512_set1_epi16(o.of_photo), lanes.mix_d = _mm512_set1_epi16(o.of_frame);
            lanes.step = _mm512_set1_epi32(static_cast<int32_t>(uint32_t{o.rise} << 24));
            lanes_alpha = b.alpha;
        }
        const picliner_wide_lanes::photo_part s_part = lanes.of_photo(sv);
        // Blending a pixel is a fixed function of it: once a blend leaves every lane as it
        // was, the rest of the count would too. The last blend of the count is kept without
        // that look (kept or not, the lanes are the same), so that the most common blend, of
        // count 1, is never compared.
        __m512i out = _mm512_mask_mov_epi32(dv, m, lanes.blend(dv, s_part));
        for (int32_t c = 1; c < b.count && _mm512_cmpneq_epu32_mask(out, dv) != 0; ++c) {
            dv = out;
            out = _mm512_mask_mov_epi32(dv, m, lanes.blend(dv, s_part));
        }
        dv = out;
    }
    _mm512_mask_storeu_epi32(row + l.a, a_on, dv);
    _mm512_mask_storeu_epi32(row + l.b - l.a_n, b_on, dv);
}

} // namespace

bool picliner_blend_edges(uint32_t *row, const picliner_edge_lanes &lanes, const uint32_t *photo,
                          std::span<const picliner_edge_blend> blends, int64_t next_row)
{
    if (!vector_lanes::avx512_lanes())
        return false;
    if (lanes.a_n + lanes.b_n > 0)
        blend_edges(row, lanes, photo, blends, next_row);
    return true;
}
