// The strip's pieces set up eight at a time in AVX2 lanes (sixteen in AVX-512 lanes where
// they may run), then drawn one after another in their order: the differences, the major
// axis, the direction, the first pixel and the minor step of every piece come out of the lanes
// together, so the ordered loop only blends.
//
// GCC 12 warns of the deliberately undefined vectors inside its own AVX-512 intrinsics; the
// header is taken here first, so that the warnings stay off wherever its functions are inlined.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"
#include <immintrin.h>
#pragma GCC diagnostic pop

#include "gfx/line_channel_lanes.h"

#include "core/frames.h"
#include "gfx/line_channel_rows.h"

#include <algorithm>

namespace {

using namespace line_channel_walk;

// The pieces set up before they are drawn.
constexpr int32_t block = 64;

// The longest piece set up in the lanes. Its step, trunc(minor * 65536 / d) with |minor| <= d,
// comes from a single-precision division, exact up to this length: the numerator and d are
// exact in a float, and the quotient q has |q| <= 65536, so the rounded quotient lies within
// 65536 * 2^-24 = 1/256 of q; a q that is not whole lies at least 1/d > 1/256 from every whole
// number, so the rounded one truncates to the same whole number, and a whole q is exact.
constexpr int32_t longest_laned = 255;

// A block of pieces as the ordered loop reads them.
struct piece_plan {
    // Positions after the first, 1..longest_laned; 0 for a piece that draws nothing (a single
    // point in the frame, or a piece wholly beyond one frame edge); -1 for one drawn on its
    // own (one that crosses a frame edge, or a longer one).
    alignas(32) int32_t d[block];
    // The pixel of position 0 (the end with the smaller major coordinate); for a piece of one
    // position, the pixel of that position.
    alignas(32) int32_t at[block];
    alignas(32) int32_t step[block];  // minor coordinate per position, 16.16
    alignas(32) int32_t major[block]; // from a position's pixel to the next position's: 1 or w
    alignas(32) int32_t minor[block]; // from a pair's first pixel to its second: w or 1
};

// x and y of points 0..count - 1 (count 1..8) in lanes 0..count - 1 (the lanes past them 0).
__attribute__((target("avx2"))) inline void load_points(const line_point *points, int32_t count, __m256i &x,
                                                        __m256i &y)
{
    const auto *ints = reinterpret_cast<const int *>(points);
    __m256i low, high;
    if (count == 8) {
        low = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(ints));
        high = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(ints + 8));
    } else {
        const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
        low = _mm256_maskload_epi32(ints, _mm256_cmpgt_epi32(_mm256_set1_epi32(2 * count), lane));
        high = _mm256_maskload_epi32(ints + 8, _mm256_cmpgt_epi32(_mm256_set1_epi32(2 * count - 8), lane));
    }
    const __m256i apart = _mm256_setr_epi32(0, 2, 4, 6, 1, 3, 5, 7);
    const __m256i low_apart = _mm256_permutevar8x32_epi32(low, apart);
    const __m256i high_apart = _mm256_permutevar8x32_epi32(high, apart);
    x = _mm256_permute2x128_si256(low_apart, high_apart, 0x20);
    y = _mm256_permute2x128_si256(low_apart, high_apart, 0x31);
}

// The lanes of v moved up by one, lane 0 taking lane 7 of before: each point's predecessor.
__attribute__((target("avx2"))) inline __m256i after(__m256i before, __m256i v)
{
    return _mm256_alignr_epi8(v, _mm256_permute2x128_si256(before, v, 0x21), 12);
}

// All ones in the lanes where v is 0..last.
__attribute__((target("avx2"))) inline __m256i within(__m256i v, __m256i last)
{
    return _mm256_cmpeq_epi32(v, _mm256_min_epu32(v, last));
}

// A block's points as the set-up reads them, eight at a time: x, y and pixel of the last
// eight points loaded (lane 7 the point before the next eight).
struct laned_points {
    __m256i x, y, at;
};

// Sets up pieces first..first + count - 1 (count 1..8; piece i runs from point i - 1 to point
// i) into the plan's entries from k on; last holds the points up to first - 1 in its lane 7 and
// takes points first..first + count - 1 (with count 8; else it is not read again).
__attribute__((target("avx2"))) inline void plan_eight(const line_point *points, size_t first, int32_t count,
                                                       __m256i w, __m256i last_x, __m256i last_y, piece_plan &plan,
                                                       int32_t k, laned_points &last)
{
    __m256i x1, y1;
    load_points(points + first, count, x1, y1);
    const __m256i at1 = _mm256_add_epi32(_mm256_mullo_epi32(y1, w), x1);
    const __m256i x0 = after(last.x, x1), y0 = after(last.y, y1), at0 = after(last.at, at1);
    last = {x1, y1, at1};
    const __m256i in_frame = _mm256_and_si256(_mm256_and_si256(within(x0, last_x), within(y0, last_y)),
                                              _mm256_and_si256(within(x1, last_x), within(y1, last_y)));
    const __m256i dx = _mm256_sub_epi32(x1, x0), dy = _mm256_sub_epi32(y1, y0);
    const __m256i x_major = _mm256_cmpgt_epi32(_mm256_abs_epi32(dx), _mm256_abs_epi32(dy));
    const __m256i major_delta = _mm256_blendv_epi8(dy, dx, x_major);
    const __m256i minor_delta = _mm256_blendv_epi8(dx, dy, x_major);
    // Walked from the end with the smaller major coordinate: the deltas turned when the
    // points are exchanged.
    const __m256i swap = _mm256_srai_epi32(major_delta, 31);
    const __m256i d = _mm256_abs_epi32(major_delta);
    const __m256i minor_move = _mm256_sub_epi32(_mm256_xor_si256(minor_delta, swap), swap);
    const __m256i start = _mm256_blendv_epi8(at0, at1, swap);
    const __m256i one = _mm256_set1_epi32(1);
    const __m256i divisor = _mm256_max_epi32(d, one);
    const __m256i step = _mm256_cvttps_epi32(
        _mm256_div_ps(_mm256_cvtepi32_ps(_mm256_slli_epi32(minor_move, 16)), _mm256_cvtepi32_ps(divisor)));
    const __m256i major = _mm256_blendv_epi8(w, one, x_major);
    const __m256i minor = _mm256_blendv_epi8(one, w, x_major);
    // A one-step piece draws its far end, on a whole pixel: the point it is not walked from.
    const __m256i far_end = _mm256_blendv_epi8(at1, at0, swap);
    const __m256i laned = _mm256_and_si256(in_frame, _mm256_cmpgt_epi32(_mm256_set1_epi32(longest_laned + 1), d));
    // Most pieces with an end outside the frame lie wholly beyond one edge, where the clipper
    // would reject them: they draw nothing.
    const __m256i beyond = _mm256_or_si256(
        _mm256_srai_epi32(_mm256_or_si256(_mm256_and_si256(x0, x1), _mm256_and_si256(y0, y1)), 31),
        _mm256_or_si256(_mm256_cmpgt_epi32(_mm256_min_epi32(x0, x1), _mm256_add_epi32(last_x, one)),
                        _mm256_cmpgt_epi32(_mm256_min_epi32(y0, y1), _mm256_add_epi32(last_y, one))));
    const __m256i alone = _mm256_andnot_si256(beyond, _mm256_set1_epi32(-1));
    _mm256_storeu_si256(reinterpret_cast<__m256i *>(plan.d + k), _mm256_blendv_epi8(alone, d, laned));
    _mm256_storeu_si256(reinterpret_cast<__m256i *>(plan.at + k),
                        _mm256_blendv_epi8(start, far_end, _mm256_cmpeq_epi32(d, one)));
    _mm256_storeu_si256(reinterpret_cast<__m256i *>(plan.step + k), step);
    _mm256_storeu_si256(reinterpret_cast<__m256i *>(plan.major + k), major);
    _mm256_storeu_si256(reinterpret_cast<__m256i *>(plan.minor + k), minor);
}

// Sets up pieces first..first + count - 1 (count 1..block; point first - 1 is the one before
// piece first) into the plan as plan_eight does, sixteen at a time in AVX-512 lanes: each lane
// takes plan_eight's operations in the same order, its compares and blends as masks, so the
// plan is the same (the step's single-precision division too, lane by lane). Half the
// instructions a piece: the set-up is a good part of a strip of short pieces.
__attribute__((target("avx2,avx512f,avx512bw,avx512vl"))) void plan_block_by_sixteen(const line_point *points,
                                                                                     size_t first, int32_t count,
                                                                                     int32_t width, int32_t height,
                                                                                     piece_plan &plan)
{
    const __m512i w = _mm512_set1_epi32(width);
    const __m512i last_x = _mm512_set1_epi32(width - 2), last_y = _mm512_set1_epi32(height - 2);
    const __m512i zero = _mm512_setzero_si512(), one = _mm512_set1_epi32(1);
    const __m512i even = _mm512_setr_epi32(0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30);
    const __m512i odd = _mm512_add_epi32(even, one);
    // The point before each lane's point: lane 15 of the last sixteen points loaded.
    __m512i x_last = _mm512_set1_epi32(points[first - 1].x), y_last = _mm512_set1_epi32(points[first - 1].y);
    __m512i at_last = _mm512_add_epi32(_mm512_mullo_epi32(y_last, w), x_last);
    for (int32_t k = 0; k < count; k += 16) {
        // x and y of the next points (up to sixteen; the lanes past them 0).
        const int32_t ints = 2 * std::min(16, count - k);
        const auto *from = reinterpret_cast<const int32_t *>(points + first + static_cast<size_t>(k));
        const auto low_lanes = static_cast<__mmask16>(ints >= 16 ? 0xFFFFu : (1u << ints) - 1);
        const auto high_lanes = static_cast<__mmask16>(ints > 16 ? (1u << (ints - 16)) - 1 : 0u);
        const __m512i low = _mm512_maskz_loadu_epi32(low_lanes, from);
        const __m512i high = _mm512_maskz_loadu_epi32(high_lanes, from + 16);
        const __m512i x1 = _mm512_permutex2var_epi32(low, even, high), y1 = _mm512_permutex2var_epi32(low, odd, high);
        const __m512i at1 = _mm512_add_epi32(_mm512_mullo_epi32(y1, w), x1);
        const __m512i x0 = _mm512_alignr_epi32(x1, x_last, 15), y0 = _mm512_alignr_epi32(y1, y_last, 15);
        const __m512i at0 = _mm512_alignr_epi32(at1, at_last, 15);
        x_last = x1;
        y_last = y1;
        at_last = at1;
        const __mmask16 in_frame = _mm512_cmple_epu32_mask(x0, last_x) & _mm512_cmple_epu32_mask(y0, last_y) &
                                   _mm512_cmple_epu32_mask(x1, last_x) & _mm512_cmple_epu32_mask(y1, last_y);
        const __m512i dx = _mm512_sub_epi32(x1, x0), dy = _mm512_sub_epi32(y1, y0);
        const __mmask16 x_major = _mm512_cmpgt_epi32_mask(_mm512_abs_epi32(dx), _mm512_abs_epi32(dy));
        const __m512i major_delta = _mm512_mask_blend_epi32(x_major, dy, dx);
        const __m512i minor_delta = _mm512_mask_blend_epi32(x_major, dx, dy);
        const __m512i swap = _mm512_srai_epi32(major_delta, 31);
        const __mmask16 swapped = _mm512_cmplt_epi32_mask(major_delta, zero);
        const __m512i d = _mm512_abs_epi32(major_delta);
        const __m512i minor_move = _mm512_sub_epi32(_mm512_xor_si512(minor_delta, swap), swap);
        const __m512i start = _mm512_mask_blend_epi32(swapped, at0, at1);
        const __m512i step = _mm512_cvttps_epi32(_mm512_div_ps(_mm512_cvtepi32_ps(_mm512_slli_epi32(minor_move, 16)),
                                                               _mm512_cvtepi32_ps(_mm512_max_epi32(d, one))));
        const __m512i major = _mm512_mask_blend_epi32(x_major, w, one);
        const __m512i minor = _mm512_mask_blend_epi32(x_major, one, w);
        const __m512i far_end = _mm512_mask_blend_epi32(swapped, at1, at0);
        const __mmask16 laned = in_frame & _mm512_cmplt_epi32_mask(d, _mm512_set1_epi32(longest_laned + 1));
        const __mmask16 beyond =
            _mm512_cmplt_epi32_mask(_mm512_or_si512(_mm512_and_si512(x0, x1), _mm512_and_si512(y0, y1)), zero) |
            _mm512_cmpgt_epi32_mask(_mm512_min_epi32(x0, x1), _mm512_add_epi32(last_x, one)) |
            _mm512_cmpgt_epi32_mask(_mm512_min_epi32(y0, y1), _mm512_add_epi32(last_y, one));
        const __m512i alone = _mm512_maskz_mov_epi32(static_cast<__mmask16>(~beyond), _mm512_set1_epi32(-1));
        _mm512_storeu_si512(plan.d + k, _mm512_mask_blend_epi32(laned, alone, d));
        _mm512_storeu_si512(plan.at + k, _mm512_mask_blend_epi32(_mm512_cmpeq_epi32_mask(d, one), start, far_end));
        _mm512_storeu_si512(plan.step + k, step);
        _mm512_storeu_si512(plan.major + k, major);
        _mm512_storeu_si512(plan.minor + k, minor);
    }
}

// Blends the pairs of positions 1..d (d > 1) of a walk whose position 0 is at pixel from,
// with the weights of walk_pairs and the major and minor steps as numbers. The weights of
// eight positions at a time come from 32-bit lanes: the fraction of position p is the low 16
// bits of p * step, and the weights are 16-bit products in the low halves of the lanes, whose
// high halves stay 0, as the keep weights are at most f + g = 0xFFFF.
[[gnu::always_inline]] __attribute__((target("avx2"))) inline void walk_planned(uint8_t *from, int32_t d,
                                                                                int32_t step, int64_t major_step,
                                                                                int64_t minor_step,
                                                                                const strip_lanes &lanes)
{
    // The fractions as 16-bit products in the low halves: p times the step's low 16 bits.
    __m256i f = _mm256_mullo_epi16(_mm256_setr_epi32(1, 2, 3, 4, 5, 6, 7, 8), _mm256_set1_epi32(step & 0xFFFF));
    const __m256i f_step = _mm256_set1_epi32((8 * step) & 0xFFFF);
    const __m256i low = _mm256_set1_epi32(0xFFFF);
    const __m256i a8 = _mm256_cvtepu16_epi32(lanes.a8), colour = _mm256_cvtepu16_epi32(lanes.colour);
    eight_weights wt;
    int64_t m = 0;
    uint8_t *major = from;
    for (int32_t p = 1; p <= d; p += 8) {
        const __m256i g = _mm256_xor_si256(f, low);
        const __m256i k1 = _mm256_add_epi32(f, _mm256_mulhi_epu16(a8, g));
        const __m256i k2 = _mm256_add_epi32(g, _mm256_mulhi_epu16(a8, f));
        _mm256_store_si256(reinterpret_cast<__m256i *>(wt.k1), k1);
        _mm256_store_si256(reinterpret_cast<__m256i *>(wt.k2), k2);
        _mm256_store_si256(reinterpret_cast<__m256i *>(wt.c1), _mm256_mulhi_epu16(colour, _mm256_xor_si256(k1, low)));
        _mm256_store_si256(reinterpret_cast<__m256i *>(wt.c2), _mm256_mulhi_epu16(colour, _mm256_xor_si256(k2, low)));
        // The blends take the weights from memory, where a multiply or an add reads its
        // operand in the same instruction.
        asm("" : "+m"(wt));
        f = _mm256_add_epi16(f, f_step);
        blend_eight(wt, std::min(8, d - p + 1), m, step, major, major_step, minor_step);
    }
}

// The weights of a pixel pair at fraction f, as walk_pairs forms them.
struct pair_weights {
    uint32_t k1, c1, k2, c2;
};

pair_weights weights_at(uint32_t f, const strip_lanes &lanes)
{
    const auto a = static_cast<uint32_t>(_mm_extract_epi16(lanes.a8, 0)) >> 8;
    const auto colour = static_cast<uint32_t>(_mm_extract_epi16(lanes.colour, 0));
    const uint32_t g = 0xFFFFu - f;
    const uint32_t k1 = f + ((a * g) >> 8), k2 = g + ((a * f) >> 8);
    return {k1, (colour * (0xFFFFu - k1)) >> 16, k2, (colour * (0xFFFFu - k2)) >> 16};
}

// A pixel blended with keep weight 0xFFFF and colour share 0, as the second pixel of a pair on a
// whole pixel is: v * 0xFFFF >> 16 = v - v / 65536 rounded down, which is v - 1 for v from 1 to
// 255 and 0 for 0. Taken without the multiply, whose wait a pixel blended by piece after piece
// would add up.
inline uint8_t kept_whole(uint8_t v)
{
    return static_cast<uint8_t>(v - (v != 0));
}

} // namespace

namespace line_channel_lanes {

__attribute__((target("avx2"))) void draw_pieces_avx2(uint8_t *plane, std::span<const line_point> points,
                                                 const strip_lanes &lanes)
{
    const int32_t width = render_size.width, height = render_size.height;
    const int64_t w = width;
    const __m256i w_lanes = _mm256_set1_epi32(width);
    const __m256i last_x = _mm256_set1_epi32(width - 2), last_y = _mm256_set1_epi32(height - 2);
    piece_plan plan;
    // Point 0 in every lane, as the point before piece 1.
    const __m256i x_first = _mm256_set1_epi32(points[0].x), y_first = _mm256_set1_epi32(points[0].y);
    laned_points last{x_first, y_first, _mm256_add_epi32(_mm256_mullo_epi32(y_first, w_lanes), x_first)};
    const pair_weights whole = weights_at(0, lanes), half = weights_at(0x8000, lanes);
    // Walks of a few positions or more sixteen positions at a time where AVX-512 may run.
    const bool rows = lanes.rows_avx512;
    // A planned walk has at most longest_laned positions, and a walk of shortest_walk or more
    // fits the sixteen lanes whenever the longest does.
    const bool row_walks = rows && line_channel_rows::fits_lanes(longest_laned, w);
    for (size_t first = 1; first < points.size(); first += block) {
        const auto count = static_cast<int32_t>(std::min<size_t>(block, points.size() - first));
        if (rows) // AVX-512 may run
            plan_block_by_sixteen(points.data(), first, count, width, height, plan);
        else
            for (int32_t k = 0; k < count; k += 8)
                plan_eight(points.data(), first + static_cast<size_t>(k), std::min(8, count - k), w_lanes, last_x,
                           last_y, plan, k, last);
        for (int32_t k = 0; k < count; ++k) {
            const int32_t d = plan.d[k];
            if (d == 1) {
                uint8_t *px = plane + plan.at[k];
                px[0] = static_cast<uint8_t>(whole.c1 + ((px[0] * whole.k1) >> 16));
                px[plan.minor[k]] = kept_whole(px[plan.minor[k]]);
            } else if (d == 2) {
                // Two positions: the step is a multiple of 32768, so the second lies on a
                // whole pixel and the first on a whole pixel or half way between two.
                const int64_t major = plan.major[k], minor = plan.minor[k];
                const int32_t step = plan.step[k];
                const pair_weights &one = (step & 0xFFFF) != 0 ? half : whole;
                uint8_t *px = plane + plan.at[k] + major + (step >> 16) * minor;
                px[0] = static_cast<uint8_t>(one.c1 + ((px[0] * one.k1) >> 16));
                px[minor] = static_cast<uint8_t>(one.c2 + ((px[minor] * one.k2) >> 16));
                px = plane + plan.at[k] + 2 * major + ((2 * step) >> 16) * minor;
                px[0] = static_cast<uint8_t>(whole.c1 + ((px[0] * whole.k1) >> 16));
                px[minor] = kept_whole(px[minor]);
            } else if (row_walks && d >= line_channel_rows::shortest_walk) {
                uint8_t *from = plane + plan.at[k];
                if (plan.major[k] == 1)
                    line_channel_rows::walk_along_x_avx512(from, w, d, plan.step[k], lanes.a8, lanes.colour);
                else
                    line_channel_rows::walk_along_y_avx512(from, w, d, plan.step[k], lanes.a8, lanes.colour);
            } else if (d > 1) {
                walk_planned(plane + plan.at[k], d, plan.step[k], plan.major[k], plan.minor[k], lanes);
            } else if (d < 0) {
                const size_t i = first + static_cast<size_t>(k);
                const line_point p0 = points[i - 1], p1 = points[i];
                draw_piece_on_its_own(plane, w, p0.x, p0.y, p1.x, p1.y, lanes);
            }
        }
    }
}

} // namespace line_channel_lanes
