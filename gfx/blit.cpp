// The clipped blits: one clipping rule, one row walk, a per-pixel rule per member.
#include "gfx/blit.h"

#include "core/frames.h"
#include "gfx/blit_rows.h"
#include "gfx/picture.h"
#include "gfx/pixelops_lanes.h"
#include "gfx/pixelops_avx2.h"
#include "gfx/tables.h"

#include <cstring>

using gfx_detail::channel;
using gfx_detail::for_each_row;

bool blit_rect_clip(blit_rect &r, int32_t pw, int32_t ph, int32_t fw, int32_t fh)
{
    // 64-bit arithmetic: sums of far-off positions and sizes must not wrap.
    int64_t x = r.x, y = r.y, w = r.w, h = r.h, sx = r.sx, sy = r.sy;
    if (w == -1)
        w = pw;
    if (h == -1)
        h = ph;
    if (x + w < 0 || x >= fw || y + h < 0 || y >= fh || w <= 0 || h <= 0)
        return false;
    if (x < 0) {
        sx -= x;
        w += x;
        x = 0;
    }
    if (y < 0) {
        sy -= y;
        h += y;
        y = 0;
    }
    // A source start left of or above the picture: those columns and rows do not exist,
    // so they are skipped and the rest lands where it would have landed.
    if (sx < 0) {
        x -= sx;
        w += sx;
        sx = 0;
    }
    if (sy < 0) {
        y -= sy;
        h += sy;
        sy = 0;
    }
    if (sx > pw || sy > ph)
        return false;
    if (sx + w > pw)
        w = pw - sx;
    if (sy + h > ph)
        h = ph - sy;
    if (w <= 0 || h <= 0)
        return false;
    if (x + w > fw)
        w = fw - x;
    if (y + h > fh)
        h = fh - y;
    if (w <= 0 || h <= 0)
        return false;
    r = blit_rect{static_cast<int32_t>(x), static_cast<int32_t>(y), static_cast<int32_t>(w),
                  static_cast<int32_t>(h), static_cast<int32_t>(sx), static_cast<int32_t>(sy)};
    return true;
}

namespace {

// S[i] = min(i, 255) for i = 0..511: a saturating byte sum by look-up.
struct saturation_table {
    uint8_t v[512];
    saturation_table()
    {
        for (int i = 0; i < 512; ++i)
            v[i] = static_cast<uint8_t>(i < 256 ? i : 255);
    }
};

// Applies a per-channel byte table t[s][d] style rule to B, G and R, keeping d's A.
template <typename Mix>
inline uint32_t mix_bgr(uint32_t d, uint32_t s, Mix &&mix)
{
    uint32_t b = mix(channel(s, 0), channel(d, 0));
    uint32_t g = mix(channel(s, 8), channel(d, 8));
    uint32_t r = mix(channel(s, 16), channel(d, 16));
    return (d & 0xFF000000u) | (r << 16) | (g << 8) | b;
}

} // namespace

void img_blit(uint32_t *dst, int32_t x, int32_t y, int32_t w, int32_t h, const picture *pic,
              int32_t sx, int32_t sy)
{
    for_each_row<uint32_t>(dst, x, y, w, h, pic, sx, sy, [](uint32_t *d, const uint32_t *s, int n) {
        // A block copy where the rows are apart; a forward pixel copy where they overlap
        // (a picture drawn onto its own pixels), which gives the same result as copying
        // pixel by pixel.
        bool apart = d + n <= s || s + n <= d;
        if (apart && n > 24) {
            std::memcpy(d, s, static_cast<size_t>(n) * 4);
        } else {
            for (int i = 0; i < n; ++i)
                d[i] = s[i];
        }
    });
}

namespace {

// min(d + s, 255) in each of B, G and R, d's A kept: four byte lanes in one word, with no
// carry between them, so the compiler can run the loop on whole vectors.
inline uint32_t add_saturated_bgr(uint32_t d, uint32_t s)
{
    s &= 0x00FFFFFFu;
    uint32_t sum = (d & 0x7F7F7F7Fu) + (s & 0x7F7F7F7Fu);           // bit 7: carry of the low bits
    const uint32_t over = ((d & s) | ((d | s) & sum)) & 0x80808080u; // lanes whose sum passes 255
    sum ^= (d ^ s) & 0x80808080u;                                    // the lane sums mod 256
    return sum | (over >> 7) * 0xFFu;
}

} // namespace

void img_blit_add(uint32_t *dst, int32_t x, int32_t y, int32_t w, int32_t h, const picture *pic,
                  int32_t sx, int32_t sy)
{
    for_each_row<uint32_t>(dst, x, y, w, h, pic, sx, sy, [](uint32_t *d, const uint32_t *s, int n) {
        for (int i = 0; i < n; ++i)
            d[i] = add_saturated_bgr(d[i], s[i]);
    });
}

void img_blit_add_scaled(uint32_t *dst, int32_t x, int32_t y, int32_t w, int32_t h,
                         const picture *pic, int32_t sx, int32_t sy, int32_t f)
{
    const saturation_table sat;
    const uint32_t factor = static_cast<uint32_t>(f) & 255;
    uint8_t scale[256];
    for (uint32_t v = 0; v < 256; ++v)
        scale[v] = static_cast<uint8_t>((v * factor) >> 8);
    for_each_row<uint32_t>(dst, x, y, w, h, pic, sx, sy, [&](uint32_t *d, const uint32_t *s, int n) {
        for (int i = 0; i < n; ++i)
            d[i] = mix_bgr(d[i], s[i], [&](uint8_t a, uint8_t b) { return sat.v[scale[a] + b]; });
    });
}

void img_blit_coltab(uint32_t *dst, int32_t x, int32_t y, int32_t w, int32_t h,
                     const picture *pic, int32_t sx, int32_t sy)
{
    using namespace pixel_lanes;
    auto px = [](uint32_t d, uint32_t s) { return mix_bgr(d, s, [](uint8_t a, uint8_t b) { return coltab[a][b]; }); };
    // With the built-in table each colour byte becomes min(255, floor(s d / 127)): the
    // product held to 127 x 255 first gives the same floor.
    auto lanes = [](__m128i d16, __m128i s16) {
        const __m128i product = _mm_mullo_epi16(d16, s16);
        const __m128i held = _mm_sub_epi16(product, _mm_subs_epu16(product, _mm_set1_epi16(127 * 255)));
        return _mm_or_si128(_mm_andnot_si128(alpha_mask16(), div127(held)), _mm_and_si128(alpha_mask16(), d16));
    };
    const bool wide = pixel_avx::available();
    auto wide_rows = [wide](uint32_t *d, const uint32_t *s, int n) {
        return wide ? pixel_avx::coltab_products(d, s, n) : int64_t{0};
    };
    built_in_rows built_in{256};
    for_each_row<uint32_t>(dst, x, y, w, h, pic, sx, sy,
                           [&](uint32_t *d, const uint32_t *s, int n) { built_in.row(d, s, n, lanes, px, wide_rows); });
}

void img_blit_add_fold(int32_t x, int32_t y, int32_t w, int32_t h, const picture *pic,
                       int32_t sx, int32_t sy)
{
    // Entries 0..255 are the identity, entry 256 + k is 255 - k: sums above 255 fold down.
    uint8_t fold[512];
    for (int i = 0; i < 512; ++i)
        fold[i] = static_cast<uint8_t>(i < 256 ? i : 511 - i);
    for_each_row<uint32_t>(work_frame, x, y, w, h, pic, sx, sy, [&](uint32_t *d, const uint32_t *s, int n) {
        for (int i = 0; i < n; ++i)
            d[i] = mix_bgr(d[i], s[i], [&](uint8_t a, uint8_t b) { return fold[a + b]; });
    });
}

void img_blit_keyed(uint32_t *dst, int32_t x, int32_t y, int32_t w, int32_t h,
                    const picture *pic, int32_t sx, int32_t sy, uint32_t key)
{
    const uint32_t skip = key | 0xFF000000u;
    for_each_row<uint32_t>(dst, x, y, w, h, pic, sx, sy, [&](uint32_t *d, const uint32_t *s, int n) {
        for (int i = 0; i < n; ++i)
            if (s[i] != skip)
                d[i] = s[i];
    });
}

void img_blit_grey(uint32_t *dst, int32_t x, int32_t y, int32_t w, int32_t h,
                   const picture *pic, int32_t sx, int32_t sy)
{
    for_each_row<uint8_t>(dst, x, y, w, h, pic, sx, sy, [](uint32_t *d, const uint8_t *s, int n) {
        for (int i = 0; i < n; ++i)
            d[i] = s[i] * 0x010101u;
    });
}

void img_blit_grey_keyed(uint32_t *dst, int32_t x, int32_t y, int32_t w, int32_t h,
                         const picture *pic, int32_t sx, int32_t sy, uint32_t key)
{
    const uint8_t skip = static_cast<uint8_t>(key);
    for_each_row<uint8_t>(dst, x, y, w, h, pic, sx, sy, [&](uint32_t *d, const uint8_t *s, int n) {
        for (int i = 0; i < n; ++i)
            if (s[i] != skip)
                d[i] = s[i] * 0x010101u;
    });
}

void img_blit_grey_tinted(uint32_t *dst, int32_t x, int32_t y, int32_t w, int32_t h,
                          const picture *pic, int32_t sx, int32_t sy, const uint8_t *rgb)
{
    if (!rgb)
        return;
    uint32_t tint[256];
    for (uint32_t v = 0; v < 256; ++v)
        tint[v] = (v * rgb[0] / 255) << 16 | (v * rgb[1] / 255) << 8 | (v * rgb[2] / 255);
    for_each_row<uint8_t>(dst, x, y, w, h, pic, sx, sy, [&](uint32_t *d, const uint8_t *s, int n) {
        for (int i = 0; i < n; ++i)
            d[i] = tint[s[i]];
    });
}

void img_blit_grey_add_tinted(uint32_t *dst, int32_t x, int32_t y, int32_t w, int32_t h,
                              const picture *pic, int32_t sx, int32_t sy, int32_t f,
                              const uint8_t *rgb)
{
    const saturation_table sat;
    const uint32_t factor = static_cast<uint32_t>(f) & 255;
    uint8_t scale[256];
    for (uint32_t v = 0; v < 256; ++v)
        scale[v] = static_cast<uint8_t>((v * factor) >> 8);
    // Per-channel additions: the tint tables with a colour, the scaled value itself without.
    uint8_t tb[256], tg[256], tr[256];
    for (uint32_t u = 0; u < 256; ++u) {
        tb[u] = static_cast<uint8_t>(rgb ? u * rgb[2] / 255 : u);
        tg[u] = static_cast<uint8_t>(rgb ? u * rgb[1] / 255 : u);
        tr[u] = static_cast<uint8_t>(rgb ? u * rgb[0] / 255 : u);
    }
    for_each_row<uint8_t>(dst, x, y, w, h, pic, sx, sy, [&](uint32_t *d, const uint8_t *s, int n) {
        for (int i = 0; i < n; ++i) {
            const uint8_t u = scale[s[i]];
            const uint32_t p = d[i];
            d[i] = (p & 0xFF000000u) | uint32_t(sat.v[channel(p, 16) + tr[u]]) << 16 |
                   uint32_t(sat.v[channel(p, 8) + tg[u]]) << 8 | sat.v[channel(p, 0) + tb[u]];
        }
    });
}

void img_blit_grey_alpha(uint32_t *dst, int32_t x, int32_t y, int32_t w, int32_t h,
                         const picture *pic, int32_t sx, int32_t sy, uint8_t a)
{
    if (a == 255) {
        img_blit_grey(dst, x, y, w, h, pic, sx, sy);
        return;
    }
    const uint8_t *ts = coltab[a / 2];
    const uint8_t *td = coltab[127 - a / 2];
    for_each_row<uint8_t>(dst, x, y, w, h, pic, sx, sy, [&](uint32_t *d, const uint8_t *s, int n) {
        for (int i = 0; i < n; ++i) {
            const uint8_t v = ts[s[i]];
            d[i] = mix_bgr(d[i], 0, [&](uint8_t, uint8_t b) { return uint8_t(v + td[b]); });
        }
    });
}
