// Row drawings of the horizontal strips, gathered by frame row (picslicer_rows.h).
#include "sources/picslicer/picslicer_rows.h"

#include "gfx/picture.h"
#include "sources/picslicer/picslicer_lanes.h"
#include "sources/picslicer/picslicer_work.h"

#include <immintrin.h>

#include <algorithm>
#include <vector>

namespace {

using namespace picslicer_lanes;

// A 512-bit register holds 16 pixels of 32 bits, and four such blocks make the 64 pixels a pass
// works on. Drawings are first sorted by frame row into a row_plan, then each row is loaded once,
// taken through its drawings in registers and stored once. The plan lives in the thread's work
// storage, so planning and drawing must run on one thread, in that order.
constexpr int32_t block_columns = 16;
// Blocks of a row held in registers while the row's drawings pass over them.
constexpr int32_t held_blocks = 4;

// A drawing that can change its row, with what its blends need.
struct row_entry {
    const uint32_t *source;      // the photo's pixel under the frame row's column 0
    // With a frame 640 wide, a photo 1000 wide and sx 900, this is 100.
    int32_t columns;             // frame columns it reaches
    uint16_t factor;             // of its alpha
    uint16_t source_weight;      // multipliers of the opaque row h and 127 - h
    uint16_t frame_weight;
    bool copies;                 // opaque pixels at row 127 take the source's colour
};

// Per frame row, its drawings in order.
struct row_plan {
    // Holds height + 1 values: rows with 2, 0 and 3 drawings give 0, 2, 2, 5.
    std::vector<int32_t> start; // row y's entries: entries[start[y] .. start[y + 1])
    std::vector<row_entry> entries;
};

// A counting sort by frame row: count, sum up, then place. It is stable, so drawings of one row
// keep their given order, which blending needs because a later blend works on the result of the
// earlier one.
void plan_rows(int32_t width, int32_t height, const picture &photo, std::span<const picslicer_row_blend> blends)
{
    row_plan &plan = picslicer_thread_work<row_plan>();
    plan.start.assign(static_cast<size_t>(height) + 1, 0);
    // Both passes ask this same question; if their answers differed, the entries would no longer
    // fit the counted places.
    auto kept = [&](const picslicer_row_blend &b) {
        // The row cut at the photo's edges, and a row that no opaque pixel changes (then no
        // pixel of lower alpha does either).
        return b.sy < photo.height && b.sx < photo.width && opaque_row(factor_of(b.alpha)) != 0;
    };
    // Counted one place late, at y + 1, so that the running sum below turns counts into start
    // positions.
    for (const picslicer_row_blend &b : blends)
        plan.start[static_cast<size_t>(b.y) + 1] += kept(b) ? 1 : 0;
    for (int32_t y = 0; y < height; ++y)
        plan.start[static_cast<size_t>(y) + 1] += plan.start[static_cast<size_t>(y)];
    plan.entries.resize(static_cast<size_t>(plan.start[static_cast<size_t>(height)]));
    // A separate copy of the starts serves as write positions, since draw_rows still needs the
    // starts themselves.
    std::vector<int32_t> next(plan.start.begin(), plan.start.end() - 1);
    const auto *pixels = reinterpret_cast<const uint32_t *>(photo.pixels);
    for (const picslicer_row_blend &b : blends) {
        if (!kept(b))
            continue;
        row_entry &e = plan.entries[static_cast<size_t>(next[static_cast<size_t>(b.y)]++)];
        const uint32_t factor = factor_of(b.alpha), h = opaque_row(factor);
        e.source = pixels + int64_t{b.sy} * photo.width + b.sx;
        e.columns = std::min(width, photo.width - b.sx);
        e.factor = static_cast<uint16_t>(factor);
        // At 127 the frame's share, 127 - h, is 0, so opaque pixels need no arithmetic and both
        // weights stay 0. Pixels of lower alpha still go by the factor.
        e.copies = h == 127;
        e.source_weight = e.copies ? 0 : builtin_blend_multiplier(h);
        e.frame_weight = e.copies ? 0 : builtin_blend_multiplier(127 - h);
    }
}

// The colour lanes of the halves (see picslicer_edges.cpp: pixels 0, 1, 4, 5, ... in the low
// one, 2, 3, 6, 7, ... in the high one) of a block's first count pixels.
struct half_masks {
    __mmask32 low, high;
};

half_masks masks_of(int32_t count)
{
    half_masks m{0, 0};
    for (int32_t p = 0; p < count; ++p) {
        // Three 16-bit lanes per pixel, leaving out its fourth, the alpha. Pixel 5 gets shift 4 *
        // (2 * 1 + 1) = 12, so lanes 12 to 14, and (5 / 2) % 2 = 0 puts it in the low half.
        const uint32_t lanes = 0x7u << (4 * (2 * (p / 4) + p % 2));
        if ((p / 2) % 2 == 0)
            m.low |= lanes;
        else
            m.high |= lanes;
    }
    return m;
}

PICSLICER_AVX512 void draw_rows(uint32_t *frame, int32_t width, int32_t height)
{
    const row_plan &plan = picslicer_thread_work<row_plan>();
    const __m512i zero = _mm512_setzero_si512(), opaque = _mm512_set1_epi32(static_cast<int32_t>(0xFF000000u));
    half_masks by_count[block_columns + 1];
    for (int32_t n = 0; n <= block_columns; ++n)
        by_count[n] = masks_of(n);
    for (int32_t y = 0; y < height; ++y) {
        const row_entry *first = plan.entries.data() + plan.start[static_cast<size_t>(y)];
        const row_entry *last = plan.entries.data() + plan.start[static_cast<size_t>(y) + 1];
        // A row without drawings is neither loaded nor stored.
        if (first == last)
            continue;
        uint32_t *row = frame + int64_t{y} * width;
        for (int32_t x0 = 0; x0 < width; x0 += held_blocks * block_columns) {
            // Pixels of each held block in the frame, 0 .. 16.
            auto in_frame = [&](int32_t k) { return std::clamp(width - (x0 + k * block_columns), 0, block_columns); };
            __m512i low[held_blocks], high[held_blocks];
#pragma GCC unroll 4
            for (int32_t k = 0; k < held_blocks; ++k) {
                // A count of 16 gives all bits and 0 gives none; masked-off pixels are not read,
                // so the load may point past the row.
                const auto valid = static_cast<__mmask16>((1u << in_frame(k)) - 1);
                const __m512i px = _mm512_maskz_loadu_epi32(valid, row + x0 + k * block_columns);
                // Bytes are widened to 16 bits to leave room for the blend. The unpacking works
                // within 128-bit parts, and the pack at the end works the same way, so the pixels
                // return to their places without a shuffle.
                low[k] = _mm512_unpacklo_epi8(px, zero);
                high[k] = _mm512_unpackhi_epi8(px, zero);
            }
            // Whether the held blocks lie wholly in the frame, so that a drawing reaching past
            // them takes every pixel of each.
            const bool whole = x0 + held_blocks * block_columns <= width;
            for (const row_entry *e = first; e != last; ++e) {
                if (e->columns <= x0)
                    continue;
                const __m512i ws = _mm512_set1_epi16(static_cast<int16_t>(e->source_weight));
                const __m512i wd = _mm512_set1_epi16(static_cast<int16_t>(e->frame_weight));
                if (whole && e->columns >= x0 + held_blocks * block_columns) {
                    __m512i px[held_blocks];
                    // One pixel below alpha 255 in any of the four blocks sends all 64 through
                    // mix_any.
                    __mmask16 opaque_pixels = 0xFFFF;
#pragma GCC unroll 4
                    for (int32_t k = 0; k < held_blocks; ++k) {
                        px[k] = _mm512_loadu_si512(e->source + x0 + k * block_columns);
                        // Alpha is the top byte, so an unsigned pixel not less than 0xFF000000 has
                        // alpha 255.
                        opaque_pixels &= _mm512_cmp_epu32_mask(px[k], opaque, _MM_CMPINT_NLT); // A is 255
                    }
#pragma GCC unroll 4
                    for (int32_t k = 0; k < held_blocks; ++k) {
                        const __m512i s_low = _mm512_unpacklo_epi8(px[k], zero);
                        const __m512i s_high = _mm512_unpackhi_epi8(px[k], zero);
                        if (opaque_pixels != 0xFFFF) {
                            const __m512i factors = _mm512_set1_epi16(static_cast<int16_t>(e->factor));
                            low[k] = mix_any(low[k], s_low, factors, colour_lanes);
                            high[k] = mix_any(high[k], s_high, factors, colour_lanes);
                        } else if (e->copies) {
                            low[k] = _mm512_mask_mov_epi16(low[k], colour_lanes, s_low);
                            high[k] = _mm512_mask_mov_epi16(high[k], colour_lanes, s_high);
                        } else {
                            low[k] = mix_opaque(low[k], s_low, ws, wd, colour_lanes);
                            high[k] = mix_opaque(high[k], s_high, ws, wd, colour_lanes);
                        }
                    }
                    continue;
                }
#pragma GCC unroll 4
                for (int32_t k = 0; k < held_blocks; ++k) {
                    // Limited by both the drawing's reach and the frame. A block past either gets
                    // 0, hence empty masks, and stays as it is.
                    const int32_t count = std::clamp(std::min(e->columns, width) - (x0 + k * block_columns), 0,
                                                     block_columns);
                    const auto valid = static_cast<__mmask16>((1u << count) - 1);
                    const half_masks lanes = by_count[count];
                    const __m512i px = _mm512_maskz_loadu_epi32(valid, e->source + x0 + k * block_columns);
                    const __m512i s_low = _mm512_unpacklo_epi8(px, zero), s_high = _mm512_unpackhi_epi8(px, zero);
                    // Pixels outside the count were loaded as 0; they are marked opaque here so
                    // that they do not force the slower mix.
                    const auto all_opaque = static_cast<__mmask16>(
                        _mm512_cmpeq_epi32_mask(_mm512_and_si512(px, opaque), opaque) | static_cast<__mmask16>(~valid));
                    // Here the choice is made for each block alone, not for all 64 pixels.
                    if (all_opaque == 0xFFFF) {
                        if (e->copies) {
                            low[k] = _mm512_mask_mov_epi16(low[k], lanes.low, s_low);
                            high[k] = _mm512_mask_mov_epi16(high[k], lanes.high, s_high);
                        } else {
                            low[k] = mix_opaque(low[k], s_low, ws, wd, lanes.low);
                            high[k] = mix_opaque(high[k], s_high, ws, wd, lanes.high);
                        }
                        continue;
                    }
                    const __m512i factors = _mm512_set1_epi16(static_cast<int16_t>(e->factor));
                    low[k] = mix_any(low[k], s_low, factors, lanes.low);
                    high[k] = mix_any(high[k], s_high, factors, lanes.high);
                }
            }
#pragma GCC unroll 4
            for (int32_t k = 0; k < held_blocks; ++k) {
                const auto valid = static_cast<__mmask16>((1u << in_frame(k)) - 1);
                // The mask keeps the store from running into the next row, or past the frame on
                // the last one.
                _mm512_mask_storeu_epi32(row + x0 + k * block_columns, valid, _mm512_packus_epi16(low[k], high[k]));
            }
        }
    }
}

} // namespace

void picslicer_draw_row_blends_avx512(uint32_t *frame, int32_t width, int32_t height, const picture &photo,
                                      std::span<const picslicer_row_blend> blends)
{
    // An empty list returns before the thread's plan is touched.
    if (width <= 0 || height <= 0 || blends.empty())
        return;
    // Row numbers index the plan unchecked, so each y must lie within the frame.
    plan_rows(width, height, photo, blends);
    draw_rows(frame, width, height);
}
