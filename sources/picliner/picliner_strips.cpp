// The strip set of picliner: every strip blended in turn, a run of equal strips only until it
// no longer changes the frame.
#include "sources/picliner/picliner_strips.h"

#include "core/frames.h"
#include "gfx/alpha.h"
#include "gfx/blit.h"
#include "gfx/picture.h"

#include <cstring>

namespace {

bool same(const picliner_draw &a, const picliner_draw &b)
{
    return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h && a.sx == b.sx && a.sy == b.sy &&
           a.alpha == b.alpha;
}

} // namespace

void picliner_draw_strips(uint32_t *frame, const picture &p, std::span<const picliner_draw> draws,
                          std::span<const uint8_t> hidden, std::vector<uint32_t> &before)
{
    const int32_t fw = render_size.width, fh = render_size.height;
    const picliner_draw *last = nullptr; // the strip drawn last
    bool settled = false;                // and it left the frame as it was
    for (size_t k = 0; k < draws.size(); ++k) {
        const picliner_draw &d = draws[k];
        if (hidden[k])
            continue;
        const bool again = last && same(*last, d);
        if (!again) {
            img_composite(frame, d.x, d.y, d.w, d.h, &p, d.sx, d.sy, 1, 0, d.alpha);
            last = &d, settled = false;
            continue;
        }
        if (settled)
            continue;
        // The strip once more: its rows compared with what they held before it.
        blit_rect r{d.x, d.y, d.w, d.h, d.sx, d.sy};
        if (!blit_rect_clip(r, p.width, p.height, fw, fh)) {
            settled = true;
            continue;
        }
        const size_t row_bytes = static_cast<size_t>(r.w) * sizeof(uint32_t);
        before.resize(static_cast<size_t>(r.w) * static_cast<size_t>(r.h));
        uint32_t *top = frame + static_cast<int64_t>(r.y) * fw + r.x;
        for (int32_t y = 0; y < r.h; ++y)
            std::memcpy(before.data() + static_cast<size_t>(y) * r.w, top + static_cast<int64_t>(y) * fw, row_bytes);
        img_composite(frame, d.x, d.y, d.w, d.h, &p, d.sx, d.sy, 1, 0, d.alpha);
        settled = true;
        for (int32_t y = 0; settled && y < r.h; ++y)
            settled = std::memcmp(before.data() + static_cast<size_t>(y) * r.w, top + static_cast<int64_t>(y) * fw,
                                  row_bytes) == 0;
    }
}
