// The 16-line bodies of a copper pass under the built-in blend table: each lane holds one
// line, with its own weights for every bar.
#include "sources/copper/copper_runs.h"

// GCC 12 warns of the deliberately undefined vectors inside its own AVX-512 intrinsics.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <immintrin.h>
#pragma GCC diagnostic pop

namespace copper_detail {

#define COPPER_AVX512 __attribute__((target("avx512f,avx512bw,avx512vl")))

// floor(x w / 127) in each 16-bit lane from the products x w of 0..32385 (x of 0..255, w of
// 0..127): the built-in blend table's entry in row w, where (x w 33027) >> 22 is exact. Left
// as (x w 33027) >> 16, to be shifted into place.
COPPER_AVX512 inline __m512i by_127ths_unshifted(__m512i products)
{
    return _mm512_mulhi_epu16(products, _mm512_set1_epi16(33027));
}

// B, G and R of 16 pixels at weights w (one per pixel, 0..127) under the built-in blend
// table, the A bytes 0. Each pair of bytes is multiplied as one 16-bit lane, with the weight
// against B and R (bytes 0 and 2) and then against G (byte 1), the other byte against 0; G's
// quotient, 6 bits too far up, is shifted left by 2 into byte 1 instead of right by 6.
COPPER_AVX512 inline __m512i scaled_rgb(__m512i px, __m512i w)
{
    const __m512i w_b_r = _mm512_or_si512(w, _mm512_slli_epi32(w, 16));
    const __m512i b_r = _mm512_srli_epi16(by_127ths_unshifted(_mm512_maddubs_epi16(px, w_b_r)), 6);
    const __m512i g = _mm512_slli_epi16(by_127ths_unshifted(_mm512_maddubs_epi16(px, _mm512_slli_epi32(w_b_r, 8))), 2);
    return _mm512_ternarylogic_epi32(g, _mm512_set1_epi32(0x0000FF00), b_r, 0xEA); // (g & byte 1) | b_r
}

// The weight of a bar of opacity a (0..127, or not_drawn) under a segment of the given scale
// (0..32), in each lane: a scale a < 2^16 is multiplied within the low 16 bits.
COPPER_AVX512 inline __m512i segment_weight(__m512i a, int32_t scale)
{
    return scale == 32 ? a : _mm512_srli_epi32(_mm512_mullo_epi16(a, _mm512_set1_epi32(scale)), 5);
}

COPPER_AVX512 void blend_thin_run_avx512(const pass_pixels &pixels, const bars_across_lines &across,
                                         const line_segments &segs, const position_run &run, int32_t first,
                                         int32_t last, const uint8_t *filled, uint8_t mark)
{
    const int32_t length = run.last - run.first + 1; // at most thin_run_blends
    const __m512i lane = _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    const __m512i pixel_index = _mm512_mullo_epi32(lane, _mm512_set1_epi32(pixels.line_step));
    const __m512i alpha = _mm512_set1_epi32(static_cast<int32_t>(0xFF000000u));
    const __m512i not_drawn = _mm512_set1_epi32(bars_across_lines::not_drawn), top_row = _mm512_set1_epi32(127);
    for (int32_t line = first; line <= last; line += 16) {
        __mmask16 in =
            last - line >= 15 ? __mmask16{0xFFFF} : static_cast<__mmask16>((1u << (last - line + 1)) - 1);
        if (filled)
            in &= ~_mm_mask_cmpeq_epi8_mask(in, _mm_maskz_loadu_epi8(in, filled + line), _mm_set1_epi8(static_cast<char>(mark)));
        if (!in)
            continue;
        __m512i value[thin_run_blends];
        for (int32_t p = 0; p < length; ++p) {
            const uint32_t *px = pixels.at(line, run.first + p);
            value[p] = pixels.line_step == 1
                           ? _mm512_maskz_loadu_epi32(in, px)
                           : _mm512_mask_i32gather_epi32(_mm512_setzero_si512(), in, pixel_index, px, 4);
        }
        for (int b = 0; b < across.bars; ++b) {
            const __m512i a = _mm512_cvtepu8_epi32(
                _mm_maskz_loadu_epi8(in, across.opacity.data() + int64_t{b} * across.lines + line));
            const __mmask16 drawn = _mm512_mask_cmpneq_epi32_mask(in, a, not_drawn);
            if (!drawn)
                continue;
            const __m512i colour = _mm512_set1_epi32(static_cast<int32_t>(across.colour[b]));
            for (int s = 0; s < run.count; ++s) {
                const __m512i k = segment_weight(a, segs.reaching[run.segment[s]].scale);
                // A weight of 0 leaves every value of the built-in table as it was.
                if (!_mm512_mask_test_epi32_mask(drawn, k, k))
                    continue;
                const __m512i added = scaled_rgb(colour, k), keep = _mm512_sub_epi32(top_row, k);
                for (int32_t p = 0; p < length; ++p) {
                    // A from the pixel, B, G and R from the blend.
                    const __m512i v = value[p], blended = _mm512_add_epi32(scaled_rgb(v, keep), added);
                    value[p] = _mm512_mask_ternarylogic_epi32(v, drawn, alpha, blended, 0xE2);
                }
            }
        }
        for (int32_t p = 0; p < length; ++p) {
            uint32_t *px = pixels.at(line, run.first + p);
            if (pixels.line_step == 1)
                _mm512_mask_storeu_epi32(px, in, value[p]);
            else
                _mm512_mask_i32scatter_epi32(px, in, pixel_index, value[p], 4);
        }
    }
}

// blend_pulls() of weights k (0..127) in each 32-bit lane, from a table of 16-bit pulls held
// in four registers (the weight that keeps nothing counts as 32767, still past any threshold).
struct pull_lanes {
    __m512i low_a, low_b, high_a, high_b; // pulls of weights 0..31, 32..63, 64..95, 96..127

    COPPER_AVX512 pull_lanes()
    {
        alignas(64) uint16_t table[128];
        for (int k = 0; k < 128; ++k)
            table[k] = static_cast<uint16_t>(std::min(blend_pulls()[k], 32767));
        low_a = _mm512_load_si512(table);
        low_b = _mm512_load_si512(table + 32);
        high_a = _mm512_load_si512(table + 64);
        high_b = _mm512_load_si512(table + 96);
    }

    // The upper 16 bits of each lane are 0 and look up the pull of weight 0, which is 0.
    COPPER_AVX512 __m512i of(__m512i k) const
    {
        const __m512i low = _mm512_permutex2var_epi16(low_a, k, low_b);
        const __m512i high = _mm512_permutex2var_epi16(high_a, k, high_b);
        return _mm512_mask_blend_epi16(_mm512_cmpge_epu16_mask(k, _mm512_set1_epi16(64)), low, high);
    }
};

// The bytes B, G and R of the lanes in mask, as a mask of bytes.
COPPER_AVX512 inline __mmask64 rgb_bytes(__mmask16 lanes)
{
    return _mm512_movepi8_mask(_mm512_maskz_mov_epi32(lanes, _mm512_set1_epi32(0x00808080)));
}

// Bar b's opacities on the 16 lines from line on, of the lanes in mask.
COPPER_AVX512 inline __m512i bar_opacities(const bars_across_lines &across, int b, int32_t line, __mmask16 in)
{
    return _mm512_cvtepu8_epi32(_mm_maskz_loadu_epi8(in, across.opacity.data() + int64_t{b} * across.lines + line));
}

COPPER_AVX512 void fill_one_value_lines_avx512(const pass_pixels &pixels, const bars_across_lines &across,
                                               const line_segments &segs, const position_run &run, uint8_t *filled,
                                               uint8_t mark, bool every_line)
{
    const pull_lanes pulls;
    const int32_t length = run.last - run.first + 1;
    const __m512i not_drawn = _mm512_set1_epi32(bars_across_lines::not_drawn), top_row = _mm512_set1_epi32(127);
    for (int32_t line = across.first; line <= across.last; line += 16) {
        const __mmask16 in = across.last - line >= 15 ? __mmask16{0xFFFF}
                                                      : static_cast<__mmask16>((1u << (across.last - line + 1)) - 1);
        // The fewest last bars whose blends draw every line's values together far enough are
        // tried first (the earliest bar any line needs starts the chains of all of them), then
        // for the lines whose values stay apart as many as draw them twice as far, and so on.
        __m512i pull = _mm512_setzero_si512(), result = _mm512_setzero_si512();
        __mmask16 waiting = in, one = 0, drawn_any = 0;
        int next = across.bars; // the pulls of bars next .. bars - 1 are in
        for (int32_t enough = one_value_pull; waiting; enough *= 2) {
            const __m512i below = _mm512_set1_epi32(enough - 1);
            __mmask16 reached = _mm512_mask_cmpgt_epi32_mask(waiting, pull, below);
            int start = next;
            while (next > 0 && reached != waiting) {
                const __m512i a = bar_opacities(across, --next, line, in);
                const __mmask16 drawn = _mm512_mask_cmpneq_epi32_mask(in, a, not_drawn);
                if (!drawn)
                    continue;
                drawn_any |= drawn;
                for (int s = 0; s < run.count; ++s)
                    pull = _mm512_mask_add_epi32(pull, drawn, pull,
                                                 pulls.of(segment_weight(a, segs.reaching[run.segment[s]].scale)));
                const __mmask16 now = _mm512_mask_cmpgt_epi32_mask(waiting, pull, below);
                if (now != reached)
                    start = next;
                reached = now;
            }
            // For every_line, a group with a drawn line that even all bars do not draw
            // together far enough is left to be blended whole.
            if (every_line && enough == one_value_pull && next == 0 && reached != drawn_any)
                break;
            if (next == 0 && reached != waiting) {
                // With every bar in, every line still waiting whose blends pull far enough to
                // be worth it is tried through all of them: the pulls only estimate how far
                // the blends draw values together, and rounding down often draws them
                // together sooner.
                reached = _mm512_mask_cmpgt_epi32_mask(waiting, pull, _mm512_set1_epi32(worth_trying_pull - 1));
                start = 0;
            }
            if (!reached)
                break;
            // 0 and 255 of every channel through the chains from there: where they meet, every
            // value ends there, since every blend of the built-in table keeps the order of values.
            __m512i low = _mm512_setzero_si512(), high = _mm512_set1_epi32(0x00FFFFFF);
            for (int b = start; b < across.bars; ++b) {
                const __m512i a = bar_opacities(across, b, line, reached);
                const __mmask16 drawn = _mm512_mask_cmpneq_epi32_mask(reached, a, not_drawn);
                if (!drawn)
                    continue;
                const __m512i colour = _mm512_set1_epi32(static_cast<int32_t>(across.colour[b]));
                for (int s = 0; s < run.count; ++s) {
                    const __m512i k = segment_weight(a, segs.reaching[run.segment[s]].scale);
                    const __m512i added = scaled_rgb(colour, k), keep = _mm512_sub_epi32(top_row, k);
                    low = _mm512_mask_add_epi32(low, drawn, scaled_rgb(low, keep), added);
                    high = _mm512_mask_add_epi32(high, drawn, scaled_rgb(high, keep), added);
                }
            }
            const __mmask16 met = _mm512_mask_cmpeq_epi32_mask(reached, low, high);
            result = _mm512_mask_mov_epi32(result, met, low);
            one |= met;
            // Lines that no number of bars draws together far enough are left, and so are
            // those whose values stay apart through all of their bars.
            waiting = start > 0 ? reached & ~met : 0;
        }
        if (!one)
            continue;
        if (pixels.line_step == 1) {
            // The lines side by side in memory: each position is one store of the 16 lanes.
            const __mmask64 bytes = rgb_bytes(one);
            for (int32_t p = run.first; p <= run.last; ++p)
                _mm512_mask_storeu_epi8(pixels.at(line, p), bytes, result);
        } else {
            // The run's pixels on each line side by side: 16 at a time, then the rest.
            const __mmask64 whole = rgb_bytes(0xFFFF), tail = rgb_bytes(static_cast<__mmask16>((1u << (length % 16)) - 1));
            alignas(64) uint32_t rgb[16];
            _mm512_store_si512(rgb, result);
            for (int i = 0; i < 16; ++i) {
                if (!(one >> i & 1))
                    continue;
                const __m512i value = _mm512_set1_epi32(static_cast<int32_t>(rgb[i]));
                uint32_t *px = pixels.at(line + i, run.first);
                int32_t p = 0;
                for (; p + 16 <= length; p += 16)
                    _mm512_mask_storeu_epi8(px + p, whole, value);
                if (p < length)
                    _mm512_mask_storeu_epi8(px + p, tail, value);
            }
        }
        for (int i = 0; i < 16; ++i)
            if (one >> i & 1)
                filled[line + i] = mark;
    }
}

} // namespace copper_detail
