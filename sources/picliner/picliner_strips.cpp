// The strip set of picliner: every strip blended in turn, a run of equal strips only until it
// no longer changes the frame.
#include "sources/picliner/picliner_strips.h"

#include "core/frames.h"
#include "gfx/blit.h"
#include "gfx/picture.h"
#include "gfx/tables.h"
#include "sources/picliner/picliner_composite.h"

#include <algorithm>

namespace {

// Whether strips a and b blend the same photo pixels at the same alpha into frame row y,
// which both cover.
bool same_in_row(const blit_rect &a, uint8_t a_alpha, const blit_rect &b, uint8_t b_alpha)
{
    return a.x == b.x && a.w == b.w && a.sx == b.sx && a.sy - a.y == b.sy - b.y && a_alpha == b_alpha;
}

} // namespace

void picliner_draw_strips(uint32_t *frame, const picture &p, std::span<const picliner_draw> draws,
                          std::span<const uint8_t> hidden, picliner_strip_work &work)
{
    const int32_t fw = render_size.width, fh = render_size.height;
    const bool built_in = coltab_rows_built_in(128);
    // Equal strips one after the other make one entry with their count.
    work.strips.clear();
    work.alphas.clear();
    work.counts.clear();
    for (size_t k = 0; k < draws.size(); ++k) {
        const picliner_draw &d = draws[k];
        blit_rect r{d.x, d.y, d.w, d.h, d.sx, d.sy};
        if (hidden[k] || !blit_rect_clip(r, p.width, p.height, fw, fh))
            continue;
        const blit_rect *last = work.strips.empty() ? nullptr : &work.strips.back();
        if (last && last->y == r.y && last->h == r.h && same_in_row(*last, work.alphas.back(), r, d.alpha)) {
            ++work.counts.back();
            continue;
        }
        work.strips.push_back(r);
        work.alphas.push_back(d.alpha);
        work.counts.push_back(1);
    }
    // The strips over each row in their order: counted, then placed.
    work.row_start.assign(static_cast<size_t>(fh) + 1, 0);
    for (const blit_rect &r : work.strips)
        for (int32_t y = r.y; y < r.y + r.h; ++y)
            ++work.row_start[static_cast<size_t>(y) + 1];
    for (int32_t y = 0; y < fh; ++y)
        work.row_start[static_cast<size_t>(y) + 1] += work.row_start[static_cast<size_t>(y)];
    work.row_strips.resize(static_cast<size_t>(work.row_start.back()));
    work.row_fill.assign(work.row_start.begin(), work.row_start.end() - 1);
    for (size_t i = 0; i < work.strips.size(); ++i)
        for (int32_t y = work.strips[i].y; y < work.strips[i].y + work.strips[i].h; ++y)
            work.row_strips[static_cast<size_t>(work.row_fill[static_cast<size_t>(y)]++)] = static_cast<int32_t>(i);

    const auto *photo = reinterpret_cast<const uint32_t *>(p.pixels);
    for (int32_t y = 0; y < fh; ++y) {
        uint32_t *row = frame + static_cast<int64_t>(y) * fw;
        const blit_rect *last = nullptr; // the strip that blended the row last
        uint8_t last_alpha = 0;
        bool settled = false;            // and it left the row as it was, blending as the one before it
        for (int32_t k = work.row_start[static_cast<size_t>(y)]; k < work.row_start[static_cast<size_t>(y) + 1]; ++k) {
            const auto i = static_cast<size_t>(work.row_strips[static_cast<size_t>(k)]);
            const blit_rect &r = work.strips[i];
            const uint8_t alpha = work.alphas[i];
            uint32_t *d = row + r.x;
            const uint32_t *s = photo + static_cast<int64_t>(r.sy + y - r.y) * p.width + r.sx;
            for (int32_t n = 0; n < work.counts[i]; ++n) {
                const bool again = last && same_in_row(*last, last_alpha, r, alpha);
                if (again && settled)
                    break;
                if (again) {
                    work.before.assign(d, d + r.w);
                    picliner_composite_row(d, s, r.w, alpha, built_in);
                    settled = std::equal(d, d + r.w, work.before.begin());
                } else {
                    picliner_composite_row(d, s, r.w, alpha, built_in);
                    settled = false;
                }
                last = &r, last_alpha = alpha;
            }
        }
    }
}
