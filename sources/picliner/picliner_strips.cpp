// The strip set of picliner: every strip blended in turn, a run of equal strips only until it
// no longer changes the frame.
#include "sources/picliner/picliner_strips.h"

#include "core/frames.h"
#include "gfx/blit.h"
#include "gfx/picture.h"
#include "gfx/tables.h"
#include "sources/picliner/picliner_clip.h"
#include "sources/picliner/picliner_repeat.h"

#include <algorithm>

namespace {

// The most blends of a run that are not watched for settling.
constexpr int32_t short_run = 4;

// Whether strips a and b blend the same photo pixels at the same alpha into any frame row
// both cover.
bool same_in_row(const blit_rect &a, uint8_t a_alpha, const blit_rect &b, uint8_t b_alpha)
{
    return a.x == b.x && a.w == b.w && a.sx == b.sx && a.sy - a.y == b.sy - b.y && a_alpha == b_alpha;
}

// The entries of group g, whose strips are work.strips[first .. last): each row the group's
// strips cover, with how many of them cover it. Where the strips lie close together the
// counts come from steps over the rows they span; where they lie far apart, strip by strip.
void list_group(picliner_strip_work &work, int32_t g, size_t first, size_t last)
{
    int32_t lo = INT32_MAX, hi = INT32_MIN;
    int64_t strip_rows = 0;
    for (size_t i = first; i < last; ++i) {
        const blit_rect &r = work.strips[i];
        lo = std::min(lo, r.y), hi = std::max(hi, r.y + r.h);
        strip_rows += r.h;
    }
    if (hi - lo > strip_rows) {
        for (size_t i = first; i < last; ++i)
            for (int32_t y = work.strips[i].y; y < work.strips[i].y + work.strips[i].h; ++y)
                work.entries.push_back({y, g, 1});
        return;
    }
    std::fill(work.cover.begin(), work.cover.begin() + (hi - lo + 1), 0);
    for (size_t i = first; i < last; ++i) {
        const blit_rect &r = work.strips[i];
        ++work.cover[static_cast<size_t>(r.y - lo)];
        --work.cover[static_cast<size_t>(r.y + r.h - lo)];
    }
    int32_t count = 0;
    for (int32_t y = lo; y < hi; ++y) {
        count += work.cover[static_cast<size_t>(y - lo)];
        if (count > 0)
            work.entries.push_back({y, g, count});
    }
}

// Every pixel of a photo row has A 255: found once a frame for each photo row the strips
// read, so that their blends need not look for translucent pixels vector by vector.
int8_t row_opaque(const uint32_t *row, int32_t n)
{
    uint32_t all = 0xFF000000u;
    for (int32_t x = 0; x < n; ++x)
        all &= row[x];
    return all == 0xFF000000u ? 1 : 0;
}

} // namespace

void picliner_draw_strips(uint32_t *frame, const picture &p, std::span<const picliner_draw> draws,
                          std::span<const uint8_t> hidden, picliner_strip_work &work)
{
    const int32_t fw = render_size.width, fh = render_size.height;
    const bool built_in = coltab_rows_built_in(128);
    // The strips drawn, clipped; a strip that blends as the one before it joins its group.
    work.strips.clear();
    work.alphas.clear();
    work.group_first.clear();
    for (size_t k = 0; k < draws.size(); ++k) {
        const picliner_draw &d = draws[k];
        blit_rect r{d.x, d.y, d.w, d.h, d.sx, d.sy};
        if (hidden[k] || !picliner_clip(r, p.width, p.height, fw, fh))
            continue;
        if (work.strips.empty() || !same_in_row(work.strips.back(), work.alphas.back(), r, d.alpha))
            work.group_first.push_back(static_cast<int32_t>(work.strips.size()));
        work.strips.push_back(r);
        work.alphas.push_back(d.alpha);
    }
    const auto groups = static_cast<int32_t>(work.group_first.size());
    work.group_first.push_back(static_cast<int32_t>(work.strips.size()));

    // Each group's rows, then all of them by row, groups in their order within a row.
    work.entries.clear();
    work.cover.resize(static_cast<size_t>(fh) + 1);
    for (int32_t g = 0; g < groups; ++g)
        list_group(work, g, static_cast<size_t>(work.group_first[static_cast<size_t>(g)]),
                   static_cast<size_t>(work.group_first[static_cast<size_t>(g) + 1]));
    work.row_start.assign(static_cast<size_t>(fh) + 1, 0);
    for (const picliner_strip_work::entry &e : work.entries)
        ++work.row_start[static_cast<size_t>(e.row) + 1];
    for (int32_t y = 0; y < fh; ++y)
        work.row_start[static_cast<size_t>(y) + 1] += work.row_start[static_cast<size_t>(y)];
    work.row_entries.resize(work.entries.size());
    work.row_fill.assign(work.row_start.begin(), work.row_start.end() - 1);
    for (const picliner_strip_work::entry &e : work.entries)
        work.row_entries[static_cast<size_t>(work.row_fill[static_cast<size_t>(e.row)]++)] = e;

    const auto *photo = reinterpret_cast<const uint32_t *>(p.pixels);
    work.photo_row_opaque.assign(static_cast<size_t>(p.height), -1);
    for (int32_t y = 0; y < fh; ++y) {
        uint32_t *row = frame + static_cast<int64_t>(y) * fw;
        const blit_rect *last = nullptr; // the strip that blended the row last
        uint8_t last_alpha = 0;
        bool settled = false;            // and every pixel it blended was seen to settle
        for (int32_t k = work.row_start[static_cast<size_t>(y)]; k < work.row_start[static_cast<size_t>(y) + 1]; ++k) {
            const picliner_strip_work::entry &e = work.row_entries[static_cast<size_t>(k)];
            const auto i = static_cast<size_t>(work.group_first[static_cast<size_t>(e.group)]);
            const blit_rect &r = work.strips[i];
            const uint8_t alpha = work.alphas[i];
            // A blend as the last one goes on with its run: nothing to do once that settled.
            const bool again = last && same_in_row(*last, last_alpha, r, alpha);
            if (again && settled)
                continue;
            const int32_t photo_row = r.sy + y - r.y;
            int8_t &opaque = work.photo_row_opaque[static_cast<size_t>(photo_row)];
            if (opaque < 0)
                opaque = row_opaque(photo + static_cast<int64_t>(photo_row) * p.width, p.width);
            // Runs of a few blends seldom settle: watching them would cost more than it saves.
            const bool watch = again || e.count > short_run;
            settled = picliner_composite_repeat(row + r.x, photo + static_cast<int64_t>(photo_row) * p.width + r.sx, r.w,
                                                alpha, e.count, watch, built_in, opaque != 0);
            last = &r, last_alpha = alpha;
        }
    }
}
