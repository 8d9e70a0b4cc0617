// The dot sprites of the dots passes and the merge, drawn over only the pixels they can change.
//
// A sprite pixel blends into the frame at the blend row (A x alpha) >> 9 (A >> 1 at alpha
// 255). Where that row is 0 and the table's rows are the built-in ones, the pixel's three
// colour bytes become 0 + d (row 0 adds nothing, row 127 keeps d) and its A byte is never
// written, so the frame keeps the pixel. A soft dot fades out over a wide rim: at the dots'
// usual alpha of 16 its rows are 0 wherever A is below 32, some two fifths of the largest
// sprite. Per sprite size and alpha, each sprite row keeps the columns from its first to its
// last pixel of a row above 0; only those are drawn, each pixel as img_draw_alpha_checked
// draws it, so the picture is the same.
#include "sources/mk3d/mk3d.h"

#include "core/frames.h"
#include "gfx/builtin_blend.h"
#include "gfx/alpha.h"
#include "gfx/picture.h"
#include "gfx/tables.h"
#include "gfx/vector_lanes.h"

#include <immintrin.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <span>

namespace {

// The side of the largest dot sprite (3 k + 8 pixels for size k).
constexpr int32_t dot_side_max = 3 * (dot_size_count - 1) + 8;

// One sprite size's rows at one alpha: row r draws columns first[r] .. end[r] - 1.
struct dot_rows {
    bool made = false;
    uint8_t alpha = 0;
    int32_t width = 0, height = 0;
    std::array<int16_t, dot_side_max> first{}, end{};
};

// Per render channel (a deck row draws on one thread) and sprite size, the rows of the last
// few alphas met: a frame's dots passes and merge draw at up to three alphas.
constexpr int alphas_kept = 4;
struct size_rows {
    std::array<dot_rows, alphas_kept> at;
    int replace_next = 0;
};
size_rows dot_rows_of[mk3d_channel_count][dot_size_count];

uint32_t blend_row(uint32_t a, uint8_t alpha)
{
    return alpha == 255 ? a >> 1 : (a * alpha) >> 9;
}

// The rows of sprite size k at alpha, worked out from the sprite's A bytes. Every colour's
// sprite of one size has the same A bytes (gfx/tables.h), so any of them serves.
const dot_rows &rows_at(int c, int32_t k, const picture &sprite, uint8_t alpha)
{
    size_rows &kept = dot_rows_of[c][k];
    for (const dot_rows &r : kept.at)
        if (r.made && r.alpha == alpha && r.width == sprite.width && r.height == sprite.height)
            return r;
    dot_rows &r = kept.at[kept.replace_next];
    kept.replace_next = (kept.replace_next + 1) % alphas_kept;
    r.made = true;
    r.alpha = alpha;
    r.width = sprite.width;
    r.height = sprite.height;
    const auto *px = reinterpret_cast<const uint32_t *>(sprite.pixels);
    for (int32_t y = 0; y < sprite.height; ++y) {
        const uint32_t *row = px + static_cast<int64_t>(y) * sprite.width;
        int32_t first = sprite.width, last = -1;
        for (int32_t x = 0; x < sprite.width; ++x)
            if (blend_row(row[x] >> 24, alpha) != 0) {
                first = std::min(first, x);
                last = x;
            }
        r.first[y] = static_cast<int16_t>(last >= 0 ? first : 0);
        r.end[y] = static_cast<int16_t>(last + 1);
    }
    return r;
}

// Sixteen pixels of a sprite row sv blended into dv through their own alpha at alpha, with the
// built-in table: each colour byte becomes floor(h s / 127) + floor((127 - h) d / 127) with
// the pixel's row h = (A x alpha) >> 9 (A >> 1 at alpha 255, which is (A x 256) >> 9), d's A
// byte kept: the bytes img_draw_alpha_span gives. The bytes are taken in pairs, B with R and
// G with A, one 16-bit lane each, so no widening is needed: A x 256 is below 2^16, each
// product at most 127 x 255 and each sum at most 255.
__attribute__((target("avx512f,avx512bw"))) inline __m512i blend_own16(__m512i dv, __m512i sv, __m512i factor)
{
    const __m512i low_bytes = _mm512_set1_epi32(0x00FF00FF), top_row = _mm512_set1_epi16(127);
    // Byte 2 of each pixel (h, at most 127) into both of its lanes (the shuffle counts bytes
    // within each 128-bit quarter).
    const __m512i h_to_both = _mm512_set4_epi32(static_cast<int32_t>(0x800E800Eu), static_cast<int32_t>(0x800A800Au),
                                                static_cast<int32_t>(0x80068006u), static_cast<int32_t>(0x80028002u));
    const __m512i s_ga = _mm512_srli_epi16(sv, 8);
    // factor is 0 in each pixel's low lane: the G lane gives 0, the A lane h.
    const __m512i h = _mm512_shuffle_epi8(_mm512_srli_epi16(_mm512_mullo_epi16(s_ga, factor), 9), h_to_both);
    const __m512i hd = _mm512_sub_epi16(top_row, h);
    const auto div127 = [](__m512i v) { return builtin_blend_div127_avx512(v); };
    const __m512i br = _mm512_add_epi16(div127(_mm512_mullo_epi16(_mm512_and_si512(sv, low_bytes), h)),
                                        div127(_mm512_mullo_epi16(_mm512_and_si512(dv, low_bytes), hd)));
    const __m512i ga = _mm512_add_epi16(div127(_mm512_mullo_epi16(s_ga, h)),
                                        div127(_mm512_mullo_epi16(_mm512_srli_epi16(dv, 8), hd)));
    // B and R from br, G from ga's low lane, A from d.
    return _mm512_ternarylogic_epi32(_mm512_set1_epi32(0x00FFFFFF), _mm512_or_si512(br, _mm512_slli_epi16(ga, 8)), dv,
                                     0xCA);
}

// n pixels of a sprite row s blended into d as blend_own16 blends them, sixteen at a time,
// the last ones under a mask.
__attribute__((target("avx512f,avx512bw"))) void blend_row_avx512(uint32_t *d, const uint32_t *s, int32_t n,
                                                                  uint8_t alpha)
{
    const __m512i factor = _mm512_set1_epi32(static_cast<int32_t>((alpha == 255 ? 256u : alpha) << 16));
    int32_t i = 0;
    for (; i + 16 <= n; i += 16)
        _mm512_storeu_si512(d + i, blend_own16(_mm512_loadu_si512(d + i), _mm512_loadu_si512(s + i), factor));
    if (i < n) {
        const auto mask = static_cast<__mmask16>((1u << (n - i)) - 1);
        _mm512_mask_storeu_epi32(d + i, mask,
                                 blend_own16(_mm512_maskz_loadu_epi32(mask, d + i), _mm512_maskz_loadu_epi32(mask, s + i),
                                             factor));
    }
}

// Whether the rows of sprite_index can be drawn through dot_rows: the built-in table, a
// channel of the renderer and a sprite of its size's side.
bool rows_known(const alpha_table &table, int c, int32_t sprite_index)
{
    const picture &sprite = dot_sprites[sprite_index];
    const int32_t k = sprite_index % dot_size_count;
    return table.built_in && c >= 0 && c < mk3d_channel_count && sprite.type == 2 && sprite.pixels &&
           sprite.width == 3 * k + 8 && sprite.height == sprite.width;
}

// Rows top .. bottom - 1 of the sprite at (x, y), those inside the frame (64-bit: x and y
// may lie far off).
void draw_rows(const alpha_table &table, uint32_t *frame, int c, const mk3d_dot_place &d, int64_t top,
               int64_t bottom, bool wide)
{
    const picture &sprite = dot_sprites[d.sprite];
    const dot_rows &rows = rows_at(c, d.sprite % dot_size_count, sprite, d.alpha);
    const int64_t fw = render_size.width, fh = render_size.height;
    const auto *px = reinterpret_cast<const uint32_t *>(sprite.pixels);
    top = std::max({top, int64_t{0}, -int64_t{d.y}});
    bottom = std::min({bottom, int64_t{sprite.height}, fh - d.y});
    const int64_t left = std::max<int64_t>(0, -int64_t{d.x}), right = std::min<int64_t>(sprite.width, fw - d.x);
    for (int64_t r = top; r < bottom; ++r) {
        const int64_t from = std::max<int64_t>(rows.first[r], left), to = std::min<int64_t>(rows.end[r], right);
        if (from >= to)
            continue;
        uint32_t *at = frame + (d.y + r) * fw + d.x + from;
        const uint32_t *from_sprite = px + r * sprite.width + from;
        const auto count = static_cast<int32_t>(to - from);
        if (wide)
            blend_row_avx512(at, from_sprite, count, d.alpha);
        else
            img_draw_alpha_span(table, at, from_sprite, count, 1, d.alpha);
    }
}

// Frame rows drawn together: each band takes every sprite that reaches it, in order, while
// its rows stay in the cache.
constexpr int64_t band_rows = 16;

} // namespace

void mk3d_draw_dots(const alpha_table &table, uint32_t *frame, int c, std::span<const mk3d_dot_place> dots)
{
    bool known = frame != nullptr && c >= 0 && c < mk3d_channel_count;
    int64_t top = INT64_MAX, bottom = INT64_MIN;
    for (const mk3d_dot_place &d : dots) {
        known = known && rows_known(table, c, d.sprite);
        top = std::min(top, int64_t{d.y});
        bottom = std::max(bottom, int64_t{d.y} + dot_sprites[d.sprite].height);
    }
    if (!known) {
        for (const mk3d_dot_place &d : dots)
            img_draw_alpha_checked(table, frame, d.x, d.y, -1, -1, &dot_sprites[d.sprite], 0, 0, 1, d.alpha);
        return;
    }
    // Each pixel takes the sprites that reach it in their order, as sprite by sprite.
    top = std::max<int64_t>(top, 0);
    bottom = std::min<int64_t>(bottom, render_size.height);
    const bool wide = mk3d_pass_settings[c].lanes == vector_lanes::lanes::avx512;
    for (int64_t band = top; band < bottom; band += band_rows)
        for (const mk3d_dot_place &d : dots)
            if (d.y < band + band_rows && int64_t{d.y} + dot_sprites[d.sprite].height > band)
                draw_rows(table, frame, c, d, band - d.y, band + band_rows - d.y, wide);
}
