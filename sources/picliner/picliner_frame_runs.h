// picliner_frame_runs.h: the blocks of sixteen pixels of a frame row run from the frame's own
// pixels through every blend over them, two blocks at a time.
//
// A block's run is one long chain of dependent multiplies, each blend waiting for the last;
// two blocks run side by side keep the multipliers busy while either waits. The blend is the
// one of picliner_suffix::blend, so each block comes out byte for byte as run alone.
#pragma once

#include "sources/picliner/picliner_strip_suffix.h"
#include "sources/picliner/picliner_suffix_lanes.h"

#include <immintrin.h>

#include <cstdint>

namespace picliner_suffix {

// B, R and G, A in 16-bit lanes of the blocks' runs.
template <int n>
struct frame_runs {
    __m512i br[n], ga[n];
};

// One blend, count times, into each block's run; p the photo pixels of the blocks. A repeat
// that leaves every run as it was would leave them so again, so the rest is skipped.
// The photo pixels of each block split into B, R and G, A in 16-bit lanes.
template <int n>
struct photo_runs {
    __m512i sv[n], br[n], ga[n];
};

template <int n>
PICLINER_WIDE inline void blend_runs(frame_runs<n> &r, const photo_runs<n> &p, bool opaque, uint8_t alpha, int32_t count)
{
    __m512i tbr[n], tga[n], mbr, mga, hd[n];
    if (opaque) {
        const opaque_blend &o = opaque_blends[alpha];
        if (o.row == 0)
            return; // the colour bytes as they are
        if (o.row == 127) {
            for (int k = 0; k < n; ++k)
                r.br[k] = p.br[k], r.ga[k] = p.ga[k];
            return;
        }
        const __m512i ms = _mm512_set1_epi16(o.of_photo), md = _mm512_set1_epi16(o.of_frame);
        for (int k = 0; k < n; ++k) {
            tbr[k] = _mm512_mulhi_epu16(p.br[k], ms);
            tga[k] = _mm512_mulhi_epu16(p.ga[k], ms);
        }
        for (int32_t c = 0; c < count; ++c) {
            bool still = count > 1;
            for (int k = 0; k < n; ++k) {
                mbr = _mm512_add_epi16(tbr[k], _mm512_mulhi_epu16(r.br[k], md));
                mga = _mm512_add_epi16(tga[k], _mm512_mulhi_epu16(r.ga[k], md));
                still = still && _mm512_cmpneq_epi16_mask(mbr, r.br[k]) == 0 && _mm512_cmpneq_epi16_mask(mga, r.ga[k]) == 0;
                r.br[k] = mbr, r.ga[k] = mga;
            }
            if (still)
                return;
        }
        return;
    }
    // Each pixel's own row: A >> 1 at alpha 255, else (A x alpha) >> 9, in both its lanes.
    for (int k = 0; k < n; ++k) {
        const __m512i a = _mm512_srli_epi32(p.sv[k], 24);
        const __m512i a2 = _mm512_or_si512(a, _mm512_slli_epi32(a, 16));
        const __m512i h = alpha == 255 ? _mm512_srli_epi16(a2, 1)
                                         : _mm512_srli_epi16(_mm512_mullo_epi16(a2, _mm512_set1_epi16(alpha)), 9);
        hd[k] = _mm512_sub_epi16(_mm512_set1_epi16(127), h);
        tbr[k] = div127(_mm512_mullo_epi16(p.br[k], h));
        tga[k] = div127(_mm512_mullo_epi16(p.ga[k], h));
    }
    for (int32_t c = 0; c < count; ++c) {
        bool still = count > 1;
        for (int k = 0; k < n; ++k) {
            mbr = _mm512_add_epi16(tbr[k], div127(_mm512_mullo_epi16(r.br[k], hd[k])));
            mga = _mm512_add_epi16(tga[k], div127(_mm512_mullo_epi16(r.ga[k], hd[k])));
            still = still && _mm512_cmpneq_epi16_mask(mbr, r.br[k]) == 0 && _mm512_cmpneq_epi16_mask(mga, r.ga[k]) == 0;
            r.br[k] = mbr, r.ga[k] = mga;
        }
        if (still)
            return;
    }
}

// Blocks of sixteen pixels at bx[k] (masks on[k] of the pixels to draw, frame pixels d[k])
// run from d[k] through every blend; each block's colour, with a[k] as its A byte, stored.
template <int n>
PICLINER_WIDE inline void run_from_frame(uint32_t *row, const uint32_t *photo, const picliner_row_blends &rb,
                                         const int32_t (&bx)[n], const __mmask16 (&on)[n], const __m512i (&d)[n],
                                         const __m512i (&a)[n])
{
    const __m512i low_bytes = _mm512_set1_epi32(0x00FF00FF);
    frame_runs<n> r;
    for (int k = 0; k < n; ++k)
        r.br[k] = _mm512_and_si512(d[k], low_bytes), r.ga[k] = _mm512_srli_epi16(d[k], 8);
    // Blends one after another often read the same photo pixels (at other alphas): those are
    // loaded and split once.
    photo_runs<n> p;
    int64_t loaded = 0;
    bool have = false;
    for (const picliner_row_blend &b : rb.blends) {
        if (!have || b.at != loaded) {
            for (int k = 0; k < n; ++k) {
                p.sv[k] = _mm512_maskz_loadu_epi32(on[k], photo + b.at + bx[k]);
                p.br[k] = _mm512_and_si512(p.sv[k], low_bytes), p.ga[k] = _mm512_srli_epi16(p.sv[k], 8);
            }
            loaded = b.at, have = true;
        }
        blend_runs<n>(r, p, b.opaque, b.alpha, b.count);
    }
    for (int k = 0; k < n; ++k) {
        const __m512i colour = _mm512_or_si512(r.br[k], _mm512_slli_epi16(r.ga[k], 8));
        const __m512i out = _mm512_or_si512(_mm512_and_si512(colour, _mm512_set1_epi32(0x00FFFFFF)),
                                            _mm512_slli_epi32(a[k], 24));
        _mm512_mask_storeu_epi32(row + bx[k], on[k], out);
    }
}

} // namespace picliner_suffix
