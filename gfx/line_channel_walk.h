// line_channel_walk.h: the walks of the antialiased strips on a plane of one byte per pixel
// (internal to gfx/line_channel*.cpp): the pixel pairs of one piece, and the piece cut to the
// frame.
#pragma once

#include "gfx/line_channel_rows.h"

#include <emmintrin.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace line_channel_walk {


// The alpha and colour of a strip in the 16-bit lanes of the weights, and the bodies it may use.
struct strip_lanes {
    __m128i a8;     // (255 - alpha) << 8: a high product with it is (255 - alpha) * v >> 8
    __m128i colour; // the colour byte
    bool rows_avx512; // walks that fit (line_channel_rows::fits_lanes) blended sixteen positions at a time
};

// The weights of the pixel pairs of eight positions: the keep weights k1, k2 of the first and
// second pixel, and the colour's share c = colour * (0xFFFF - k) >> 16 of each.
struct eight_weights {
    alignas(16) uint32_t k1[8], c1[8], k2[8], c2[8];
};

// Stores the eight 16-bit lanes of v as 32-bit values.
inline void store_widened(uint32_t *to, __m128i v)
{
    const __m128i zero = _mm_setzero_si128();
    _mm_store_si128(reinterpret_cast<__m128i *>(to), _mm_unpacklo_epi16(v, zero));
    _mm_store_si128(reinterpret_cast<__m128i *>(to + 4), _mm_unpackhi_epi16(v, zero));
}

// Blends the next n (at most 8) positions of a walk with the weights wt holds for them: at
// each the major pointer moves by major_step and the minor coordinate m (16.16) by step, and
// the pair's pixels become c + (old * k >> 16).
[[gnu::always_inline]] inline void blend_eight(const eight_weights &wt, int32_t n, int64_t &m, int64_t step,
                                               uint8_t *&major, int64_t major_step, int64_t minor_step)
{
    for (int32_t j = 0; j < n; ++j) {
        m += step;
        major += major_step;
        uint8_t *px = major + (m >> 16) * minor_step;
        px[0] = static_cast<uint8_t>(wt.c1[j] + ((px[0] * wt.k1[j]) >> 16));
        px[minor_step] = static_cast<uint8_t>(wt.c2[j] + ((px[minor_step] * wt.k2[j]) >> 16));
    }
}

// Blends the pairs of positions 1..d (d > 0) of a walk along the major axis from major
// coordinate a0 at minor coordinate b0, the minor coordinate moving by step (16.16) per
// position: each pixel becomes c + (old * k >> 16), the pair's second pixel one step further
// along the minor axis. Inlined into the strip's loop: most walks are a few positions long,
// and a call for each costs a good part of what its blends cost.
template <bool x_major>
[[gnu::always_inline]] inline void walk_pairs(uint8_t *plane, int64_t w, int32_t a0, int32_t d, int32_t b0,
                                              int64_t step, const strip_lanes &lanes)
{
    const int64_t major_step = x_major ? 1 : w, minor_step = x_major ? w : 1;
    // The fraction of position p is the low 16 bits of b0 * 65536 + p * step, that is of
    // p * step: 16-bit lanes carry it exactly.
    const auto step16 = static_cast<int16_t>(step);
    __m128i f = _mm_mullo_epi16(_mm_setr_epi16(1, 2, 3, 4, 5, 6, 7, 8), _mm_set1_epi16(step16));
    const __m128i f_step = _mm_set1_epi16(static_cast<int16_t>(step16 * 8));
    const __m128i ones = _mm_set1_epi16(-1);
    eight_weights wt;
    int64_t m = int64_t{b0} * 65536;
    uint8_t *major = plane + a0 * major_step;
    for (int32_t p = 1; p <= d; p += 8) {
        const __m128i g = _mm_xor_si128(f, ones);
        const __m128i k1 = _mm_add_epi16(f, _mm_mulhi_epu16(lanes.a8, g));
        const __m128i k2 = _mm_add_epi16(g, _mm_mulhi_epu16(lanes.a8, f));
        store_widened(wt.k1, k1);
        store_widened(wt.k2, k2);
        store_widened(wt.c1, _mm_mulhi_epu16(lanes.colour, _mm_xor_si128(k1, ones)));
        store_widened(wt.c2, _mm_mulhi_epu16(lanes.colour, _mm_xor_si128(k2, ones)));
        // The blends below take the weights from memory, where a multiply or an add reads its
        // operand in the same instruction, rather than from the lanes one extraction at a time.
        asm("" : "+m"(wt));
        f = _mm_add_epi16(f, f_step);
        blend_eight(wt, std::min(8, d - p + 1), m, step, major, major_step, minor_step);
    }
}

// The walk of the piece (x0, y0)-(x1, y1), both ends in columns 0..W-2 and rows 0..H-2, from
// the end with the smaller major coordinate (x when |dx| > |dy|, else y), that position left
// out. A single point draws nothing.
inline void walk_piece(uint8_t *plane, int64_t w, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                       const strip_lanes &lanes)
{
    const int32_t dx = x1 - x0, dy = y1 - y0;
    const bool x_major = std::abs(dx) > std::abs(dy);
    const int32_t d = std::abs(x_major ? dx : dy);
    if (d == 0)
        return;
    const bool swap = (x_major ? dx : dy) < 0;
    const int32_t a0 = x_major ? (swap ? x1 : x0) : (swap ? y1 : y0);
    const int32_t b0 = x_major ? (swap ? y1 : y0) : (swap ? x1 : x0);
    const int32_t minor_delta = x_major ? (swap ? -dy : dy) : (swap ? -dx : dx);
    // The 32-bit division where the difference allows it: a fraction of the 64-bit one's time.
    const int64_t step = minor_delta > -32768 && minor_delta < 32768 ? minor_delta * 65536 / d
                                                                     : int64_t{minor_delta} * 65536 / d;
    if (lanes.rows_avx512 && line_channel_rows::fits_lanes(d, w)) {
        uint8_t *from = plane + (x_major ? b0 * w + a0 : a0 * w + b0);
        if (x_major)
            line_channel_rows::walk_along_x_avx512(from, w, d, static_cast<int32_t>(step), lanes.a8, lanes.colour);
        else
            line_channel_rows::walk_along_y_avx512(from, w, d, static_cast<int32_t>(step), lanes.a8, lanes.colour);
    } else if (x_major) {
        walk_pairs<true>(plane, w, a0, d, b0, step, lanes);
    } else {
        walk_pairs<false>(plane, w, a0, d, b0, step, lanes);
    }
}

// A piece with an end outside columns 0..W-2 or rows 0..H-2: cut to the frame, its ends
// pulled in from the last column and row, then walked. Kept out of line so that the strip's
// loop keeps its points in registers.
void cut_piece(uint8_t *plane, int64_t w, int32_t x0, int32_t y0, int32_t x1, int32_t y1, const strip_lanes &lanes);

// A piece with an end outside columns 0..W-2 or rows 0..H-2, or any other, drawn as the strip
// draws it: walked when it lies in them, left when it lies wholly beyond one frame edge, else
// cut.
void draw_piece_on_its_own(uint8_t *plane, int64_t w, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                           const strip_lanes &lanes);

} // namespace line_channel_walk
