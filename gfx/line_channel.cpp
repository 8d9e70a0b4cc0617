// Antialiased strips on a plane of one byte per pixel. A curve hands over pieces of no length,
// pieces of one step and short walks in no order, so the common pieces are drawn without a
// branch that depends on their shape: a piece of at most one step blends one pixel pair (a
// single point blends its pair with weights that keep every byte), and the walks take the
// weights of eight positions at a time from 16-bit lanes.
#include "gfx/line_channel.h"

#include "core/frames.h"

#include <emmintrin.h>

#include <algorithm>
#include <cstdlib>

namespace {

// The alpha and colour of a strip in the 16-bit lanes of the weights.
struct strip_lanes {
    __m128i a8;     // (255 - alpha) << 8: a high product with it is (255 - alpha) * v >> 8
    __m128i colour; // the colour byte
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
        const int32_t n = std::min(8, d - p + 1);
        for (int32_t j = 0; j < n; ++j) {
            m += step;
            major += major_step;
            uint8_t *px = major + (m >> 16) * minor_step;
            px[0] = static_cast<uint8_t>(wt.c1[j] + ((px[0] * wt.k1[j]) >> 16));
            px[minor_step] = static_cast<uint8_t>(wt.c2[j] + ((px[minor_step] * wt.k2[j]) >> 16));
        }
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
    if (x_major)
        walk_pairs<true>(plane, w, a0, d, b0, step, lanes);
    else
        walk_pairs<false>(plane, w, a0, d, b0, step, lanes);
}

// A piece with an end outside columns 0..W-2 or rows 0..H-2: cut to the frame, its ends
// pulled in from the last column and row, then walked. Kept out of line so that the strip's
// loop keeps its points in registers.
[[gnu::noinline]] void cut_piece(uint8_t *plane, int64_t w, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                                 const strip_lanes &lanes)
{
    if (x0 == x1 && y0 == y1)
        return;
    if (line_clip(&x0, &y0, &x1, &y1) != 0)
        return;
    const int32_t last_x = render_size.width - 2, last_y = render_size.height - 2;
    walk_piece(plane, w, std::min(x0, last_x), std::min(y0, last_y), std::min(x1, last_x), std::min(y1, last_y),
               lanes);
}

} // namespace

void line_aa_strip_channel(uint8_t *plane, std::span<const line_point> points, uint8_t colour, uint8_t alpha)
{
    const int32_t width = render_size.width, height = render_size.height;
    if (width < 2 || height < 2)
        return; // no pair fits
    const int64_t w = width;
    const auto last_x = static_cast<uint32_t>(width - 2), last_y = static_cast<uint32_t>(height - 2);
    const uint32_t a = 255u - alpha;
    const strip_lanes lanes{_mm_set1_epi16(static_cast<int16_t>(a << 8)), _mm_set1_epi16(colour)};
    // The pair of a one-step piece sits on a whole pixel (fraction 0): keep weights
    // (255 - alpha) * 0xFFFF >> 8 and 0xFFFF, at the end with the larger major coordinate (x
    // when the step is along x alone, else y). A single point blends the pair at its start
    // with keep weight 0x10000, which gives every byte back unchanged. The nine pieces of at
    // most one step are looked up by their step, (dx + 1) * 3 + dy + 1.
    const uint32_t k1_whole = (a * 0xFFFFu) >> 8;
    const uint32_t c1_whole = (colour * (0xFFFFu - k1_whole)) >> 16;
    struct one_step {
        int64_t next; // from the pair's first pixel to its second
        uint32_t k1, c1, k2;
        bool at_end;
    };
    one_step steps[9];
    for (int k = 0; k < 9; ++k) {
        const int32_t dx = k / 3 - 1, dy = k % 3 - 1;
        const bool moved = dx != 0 || dy != 0;
        steps[k] = {dy == 0 ? w : 1, moved ? k1_whole : 0x10000u, moved ? c1_whole : 0u, moved ? 0xFFFFu : 0x10000u,
                    dy > 0 || (dy == 0 && dx > 0)};
    }
    if (points.empty())
        return;
    // Each point's place in the frame is worked out once, for the pieces on both its sides.
    auto in_frame = [&](int32_t x, int32_t y) {
        return (static_cast<uint32_t>(x) <= last_x) & (static_cast<uint32_t>(y) <= last_y);
    };
    int32_t x0 = points[0].x, y0 = points[0].y;
    int64_t at0 = int64_t{y0} * w + x0;
    bool in0 = in_frame(x0, y0);
    for (size_t i = 1; i < points.size(); ++i) {
        const int32_t x1 = points[i].x, y1 = points[i].y;
        const int64_t at1 = int64_t{y1} * w + x1;
        const bool in1 = in_frame(x1, y1);
        const int32_t dx = x1 - x0, dy = y1 - y0;
        if (!(in0 & in1)) {
            // Most such pieces of a curve lie wholly beyond one edge of the frame, where the
            // clipper would reject them.
            const bool beyond = ((x0 < 0) & (x1 < 0)) | ((x0 >= width) & (x1 >= width)) | ((y0 < 0) & (y1 < 0)) |
                                ((y0 >= height) & (y1 >= height));
            if (!beyond)
                cut_piece(plane, w, x0, y0, x1, y1, lanes);
        } else if (static_cast<uint32_t>(dx + 1) > 2 || static_cast<uint32_t>(dy + 1) > 2) {
            walk_piece(plane, w, x0, y0, x1, y1, lanes);
        } else {
            const one_step &s = steps[(dx + 1) * 3 + dy + 1];
            uint8_t *px = plane + (s.at_end ? at1 : at0);
            px[0] = static_cast<uint8_t>(s.c1 + ((px[0] * s.k1) >> 16));
            px[s.next] = static_cast<uint8_t>((px[s.next] * s.k2) >> 16);
        }
        x0 = x1;
        y0 = y1;
        at0 = at1;
        in0 = in1;
    }
}
