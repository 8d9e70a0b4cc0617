// Cross-fades, saturating and fold-back mixes, multiplications and scaling.
#include "gfx/pixelops.h"
#include "gfx/pixelops_lanes.h"
#include "gfx/pixelops_avx2.h"

using namespace pixel_lanes;

namespace {

// Moves each byte of dst, alpha included, towards src by f/256 of the difference, rounded down. f
// must already lie in 0..256, as the callers see to: 0 keeps dst, 256 gives src. With dst 100, src
// 50 and f 128 the result is 100 - 25 = 75.
void crossfade_run(uint32_t *dst, const uint32_t *src, int32_t f, int64_t n)
{
    const __m128i fv = _mm_set1_epi16(static_cast<int16_t>(f));
    // The wide loop returns how many leading pixels it finished. The remaining code must go on
    // from exactly there, because dst is input as well as output and a pixel mixed twice would
    // come out wrong.
    const int64_t done = pixel_avx::available() ? pixel_avx::crossfade(dst, src, n, f) : 0;
    run2(
        dst + done, src + done, n - done, [&](__m128i d, __m128i s) { return per_lane(d, s, [&](__m128i a, __m128i b) { return fade16(a, b, fv); }); },
        [&](uint32_t d, uint32_t s) { return per_byte(d, s, [&](uint32_t a, uint32_t b, int) { return fade_byte(a, b, f); }); });
}

// The weighted term of the fold and saturating mixes in 16-bit lanes: below the switch
// level, d + floor(s * level / 128); from it on, floor(d * (255 - level) / 128) + s.
struct weighted_mix {
    bool source_weighted;
    // 0..128 as mix_for sets it, so a byte times the weight is at most 32640 and fits a 16-bit
    // lane.
    int32_t weight;

    // The sum can reach 510 and is returned unbounded: the caller folds or saturates it, and the
    // fold needs the excess over 255.
    __m128i lanes(__m128i d, __m128i s) const
    {
        const __m128i w = _mm_set1_epi16(static_cast<int16_t>(weight));
        if (source_weighted)
            return _mm_add_epi16(d, _mm_srli_epi16(_mm_mullo_epi16(s, w), 7));
        return _mm_add_epi16(_mm_srli_epi16(_mm_mullo_epi16(d, w), 7), s);
    }
    // Serves the tail pixels, so it has to round exactly as lanes does. The weight is not
    // negative, so the unsigned product and shift give the same floor.
    int32_t byte(uint32_t d, uint32_t s) const
    {
        return source_weighted ? static_cast<int32_t>(d + ((s * weight) >> 7))
                               : static_cast<int32_t>(((d * weight) >> 7) + s);
    }
};

// Level 0 leaves d alone and level 255 leaves s alone; switch_level decides the middle. At level
// 127 a switch at 127 gives d the weight 128, so both sides count in full and 100 with 200 makes
// 300. A switch at 128 weights s by 127 instead, making 100 + 198 = 298.
weighted_mix mix_for(int32_t level, int32_t switch_level)
{
    level = clamp(level, 0, 255);
    if (level < switch_level)
        return {true, level};
    return {false, 255 - level};
}

// The weighted term of the fold subtraction: d - floor(s * level / 128) below 127, else
// floor(d * (255 - level) / 128) - s; -255..255 in signed 16-bit lanes.
struct weighted_difference {
    bool source_weighted;
    int32_t weight;

    // The products are at most 255 * 128, so the unsigned shift is right for them; only the
    // subtraction can go below zero, and the lanes keep that sign for the caller's fold.
    __m128i lanes(__m128i d, __m128i s) const
    {
        const __m128i w = _mm_set1_epi16(static_cast<int16_t>(weight));
        if (source_weighted)
            return _mm_sub_epi16(d, _mm_srli_epi16(_mm_mullo_epi16(s, w), 7));
        return _mm_sub_epi16(_mm_srli_epi16(_mm_mullo_epi16(d, w), 7), s);
    }
    // The shift happens on the unsigned product and both terms turn signed before the subtraction,
    // so a result below zero is a plain negative number that the caller can test.
    int32_t byte(uint32_t d, uint32_t s) const
    {
        return source_weighted ? static_cast<int32_t>(d) - static_cast<int32_t>((s * weight) >> 7)
                               : static_cast<int32_t>((d * weight) >> 7) - static_cast<int32_t>(s);
    }
};

} // namespace

// n of -1 takes the whole frame; an odd count is rounded down, so 7 fades six pixels and leaves
// the seventh as it was.
void pix_crossfade(uint32_t *dst, const uint32_t *src, int32_t f, int32_t n)
{
    crossfade_run(dst, src, clamp(f, 0, 256), pair_count(n));
}

// dst rows are packed at the frame width, while each src row is followed by extra bytes. With a
// width of 640 and extra 2, source rows start 2562 bytes apart.
void pix_crossfade_pitch(uint32_t *dst, const uint32_t *src, int32_t f, int32_t extra)
{
    const int32_t w = render_size.width, h = render_size.height;
    f = clamp(f, 0, 256);
    // The source is stepped as bytes because extra need not be a multiple of four. Its rows may
    // then start at any byte, which run2 allows for with unaligned loads and a memcpy per tail
    // pixel.
    const auto *s = reinterpret_cast<const uint8_t *>(src);
    for (int32_t y = 0; y < h; ++y) {
        crossfade_run(dst + int64_t{y} * w, reinterpret_cast<const uint32_t *>(s), f, w);
        s += int64_t{w} * 4 + extra;
    }
}

// Each pixel has its own factor, table[mask[i]], so table needs an entry for every value in the
// mask. Factors are bytes and stop at 255, not 256: a rising byte ends one short of the source (0
// towards 255 gives 254), while a falling one reaches it.
void pix_crossfade_mask(uint32_t *dst, const uint32_t *src, const uint8_t *mask, const uint8_t *table)
{
    const int64_t n = frame_pixels();
    int64_t i = pixel_avx::available() ? pixel_avx::crossfade_mask(dst, src, n, mask, table) : 0;
    for (; i + 4 <= n; i += 4) {
        // The four factors as bytes, widened to four 16-bit lanes per pixel.
        const uint32_t fs = uint32_t{table[mask[i]]} | uint32_t{table[mask[i + 1]]} << 8 |
                            uint32_t{table[mask[i + 2]]} << 16 | uint32_t{table[mask[i + 3]]} << 24;
        const __m128i f16 = lo16(_mm_cvtsi32_si128(static_cast<int32_t>(fs)));
        // Two rounds of doubling turn F0 F1 F2 F3 into F0 F0 F1 F1 F2 F2 F3 F3, then into four
        // lanes of F0 and four of F1 in flo, and F2 and F3 likewise in fhi. That matches the two
        // pixels in each widened half of d and s.
        const __m128i pairs = _mm_unpacklo_epi16(f16, f16);
        const __m128i flo = _mm_unpacklo_epi32(pairs, pairs), fhi = _mm_unpackhi_epi32(pairs, pairs);
        const __m128i d = load(dst + i), s = load(src + i);
        store(dst + i, _mm_packus_epi16(fade16(lo16(d), lo16(s), flo), fade16(hi16(d), hi16(s), fhi)));
    }
    for (; i < n; ++i) {
        const int32_t f = table[mask[i]];
        dst[i] = per_byte(dst[i], src[i], [&](uint32_t a, uint32_t b, int) { return fade_byte(a, b, f); });
    }
}

// Up to level 126 the source is faded in on top of dst; from 127 on dst is faded out under the
// full source. Sums above 255 are mirrored back down instead of being cut off: 256 becomes 255,
// 300 becomes 211 and 510 becomes 1.
void pix_add_fold_fade(uint32_t *dst, const uint32_t *src, int32_t level, int32_t n)
{
    const weighted_mix mix = mix_for(level, 127);
    const __m128i top = _mm_set1_epi16(255), reflect = _mm_set1_epi16(511);
    const int64_t count = single_count(n);
    const int64_t done = pixel_avx::available() ? pixel_avx::add_fold_fade(dst, src, count, mix.source_weighted, mix.weight) : 0;
    run2(
        dst + done, src + done, count - done,
        [&](__m128i d, __m128i s) {
            return per_lane(d, s, [&](__m128i a, __m128i b) {
                __m128i v = mix.lanes(a, b); // 0..510
                // The signed comparison is valid because v is at most 510. Its all-ones lanes pick
                // the mirrored value and the others keep v, so the narrowing that follows has
                // nothing to saturate.
                __m128i over = _mm_cmpgt_epi16(v, top);
                return _mm_or_si128(_mm_and_si128(over, _mm_sub_epi16(reflect, v)), _mm_andnot_si128(over, v));
            });
        },
        [&](uint32_t d, uint32_t s) {
            return per_byte(d, s, [&](uint32_t a, uint32_t b, int) {
                int32_t v = mix.byte(a, b);
                return static_cast<uint32_t>(v > 255 ? 511 - v : v);
            });
        });
}

// Differences below zero fold back as -1 - v, so -1 becomes 0 and -200 becomes 199. At level 255
// the weight is 0 and v is -s, which leaves s - 1, or 0 for s = 0.
void pix_sub_fold_fade(uint32_t *dst, const uint32_t *src, int32_t level)
{
    level = clamp(level, 0, 255);
    // At level 127 the weight is 128, and floor(d * 128 / 128) is d itself: the turning point is
    // the plain difference d - s.
    const weighted_difference diff = level < 127 ? weighted_difference{true, level} : weighted_difference{false, 255 - level};
    const int64_t n = frame_pixels();
    const int64_t done = pixel_avx::available() ? pixel_avx::sub_fold_fade(dst, src, n, diff.source_weighted, diff.weight) : 0;
    run2(
        dst + done, src + done, n - done,
        [&](__m128i d, __m128i s) {
            return per_lane(d, s, [&](__m128i a, __m128i b) {
                __m128i v = diff.lanes(a, b); // -255..255
                // The comparison gives all ones for negative lanes and zero for the rest, so the
                // exclusive or complements just the negative ones.
                __m128i under = _mm_cmplt_epi16(v, _mm_setzero_si128());
                // -1 - v is the complement of v.
                return _mm_xor_si128(v, under);
            });
        },
        [&](uint32_t d, uint32_t s) {
            return per_byte(d, s, [&](uint32_t a, uint32_t b, int) {
                int32_t v = diff.byte(a, b);
                return static_cast<uint32_t>(v < 0 ? -1 - v : v);
            });
        });
}

// With the switch at 128 no level counts both sides in full: 127 gives s 127/128 and 128 gives d
// 127/128. The count is rounded down to pairs, with -1 for the whole frame.
void pix_add_sat_fade(uint32_t *dst, const uint32_t *src, int32_t level, int32_t n)
{
    const weighted_mix mix = mix_for(level, 128);
    const int64_t count = pair_count(n);
    const int64_t done = pixel_avx::available() ? pixel_avx::add_sat_fade(dst, src, count, mix.source_weighted, mix.weight) : 0;
    run2(
        dst + done, src + done, count - done,
        [&](__m128i d, __m128i s) { return per_lane(d, s, [&](__m128i a, __m128i b) { return mix.lanes(a, b); }); },
        [&](uint32_t d, uint32_t s) {
            return per_byte(d, s, [&](uint32_t a, uint32_t b, int) {
                int32_t v = mix.byte(a, b);
                return static_cast<uint32_t>(v > 255 ? 255 : v);
            });
        });
}

// Alpha is added and saturated like the colour bytes.
void pix_add_sat(uint32_t *dst, const uint32_t *src)
{
    run2(
        dst, src, frame_pixels(), [](__m128i d, __m128i s) { return _mm_adds_epu8(d, s); },
        [](uint32_t d, uint32_t s) {
            return per_byte(d, s, [](uint32_t a, uint32_t b, int) { return a + b > 255 ? 255u : a + b; });
        });
}

void pix_sub_sat(uint32_t *dst, const uint32_t *src)
{
    run2(
        dst, src, frame_pixels(), [](__m128i d, __m128i s) { return _mm_subs_epu8(d, s); },
        [](uint32_t d, uint32_t s) { return per_byte(d, s, [](uint32_t a, uint32_t b, int) { return a > b ? a - b : 0u; }); });
}

// Writes a - b, although b comes first in the parameters. Each group is loaded from both inputs
// before it is stored, so dst may be the same buffer as a or b.
void pix_sub_sat_into(uint32_t *dst, const uint32_t *b, const uint32_t *a)
{
    const int64_t n = frame_pixels();
    int64_t i = 0;
    for (; i + 4 <= n; i += 4)
        store(dst + i, _mm_subs_epu8(load(a + i), load(b + i)));
    for (; i < n; ++i)
        dst[i] = per_byte(a[i], b[i], [](uint32_t x, uint32_t y, int) { return x > y ? x - y : 0u; });
}

// The top byte of colour is added to alpha as well; with 0 there, alpha stays as it is. The count
// follows pair_count.
void pix_add_colour_sat(uint32_t *dst, uint32_t colour, int32_t n)
{
    const __m128i c = _mm_set1_epi32(static_cast<int32_t>(colour));
    run1(
        dst, pair_count(n), [&](__m128i d) { return _mm_adds_epu8(d, c); },
        [&](uint32_t d) {
            return per_byte(d, colour, [](uint32_t a, uint32_t b, int) { return a + b > 255 ? 255u : a + b; });
        });
}

// Fades in two halves, from dst to the product and then from the product to src. With d = 200 and
// s = 100 the product is 78: level 64 gives 200 - 61 = 139, level 128 gives 78 and level 192 gives
// 78 + 11 = 89.
void pix_multiply_fade(uint32_t *dst, const uint32_t *src, int32_t level)
{
    level = clamp(level, 0, 255);
    const bool towards_product = level < 128;
    // Each half restarts at 0 and ends at 254, so level 255 stops just short of src: 99 in the
    // case of 100 above.
    const int32_t f = towards_product ? 2 * level : 2 * level - 256;
    const __m128i fv = _mm_set1_epi16(static_cast<int16_t>(f));
    const int64_t n = frame_pixels();
    const int64_t done = pixel_avx::available() ? pixel_avx::multiply_fade(dst, src, n, towards_product, f) : 0;
    run2(
        dst + done, src + done, n - done,
        [&](__m128i d, __m128i s) {
            return per_lane(d, s, [&](__m128i a, __m128i b) {
                // A product of two bytes is at most 65025, which fills an unsigned 16-bit lane; an
                // arithmetic shift would take the large ones for negative.
                __m128i m = _mm_srli_epi16(_mm_mullo_epi16(a, b), 8);
                return towards_product ? fade16(a, m, fv) : fade16(m, b, fv);
            });
        },
        [&](uint32_t d, uint32_t s) {
            return per_byte(d, s, [&](uint32_t a, uint32_t b, int) {
                uint32_t m = (a * b) >> 8;
                return towards_product ? fade_byte(a, m, f) : fade_byte(m, b, f);
            });
        });
}

// Division is by 256, not 255, so multiplying by 255 lowers any nonzero byte by one: 255 * 255
// gives 254. Alpha is multiplied too.
void pix_mul(uint32_t *dst, const uint32_t *src)
{
    run2(
        dst, src, frame_pixels(),
        [](__m128i d, __m128i s) {
            return per_lane(d, s, [](__m128i a, __m128i b) { return _mm_srli_epi16(_mm_mullo_epi16(a, b), 8); });
        },
        [](uint32_t d, uint32_t s) { return per_byte(d, s, [](uint32_t a, uint32_t b, int) { return (a * b) >> 8; }); });
}

void pix_mul_colour(uint32_t *frame, uint32_t colour)
{
    // The low half of the repeated colour widens to two copies of it, which line up with the two
    // pixels in either half of v. Its top byte multiplies alpha, so a colour with 0 there clears
    // alpha.
    const __m128i c = lo16(_mm_set1_epi32(static_cast<int32_t>(colour)));
    run1(
        frame, frame_pixels(),
        [&](__m128i v) {
            return _mm_packus_epi16(_mm_srli_epi16(_mm_mullo_epi16(lo16(v), c), 8),
                                    _mm_srli_epi16(_mm_mullo_epi16(hi16(v), c), 8));
        },
        [&](uint32_t v) { return per_byte(v, colour, [](uint32_t a, uint32_t b, int) { return (a * b) >> 8; }); });
}

// dst is only written to: run2 loads its old pixels, but both formulas ignore them. f = 256 copies
// src exactly, and the largest product, 255 * 256 = 65280, still fits a 16-bit lane.
void pix_scale_frame(uint32_t *dst, const uint32_t *src, int32_t f)
{
    f = clamp(f, 0, 256);
    const __m128i fv = _mm_set1_epi16(static_cast<int16_t>(f));
    auto scale16 = [&](__m128i s) { return _mm_srli_epi16(_mm_mullo_epi16(s, fv), 8); };
    run2(
        dst, src, frame_pixels(), [&](__m128i, __m128i s) { return _mm_packus_epi16(scale16(lo16(s)), scale16(hi16(s))); },
        [&](uint32_t d, uint32_t s) {
            return per_byte(d, s, [&](uint32_t, uint32_t b, int) { return (b * static_cast<uint32_t>(f)) >> 8; });
        });
}

// Works on a plane of one byte per pixel, so a step covers sixteen pixels and the frame's pixel
// count is also the byte count.
void pix_scale_bytes(uint8_t *dst, const uint8_t *src, int32_t f)
{
    f = clamp(f, 0, 256);
    const __m128i fv = _mm_set1_epi16(static_cast<int16_t>(f));
    auto scale16 = [&](__m128i s) { return _mm_srli_epi16(_mm_mullo_epi16(s, fv), 8); };
    const int64_t n = frame_pixels();
    int64_t i = 0;
    for (; i + 16 <= n; i += 16) {
        const __m128i s = load(src + i);
        store(dst + i, _mm_packus_epi16(scale16(lo16(s)), scale16(hi16(s))));
    }
    for (; i < n; ++i)
        dst[i] = static_cast<uint8_t>((src[i] * static_cast<uint32_t>(f)) >> 8);
}

// f = 256 gives the full inverse and 0 changes nothing; alpha is inverted along with the colours.
// A byte of 40 at f = 128 becomes 40 + 87 = 127.
void pix_invert_fade(uint32_t *frame, int32_t f)
{
    // Moving towards the inverse is a cross-fade with the source 255 - v.
    f = clamp(f, 0, 256);
    const __m128i fv = _mm_set1_epi16(static_cast<int16_t>(f));
    const __m128i ones = _mm_set1_epi32(-1);
    const int64_t n = frame_pixels();
    const int64_t done = pixel_avx::available() ? pixel_avx::invert_fade(frame, n, f) : 0;
    run1(
        frame + done, n - done,
        [&](__m128i v) {
            return per_lane(v, _mm_xor_si128(v, ones), [&](__m128i a, __m128i b) { return fade16(a, b, fv); });
        },
        [&](uint32_t v) { return per_byte(v, ~v, [&](uint32_t a, uint32_t b, int) { return fade_byte(a, b, f); }); });
}
