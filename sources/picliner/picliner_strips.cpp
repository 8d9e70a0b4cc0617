// The strip set of picliner: every strip blended in turn, a run of equal strips only until it
// no longer changes the frame.
#include "sources/picliner/picliner_strips.h"

#include "core/frames.h"
#include "gfx/blit.h"
#include "gfx/picture.h"
#include "gfx/tables.h"
#include "sources/picliner/picliner_composite.h"

#include <cstring>

namespace {

// A strip clipped as the blits clip; false when none of it lies in the frame and the photo.
bool clip(const picliner_draw &d, const picture &p, blit_rect &r)
{
    r = blit_rect{d.x, d.y, d.w, d.h, d.sx, d.sy};
    return blit_rect_clip(r, p.width, p.height, render_size.width, render_size.height);
}

void draw(uint32_t *frame, const picture &p, const blit_rect &r, uint8_t alpha, bool built_in)
{
    const auto *photo = reinterpret_cast<const uint32_t *>(p.pixels);
    for (int32_t y = 0; y < r.h; ++y)
        picliner_composite_row(frame + static_cast<int64_t>(r.y + y) * render_size.width + r.x,
                               photo + static_cast<int64_t>(r.sy + y) * p.width + r.sx, r.w, alpha, built_in);
}

bool same(const picliner_draw &a, const picliner_draw &b)
{
    return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h && a.sx == b.sx && a.sy == b.sy &&
           a.alpha == b.alpha;
}

} // namespace

void picliner_draw_strips(uint32_t *frame, const picture &p, std::span<const picliner_draw> draws,
                          std::span<const uint8_t> hidden, std::vector<uint32_t> &before)
{
    const int32_t fw = render_size.width;
    const bool built_in = coltab_rows_built_in(128);
    const picliner_draw *last = nullptr; // the strip drawn last
    bool settled = false;                // and it left the frame as it was
    for (size_t k = 0; k < draws.size(); ++k) {
        const picliner_draw &d = draws[k];
        blit_rect r;
        if (hidden[k] || (last && same(*last, d) && settled))
            continue;
        if (!clip(d, p, r)) {
            last = &d, settled = true; // draws nothing, now or again
            continue;
        }
        if (!last || !same(*last, d)) {
            draw(frame, p, r, d.alpha, built_in);
            last = &d, settled = false;
            continue;
        }
        // The strip once more: its rows compared with what they held before it.
        const size_t row_bytes = static_cast<size_t>(r.w) * sizeof(uint32_t);
        before.resize(static_cast<size_t>(r.w) * static_cast<size_t>(r.h));
        uint32_t *top = frame + static_cast<int64_t>(r.y) * fw + r.x;
        for (int32_t y = 0; y < r.h; ++y)
            std::memcpy(before.data() + static_cast<size_t>(y) * r.w, top + static_cast<int64_t>(y) * fw, row_bytes);
        draw(frame, p, r, d.alpha, built_in);
        settled = true;
        for (int32_t y = 0; settled && y < r.h; ++y)
            settled = std::memcmp(before.data() + static_cast<size_t>(y) * r.w, top + static_cast<int64_t>(y) * fw,
                                  row_bytes) == 0;
    }
}
