// Constant-alpha drawing of one picture in many small parts, for callers that cut a drawing
// into the pieces that can still be seen.
#include "gfx/alpha.h"

#include "core/frames.h"
#include "gfx/blit.h"
#include "gfx/picture.h"
#include "gfx/pixelops_avx2.h"

#include <cstdint>

namespace {

// Whether the part lies inside the frame and the picture, where clipping leaves it as it is.
bool inside(const alpha_part &p, int32_t fw, int32_t fh, int32_t pw, int32_t ph)
{
    return p.w > 0 && p.h > 0 && p.x >= 0 && p.y >= 0 && p.sx >= 0 && p.sy >= 0 &&
           int64_t{p.x} + p.w <= fw && int64_t{p.y} + p.h <= fh && int64_t{p.sx} + p.w <= pw &&
           int64_t{p.sy} + p.h <= ph;
}

// Asks for the cache lines of the first rows of a part, in the frame and in the picture: the
// parts lie rows of a frame apart, beyond what the processor's own prefetchers follow, and each
// would otherwise wait for its first rows at its start.
void prefetch_first_rows(const uint32_t *d, int64_t d_pitch, const uint32_t *s, int64_t s_pitch, int32_t n,
                         int32_t rows)
{
    constexpr int32_t first_rows = 6;
    for (int32_t y = 0; y < rows && y < first_rows; ++y) {
        __builtin_prefetch(d + y * d_pitch);
        __builtin_prefetch(d + y * d_pitch + n - 1);
        __builtin_prefetch(s + y * s_pitch);
        __builtin_prefetch(s + y * s_pitch + n - 1);
    }
}

} // namespace

void img_draw_alpha_parts(const alpha_table &table, uint32_t *dst, const picture *pic, std::span<const alpha_part> parts,
                          uint8_t alpha)
{
    if (!table.built_in || !pixel_avx::available() || !dst || !pic || !pic->pixels) {
        for (const alpha_part &p : parts)
            img_draw_alpha_checked(table, dst, p.x, p.y, p.w, p.h, pic, p.sx, p.sy, 0, alpha);
        return;
    }
    const uint32_t row = (alpha * 255u) >> 9;
    const int32_t fw = render_size.width, fh = render_size.height, pw = pic->width, ph = pic->height;
    const auto *src = reinterpret_cast<const uint32_t *>(pic->pixels);
    // Each part clipped, its first pixels found; the next one is worked out (and its rows asked
    // for) before the one before it is drawn.
    struct clipped {
        uint32_t *d;
        const uint32_t *s;
        int32_t n, rows;
    };
    auto clip = [&](const alpha_part &p, clipped &c) {
        blit_rect r{p.x, p.y, p.w, p.h, p.sx, p.sy};
        if (!inside(p, fw, fh, pw, ph) && !blit_rect_clip(r, pw, ph, fw, fh))
            return false;
        c = {dst + static_cast<int64_t>(r.y) * fw + r.x, src + static_cast<int64_t>(r.sy) * pw + r.sx, r.w, r.h};
        return true;
    };
    clipped pending{};
    bool any = false;
    for (const alpha_part &p : parts) {
        clipped next{};
        if (!clip(p, next))
            continue;
        prefetch_first_rows(next.d, fw, next.s, pw, next.n, next.rows);
        if (any)
            pixel_avx::blend_constant_rect(pending.d, fw, pending.s, pw, pending.n, pending.rows, row);
        pending = next;
        any = true;
    }
    if (any)
        pixel_avx::blend_constant_rect(pending.d, fw, pending.s, pw, pending.n, pending.rows, row);
}
