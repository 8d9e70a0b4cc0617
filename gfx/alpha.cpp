// Alpha drawing and compositing through the blend table: two look-ups and one byte
// addition per channel, one pixel loop per mode.
#include "gfx/alpha.h"

#include "gfx/blit_rows.h"
#include "gfx/picture.h"
#include "gfx/pixelops_lanes.h"
#include "gfx/pixelops_avx2.h"
#include "gfx/tables.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <type_traits>

using gfx_detail::channel;
using gfx_detail::for_each_row;
using gfx_detail::with_clipped_rect;

namespace {

// The source value of each channel after the tint, by look-up: u_c = (s_c * t_c) >> 8.
struct tint_tables {
    uint8_t b[256], g[256], r[256];
    explicit tint_tables(uint32_t tint)
    {
        const uint32_t tb = tint & 255, tg = (tint >> 8) & 255, tr = (tint >> 16) & 255;
        for (uint32_t v = 0; v < 256; ++v) {
            b[v] = static_cast<uint8_t>((v * tb) >> 8);
            g[v] = static_cast<uint8_t>((v * tg) >> 8);
            r[v] = static_cast<uint8_t>((v * tr) >> 8);
        }
    }
};

// Mixes source channel values (ub, ug, ur) into d at row h; d's A byte is kept.
inline uint32_t blend(uint32_t d, unsigned h, uint8_t ub, uint8_t ug, uint8_t ur)
{
    const uint8_t *ts = coltab[h];
    const uint8_t *td = coltab[127 - h];
    const uint32_t b = (ts[ub] + td[channel(d, 0)]) & 255;
    const uint32_t g = (ts[ug] + td[channel(d, 8)]) & 255;
    const uint32_t r = (ts[ur] + td[channel(d, 16)]) & 255;
    return (d & 0xFF000000u) | (r << 16) | (g << 8) | b;
}

inline uint32_t blend(uint32_t d, unsigned h, uint32_t s)
{
    return blend(d, h, channel(s, 0), channel(s, 8), channel(s, 16));
}

inline uint32_t blend_tinted(uint32_t d, unsigned h, uint32_t s, const tint_tables &t)
{
    return blend(d, h, t.b[channel(s, 0)], t.g[channel(s, 8)], t.r[channel(s, 16)]);
}

// The blend of two widened pixels with the built-in table: each colour lane becomes
// floor(h s / 127) + floor((127 - h) d / 127) with its pixel's row h (0..127) in all four
// of that pixel's lanes of h16; the alpha lanes keep d.
inline __m128i blend_built_in(__m128i d16, __m128i s16, __m128i h16)
{
    using namespace pixel_lanes;
    const __m128i mixed = _mm_add_epi16(div127(_mm_mullo_epi16(s16, h16)),
                                        div127(_mm_mullo_epi16(d16, _mm_sub_epi16(_mm_set1_epi16(127), h16))));
    return _mm_or_si128(_mm_andnot_si128(alpha_mask16(), mixed), _mm_and_si128(alpha_mask16(), d16));
}

// The modes that weight each pixel by its own alpha, shared by both operations; coverage
// (compositing without a tint) also adds each pixel's (A x alpha) >> 8 to the layer's alpha,
// saturating at 255. The rows come from each_rect(row), which hands row(d, s, n) the rows of
// every rectangle drawn (for_each_row), so that one call draws one or many rectangles.
// known: the table's check when the caller made it (built_in_rows), else -1.
template <typename EachRect>
void draw_own_alpha(EachRect each_rect, uint32_t tint, uint8_t alpha, bool coverage, int known = -1)
{
    using namespace pixel_lanes;
    if (tint) {
        const tint_tables t(tint);
        each_rect([&](uint32_t *d, const uint32_t *s, int n) {
            for (int i = 0; i < n; ++i)
                d[i] = blend_tinted(d[i], channel(s[i], 24) >> 1, s[i], t);
        });
        return;
    }
    auto row_of = [alpha](uint32_t s) { return alpha == 255 ? channel(s, 24) >> 1 : (channel(s, 24) * alpha) >> 9; };
    auto px = [&](uint32_t d, uint32_t s) {
        const uint32_t out = blend(d, row_of(s), s);
        if (!coverage)
            return out;
        const uint32_t a = std::min<uint32_t>(255, channel(out, 24) + ((channel(s, 24) * alpha) >> 8));
        return (out & 0x00FFFFFFu) | (a << 24);
    };
    const __m128i alpha16 = _mm_set1_epi16(alpha);
    // The lanes for each combination of full alpha and coverage, chosen once per call.
    auto rows = [&](auto full, auto with_coverage) {
        auto lanes = [&](__m128i d16, __m128i s16) {
            const __m128i a16 = alpha_spread16(s16);
            const __m128i h16 = full ? _mm_srli_epi16(a16, 1) : _mm_srli_epi16(_mm_mullo_epi16(a16, alpha16), 9);
            __m128i out = blend_built_in(d16, s16, h16);
            if (with_coverage) // the pack to bytes saturates the sum at 255
                out = _mm_add_epi16(out, _mm_and_si128(alpha_mask16(), _mm_srli_epi16(_mm_mullo_epi16(a16, alpha16), 8)));
            return out;
        };
        const bool wide = pixel_avx::available();
        auto wide_rows = [&](uint32_t *d, const uint32_t *s, int n) {
            return wide ? pixel_avx::blend_own_alpha(d, s, n, alpha, with_coverage) : int64_t{0};
        };
        built_in_rows built_in{128, known};
        each_rect([&](uint32_t *d, const uint32_t *s, int n) { built_in.row(d, s, n, lanes, px, wide_rows); });
    };
    using yes = std::true_type;
    using no = std::false_type;
    if (alpha == 255)
        coverage ? rows(yes{}, yes{}) : rows(yes{}, no{});
    else
        coverage ? rows(no{}, yes{}) : rows(no{}, no{});
}

// The constant alpha without a tint, row by row as each_rect hands the rows (as for
// draw_own_alpha); known as for draw_own_alpha.
template <typename EachRect>
void draw_constant_rows(EachRect each_rect, uint8_t alpha, int known)
{
    const unsigned row = (alpha * 255u) >> 9;
    const __m128i h16 = _mm_set1_epi16(static_cast<int16_t>(row));
    const bool wide = pixel_avx::available();
    auto wide_rows = [&](uint32_t *d, const uint32_t *s, int n) {
        return wide ? pixel_avx::blend_constant(d, s, n, row) : int64_t{0};
    };
    pixel_lanes::built_in_rows built_in{128, known};
    each_rect([&](uint32_t *d, const uint32_t *s, int n) {
        built_in.row(
            d, s, n, [&](__m128i d16, __m128i s16) { return blend_built_in(d16, s16, h16); },
            [&](uint32_t dp, uint32_t sp) { return blend(dp, row, sp); }, wide_rows);
    });
}

// The constant alpha without a tint; known as for draw_own_alpha.
void draw_constant_alpha(uint32_t *dst, int32_t x, int32_t y, int32_t w, int32_t h, const picture *pic, int32_t sx,
                         int32_t sy, uint8_t alpha, int known)
{
    const unsigned row = (alpha * 255u) >> 9;
    if (pixel_avx::available() && known == 1) {
        // The wide body takes the whole rectangle at once: the many small stamps of a
        // caller that checked the table pay the set-up once each, not once a row.
        with_clipped_rect<uint32_t>(dst, x, y, w, h, pic, sx, sy,
                                    [&](uint32_t *d, int64_t d_pitch, const uint32_t *s, int64_t s_pitch, int32_t n,
                                        int32_t rows) { pixel_avx::blend_constant_rect(d, d_pitch, s, s_pitch, n, rows, row); });
        return;
    }
    draw_constant_rows([&](auto &&each) { for_each_row<uint32_t>(dst, x, y, w, h, pic, sx, sy, each); }, alpha,
                       known);
}

// The rows of one rectangle, clipped as the blits clip.
auto one_rect(uint32_t *dst, int32_t x, int32_t y, int32_t w, int32_t h, const picture *pic, int32_t sx, int32_t sy)
{
    return [=](auto &&row) { for_each_row<uint32_t>(dst, x, y, w, h, pic, sx, sy, row); };
}

} // namespace

alpha_table alpha_table_check()
{
    return {coltab_rows_built_in(128)};
}

void img_draw_alpha_checked(const alpha_table &table, uint32_t *dst, int32_t x, int32_t y, int32_t w, int32_t h,
                            const picture *pic, int32_t sx, int32_t sy, uint8_t use_alpha, uint8_t alpha)
{
    const int known = table.built_in ? 1 : 0;
    if (use_alpha)
        draw_own_alpha(one_rect(dst, x, y, w, h, pic, sx, sy), 0, alpha, false, known);
    else
        draw_constant_alpha(dst, x, y, w, h, pic, sx, sy, alpha, known);
}

// Flattened: the mode's set-up and row loops inlined into this one call, since a segment of a
// few pixels otherwise costs more in calls than in blends.
__attribute__((flatten)) void img_draw_alpha_span(const alpha_table &table, uint32_t *d, const uint32_t *s, int32_t n,
                                                  uint8_t use_alpha, uint8_t alpha)
{
    if (n <= 0)
        return;
    const int known = table.built_in ? 1 : 0;
    auto the_span = [=](auto &&row) { row(d, s, n); };
    if (use_alpha)
        draw_own_alpha(the_span, 0, alpha, false, known);
    else
        draw_constant_rows(the_span, alpha, known);
}

void img_draw_alpha_row(const alpha_table &table, uint32_t *dst, const uint32_t *src, const uint8_t *alpha, int32_t n)
{
    using namespace pixel_lanes;
    // A pixel's blend row is (A x alpha) >> 9, and A >> 1 at alpha 255, which is A x 256 >> 9.
    auto factor = [](uint8_t a) { return a == 255 ? 256u : a; };
    int32_t i = 0;
    if (table.built_in) {
        if (pixel_avx::available())
            i = static_cast<int32_t>(pixel_avx::blend_alpha_row(dst, src, alpha, n));
        for (; i + 4 <= n; i += 4) {
            uint32_t four;
            std::memcpy(&four, alpha + i, 4);
            const __m128i a8 = _mm_cvtsi32_si128(static_cast<int32_t>(four));
            __m128i a16 = _mm_unpacklo_epi8(a8, _mm_setzero_si128());
            a16 = _mm_sub_epi16(a16, _mm_cmpeq_epi16(a16, _mm_set1_epi16(255)));
            const __m128i pairs = _mm_unpacklo_epi16(a16, a16); // a0 a0 a1 a1 a2 a2 a3 a3
            const __m128i f_lo = _mm_unpacklo_epi32(pairs, pairs), f_hi = _mm_unpackhi_epi32(pairs, pairs);
            auto lanes = [](__m128i d16, __m128i s16, __m128i f16) {
                const __m128i h16 = _mm_srli_epi16(_mm_mullo_epi16(alpha_spread16(s16), f16), 9);
                return blend_built_in(d16, s16, h16);
            };
            const __m128i d = load(dst + i), s = load(src + i);
            store(dst + i, _mm_packus_epi16(lanes(lo16(d), lo16(s), f_lo), lanes(hi16(d), hi16(s), f_hi)));
        }
    }
    for (; i < n; ++i)
        dst[i] = blend(dst[i], (channel(src[i], 24) * factor(alpha[i])) >> 9, src[i]);
}

void img_draw_alpha_rows(const alpha_table &table, uint32_t *dst, int64_t dst_pitch, const uint32_t *src,
                         int64_t src_pitch, const uint8_t *alpha, int32_t n, int32_t rows)
{
    if (table.built_in && pixel_avx::available() &&
        pixel_avx::blend_alpha_rows(dst, dst_pitch, src, src_pitch, alpha, n, rows))
        return;
    for (int32_t y = 0; y < rows; ++y)
        img_draw_alpha_row(table, dst + y * dst_pitch, src + y * src_pitch, alpha, n);
}

void img_draw_alpha(uint32_t *dst, int32_t x, int32_t y, int32_t w, int32_t h,
                    const picture *pic, int32_t sx, int32_t sy, uint8_t use_alpha,
                    uint32_t tint, uint8_t alpha)
{
    if (use_alpha) {
        draw_own_alpha(one_rect(dst, x, y, w, h, pic, sx, sy), tint, alpha, false);
    } else if (tint) {
        const tint_tables t(tint);
        for_each_row<uint32_t>(dst, x, y, w, h, pic, sx, sy, [&](uint32_t *d, const uint32_t *s, int n) {
            for (int i = 0; i < n; ++i)
                d[i] = blend_tinted(d[i], 127, s[i], t);
        });
    } else {
        draw_constant_alpha(dst, x, y, w, h, pic, sx, sy, alpha, -1);
    }
}

// Part of the drawing library's interface, kept as the plain path that picliner's column and
// strip draws are held to, although only the tests call it now.
void img_composite(uint32_t *dst, int32_t x, int32_t y, int32_t w, int32_t h,
                   const picture *pic, int32_t sx, int32_t sy, uint8_t use_alpha,
                   uint32_t tint, uint8_t alpha)
{
    if (!use_alpha) {
        for_each_row<uint32_t>(dst, x, y, w, h, pic, sx, sy, [](uint32_t *d, const uint32_t *s, int n) {
            if (n > 24 && (d + n <= s || s + n <= d))
                std::memcpy(d, s, static_cast<size_t>(n) * 4);
            else
                for (int i = 0; i < n; ++i)
                    d[i] = s[i];
        });
    } else {
        // Without a tint the layer's alpha collects each pixel's coverage.
        draw_own_alpha(one_rect(dst, x, y, w, h, pic, sx, sy), tint, alpha, tint == 0);
    }
}

std::vector<picture_run> img_alpha_runs(const picture &pic)
{
    std::vector<picture_run> runs;
    if (pic.type != 2 || !pic.pixels || pic.width <= 0 || pic.height <= 0)
        return runs;
    const auto *px = reinterpret_cast<const uint32_t *>(pic.pixels);
    for (int32_t y = 0; y < pic.height; ++y) {
        const uint32_t *row = px + static_cast<int64_t>(y) * pic.width;
        int32_t x = 0;
        while (x < pic.width) {
            while (x < pic.width && (row[x] >> 25) == 0)
                ++x;
            const int32_t first = x;
            while (x < pic.width && (row[x] >> 25) != 0)
                ++x;
            if (x > first)
                runs.push_back({y, first, x - first});
        }
    }
    return runs;
}

void img_draw_alpha_runs(uint32_t *dst, int32_t x, int32_t y, const picture *pic, std::span<const picture_run> runs)
{
    if (!coltab_ends_exact()) {
        img_draw_alpha(dst, x, y, -1, -1, pic, 0, 0, 1, 0, 255);
        return;
    }
    const auto each_run = [&](auto &&row) {
        for (const picture_run &r : runs)
            for_each_row<uint32_t>(dst, x + r.x, y + r.y, r.n, 1, pic, r.x, r.y, row);
    };
    draw_own_alpha(each_run, 0, 255, false);
}

void img_set_alpha(picture *pic, uint8_t value)
{
    if (!pic || !pic->pixels || pic->width <= 0 || pic->height <= 0)
        return;
    const int64_t n = int64_t(pic->width) * pic->height;
    for (int64_t i = 0; i < n; ++i)
        pic->pixels[i * 4 + 3] = value;
}

void img_alpha_from_grey(picture *pic, picture *grey, uint8_t keep)
{
    if (!pic || !grey)
        return;
    if (pic->pixels && grey->pixels && pic->width > 0 && pic->height > 0 &&
        grey->width > 0 && grey->height > 0) {
        // Never read past the mask: a smaller mask sets only the pixels it covers.
        const int64_t n = std::min(int64_t(pic->width) * pic->height,
                                   int64_t(grey->width) * grey->height);
        for (int64_t i = 0; i < n; ++i)
            pic->pixels[i * 4 + 3] = grey->pixels[i];
    }
    if (!keep) {
        std::free(grey->pixels);
        grey->pixels = nullptr;
    }
}
