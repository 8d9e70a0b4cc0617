// The hidden lines of a picliner set: a backward pass over the draws with the span each lane
// is already covered by opaque later draws.
#include "sources/picliner/picliner_hidden.h"

#include "core/frames.h"
#include "gfx/blit.h"
#include "gfx/picture.h"
#include "gfx/tables.h"
#include "sources/picliner/picliner_clip.h"
#include "sources/picliner/picliner_line_draws.h"

#include <algorithm>

namespace {

// A draw clipped as the blit clips it, as lanes [lane0, lane1) each with the span [lo, hi).
struct lanes_of {
    bool drawn;
    int32_t lane0, lane1, lo, hi;
    blit_rect r;
};

lanes_of clip(const picliner_draw &d, const picture &p, bool columns)
{
    lanes_of l{};
    l.r = blit_rect{d.x, d.y, d.w, d.h, d.sx, d.sy};
    l.drawn = picliner_clip(l.r, p.width, p.height, render_size.width, render_size.height);
    if (columns) {
        l.lane0 = l.r.x, l.lane1 = l.r.x + l.r.w, l.lo = l.r.y, l.hi = l.r.y + l.r.h;
    } else {
        l.lane0 = l.r.y, l.lane1 = l.r.y + l.r.h, l.lo = l.r.x, l.hi = l.r.x + l.r.w;
    }
    return l;
}

// Every pixel of the photo rectangle has A 255.
bool opaque(const picture &p, int32_t x0, int32_t y0, int32_t x1, int32_t y1)
{
    const auto *px = reinterpret_cast<const uint32_t *>(p.pixels);
    for (int32_t y = y0; y < y1; ++y) {
        const uint32_t *row = px + static_cast<int64_t>(y) * p.width;
        uint32_t all = 0xFF000000u;
        for (int32_t x = x0; x < x1; ++x)
            all &= row[x];
        if (all != 0xFF000000u)
            return false;
    }
    return true;
}

bool nested_or_empty(int32_t lo, int32_t hi, int32_t a, int32_t b)
{
    return lo == hi || (lo <= a && b <= hi) || (a <= lo && hi <= b);
}

} // namespace

void picliner_find_hidden(const picliner_line_draws &draws, const picture &p, bool columns, picliner_hidden &out)
{
    const size_t n = draws.size();
    const int32_t lanes = columns ? render_size.width : render_size.height;
    out.any = false;
    out.hidden.assign(n, 0);
    if (n < 2 || !p.pixels || !coltab_ends_exact())
        return;
    // Only lines of alpha 255 cover others: without one, none is hidden (and a set of 100000
    // translucent lines need not be clipped here at all).
    bool any_opaque = false;
    for (size_t k = 0; k < n && !any_opaque; ++k)
        any_opaque = draws[k].alpha == 255;
    if (!any_opaque)
        return;
    out.fix_lo.assign(static_cast<size_t>(lanes), 0);
    out.fix_hi.assign(static_cast<size_t>(lanes), 0);
    out.cover_lo.assign(static_cast<size_t>(lanes), 0);
    out.cover_hi.assign(static_cast<size_t>(lanes), 0);
    // The photo rectangle every drawn line reads: all of it must be opaque.
    int32_t sx0 = INT32_MAX, sy0 = INT32_MAX, sx1 = INT32_MIN, sy1 = INT32_MIN;
    for (size_t k = n; k-- > 0;) {
        const picliner_draw d = draws[k];
        const lanes_of l = clip(d, p, columns);
        if (!l.drawn)
            continue;
        sx0 = std::min(sx0, l.r.sx), sy0 = std::min(sy0, l.r.sy);
        sx1 = std::max(sx1, l.r.sx + l.r.w), sy1 = std::max(sy1, l.r.sy + l.r.h);
        bool covered = true;
        for (int32_t lane = l.lane0; covered && lane < l.lane1; ++lane)
            covered = out.cover_lo[lane] <= l.lo && l.hi <= out.cover_hi[lane];
        // A hidden line of alpha 2 or more owes its lanes an A of 255; the span kept per lane
        // must stay one span, so a line whose span is not nested with it is drawn after all.
        const bool owes_alpha = d.alpha >= 2;
        for (int32_t lane = l.lane0; covered && owes_alpha && lane < l.lane1; ++lane)
            covered = nested_or_empty(out.fix_lo[lane], out.fix_hi[lane], l.lo, l.hi);
        if (covered) {
            out.hidden[k] = 1;
            out.any = true;
            for (int32_t lane = l.lane0; owes_alpha && lane < l.lane1; ++lane)
                if (out.fix_lo[lane] == out.fix_hi[lane] || (l.lo <= out.fix_lo[lane] && out.fix_hi[lane] <= l.hi))
                    out.fix_lo[lane] = l.lo, out.fix_hi[lane] = l.hi;
            continue;
        }
        if (d.alpha != 255)
            continue;
        // An opaque line drawn: its span joins the lane's cover when the two touch, else the
        // longer of the two is kept.
        for (int32_t lane = l.lane0; lane < l.lane1; ++lane) {
            int32_t &lo = out.cover_lo[lane], &hi = out.cover_hi[lane];
            if (lo == hi || (l.lo <= hi && lo <= l.hi))
                lo = lo == hi ? l.lo : std::min(lo, l.lo), hi = std::max(hi, l.hi);
            else if (l.hi - l.lo > hi - lo)
                lo = l.lo, hi = l.hi;
        }
    }
    if (out.any && !opaque(p, sx0, sy0, sx1, sy1)) {
        out.any = false;
        std::fill(out.hidden.begin(), out.hidden.end(), uint8_t{0});
    }
}

void picliner_hidden_fix(uint32_t *frame, bool columns, const picliner_hidden &out)
{
    if (!out.any)
        return;
    const int32_t fw = render_size.width, fh = render_size.height;
    if (!columns) {
        for (int32_t y = 0; y < fh; ++y)
            for (int32_t x = out.fix_lo[y]; x < out.fix_hi[y]; ++x)
                frame[static_cast<int64_t>(y) * fw + x] |= 0xFF000000u;
        return;
    }
    // Row by row over the frame columns that owe anything, so that the frame is walked in order.
    int32_t x0 = fw, x1 = 0, y1 = 0;
    for (int32_t x = 0; x < fw; ++x)
        if (out.fix_lo[x] != out.fix_hi[x])
            x0 = std::min(x0, x), x1 = x + 1, y1 = std::max(y1, out.fix_hi[x]);
    for (int32_t y = 0; y < y1; ++y) {
        uint32_t *row = frame + static_cast<int64_t>(y) * fw;
        for (int32_t x = x0; x < x1; ++x)
            row[x] |= (y >= out.fix_lo[x] && y < out.fix_hi[x]) ? 0xFF000000u : 0u;
    }
}
