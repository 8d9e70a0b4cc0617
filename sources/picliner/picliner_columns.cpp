// The column set of picliner drawn in bands of rows, runs of equal lines cut short once they
// no longer change the frame.
#include "sources/picliner/picliner_columns.h"

#include "core/frames.h"
#include "gfx/blit.h"
#include "gfx/picture.h"
#include "gfx/tables.h"

#include <algorithm>

namespace {

// Rows a band: the band's frame and photo cache lines stay in the first-level cache while
// every line blends its part of it.
constexpr int32_t band_rows = 16;

// One pixel as img_composite blends it through the photo pixel's own alpha without a tint:
// each colour byte mixed at row h of the blend table, the frame's A raised by the coverage.
inline uint32_t composite(uint32_t d, uint32_t s, uint32_t alpha)
{
    const uint32_t sa = s >> 24;
    const uint32_t h = alpha == 255 ? sa >> 1 : (sa * alpha) >> 9;
    const uint8_t *ts = coltab[h];
    const uint8_t *td = coltab[127 - h];
    const uint32_t b = (ts[s & 255] + td[d & 255]) & 255;
    const uint32_t g = (ts[(s >> 8) & 255] + td[(d >> 8) & 255]) & 255;
    const uint32_t r = (ts[(s >> 16) & 255] + td[(d >> 16) & 255]) & 255;
    const uint32_t a = std::min<uint32_t>(255, (d >> 24) + ((sa * alpha) >> 8));
    return a << 24 | r << 16 | g << 8 | b;
}

// rows x w pixels of a run, d and s at their first pixel; whether any pixel changed.
bool blend(uint32_t *d, int64_t d_pitch, const uint32_t *s, int64_t s_pitch, int32_t w, int32_t rows,
           uint32_t alpha)
{
    uint32_t changed = 0;
    for (int32_t y = 0; y < rows; ++y, d += d_pitch, s += s_pitch)
        for (int32_t x = 0; x < w; ++x) {
            const uint32_t out = composite(d[x], s[x], alpha);
            changed |= out ^ d[x];
            d[x] = out;
        }
    return changed != 0;
}

bool same_line(const picliner_column_run &a, const blit_rect &r, uint8_t alpha)
{
    return a.x == r.x && a.y == r.y && a.w == r.w && a.h == r.h && a.sx == r.sx && a.sy == r.sy && a.alpha == alpha;
}

} // namespace

void picliner_draw_columns(uint32_t *frame, const picture &p, std::span<const picliner_draw> draws,
                           std::span<const uint8_t> hidden, std::vector<picliner_column_run> &runs)
{
    const int32_t fw = render_size.width, fh = render_size.height;
    runs.clear();
    for (size_t k = 0; k < draws.size(); ++k) {
        const picliner_draw &d = draws[k];
        blit_rect r{d.x, d.y, d.w, d.h, d.sx, d.sy};
        if (hidden[k] || !blit_rect_clip(r, p.width, p.height, fw, fh))
            continue;
        if (!runs.empty() && same_line(runs.back(), r, d.alpha))
            ++runs.back().count;
        else
            runs.push_back({r.x, r.y, r.w, r.h, r.sx, r.sy, d.alpha, 1});
    }
    const auto *photo = reinterpret_cast<const uint32_t *>(p.pixels);
    for (int32_t y0 = 0; y0 < fh; y0 += band_rows) {
        const int32_t y1 = std::min(fh, y0 + band_rows);
        for (const picliner_column_run &run : runs) {
            const int32_t lo = std::max(y0, run.y), hi = std::min(y1, run.y + run.h);
            if (lo >= hi)
                continue;
            uint32_t *d = frame + static_cast<int64_t>(lo) * fw + run.x;
            const uint32_t *s = photo + static_cast<int64_t>(run.sy + lo - run.y) * p.width + run.sx;
            for (int32_t n = 0; n < run.count; ++n)
                if (!blend(d, fw, s, p.width, run.w, hi - lo, run.alpha))
                    break;
        }
    }
}
