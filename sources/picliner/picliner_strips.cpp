// The strip set of picliner: its strips listed by frame row, then drawn (picliner_strip_rows.cpp).
#include "sources/picliner/picliner_strips.h"

#include "core/frames.h"
#include "gfx/blit.h"
#include "gfx/picture.h"
#include "sources/picliner/picliner_clip.h"
#include "sources/picliner/picliner_line_draws.h"

#include <algorithm>
#include <climits>

namespace {

// The entries of group g, whose strips are work.strips[first .. last), to entry(row, count) in
// turn: each row the group's strips cover, with how many of them cover it, rows in order.
// Where the strips lie close together the counts come from steps over the rows they span;
// where they lie far apart, strip by strip.
template <class Entry>
void list_group(picliner_strip_work &work, size_t first, size_t last, Entry &&entry)
{
    int32_t lo = INT32_MAX, hi = INT32_MIN;
    int64_t strip_rows = 0;
    for (size_t i = first; i < last; ++i) {
        const picliner_strip_work::strip &r = work.strips[i];
        lo = std::min(lo, r.y), hi = std::max(hi, r.y + r.h);
        strip_rows += r.h;
    }
    if (hi - lo > strip_rows) {
        for (size_t i = first; i < last; ++i)
            for (int32_t y = work.strips[i].y; y < work.strips[i].y + work.strips[i].h; ++y)
                entry(y, 1);
        return;
    }
    std::fill(work.cover.begin(), work.cover.begin() + (hi - lo + 1), 0);
    for (size_t i = first; i < last; ++i) {
        const picliner_strip_work::strip &r = work.strips[i];
        ++work.cover[static_cast<size_t>(r.y - lo)];
        --work.cover[static_cast<size_t>(r.y + r.h - lo)];
    }
    int32_t count = 0;
    for (int32_t y = lo; y < hi; ++y) {
        count += work.cover[static_cast<size_t>(y - lo)];
        if (count > 0)
            entry(y, count);
    }
}

void list_by_row(picliner_strip_work &work, int32_t groups);

} // namespace

void picliner_list_strips(const picture &p, const picliner_line_draws &draws, std::span<const uint8_t> hidden,
                          const picliner_paths &paths, picliner_strip_work &work)
{
    const int32_t fw = render_size.width, fh = render_size.height;
    work.paths = paths;
    // The strips drawn, clipped; a strip that blends as the one before it joins its group.
    work.strips.clear();
    work.group_first.clear();
    work.group_blends.clear();
    // Room for every strip at once, rather than grown step by step.
    work.strips.reserve(draws.size());
    work.group_first.reserve(draws.size() + 1);
    work.group_blends.reserve(draws.size());
    blit_rect last{};
    uint8_t last_alpha = 0;
    for (size_t k = 0; k < draws.size(); ++k) {
        if (hidden[k])
            continue;
        const picliner_draw d = draws[k];
        blit_rect r{d.x, d.y, d.w, d.h, d.sx, d.sy};
        if (!picliner_clip(r, p.width, p.height, fw, fh))
            continue;
        // A group's blend is its first strip's.
        if (work.strips.empty() || !picliner_same_in_row(last, last_alpha, r, d.alpha)) {
            work.group_first.push_back(static_cast<int32_t>(work.strips.size()));
            work.group_blends.push_back({r.x, r.x + r.w, r.sy - r.y, r.sx - r.x, d.alpha});
        }
        work.strips.push_back({r.y, r.h});
        last = r, last_alpha = d.alpha;
    }
    const auto groups = static_cast<int32_t>(work.group_first.size());
    work.group_first.push_back(static_cast<int32_t>(work.strips.size()));
    work.photo_row_opaque.assign(static_cast<size_t>(p.height), -1);
    work.blocks = (fw + 15) / 16;
    work.any_settled = false;
    work.by_start = picliner_list_pieces(work);
    if (!work.by_start)
        list_by_row(work, groups);
    // Flags only where some row lies under enough strips to be settled: else none, and the
    // columns look at none.
    bool many = false;
    for (int32_t y = 0; y < fh && !many; ++y)
        many = picliner_strips_over(work, y) >= picliner_suffix_strips;
    if (many)
        work.settled.assign(static_cast<size_t>(fh) * static_cast<size_t>(work.blocks), 0);
    else
        work.settled.clear();
}

int32_t picliner_strips_over(const picliner_strip_work &work, int32_t y)
{
    if (work.by_start)
        return work.row_count[static_cast<size_t>(y)];
    return work.row_start[static_cast<size_t>(y) + 1] - work.row_start[static_cast<size_t>(y)];
}

namespace {

void list_by_row(picliner_strip_work &work, int32_t groups)
{
    const int32_t fh = render_size.height;
    // Each group's rows, groups in their order within a row: counted by row in a first pass
    // over the groups, then placed by row in a second, which lists the same entries in the
    // same order. (Listed by group first and then sorted by row, they took a record an entry
    // twice over: at 30000 strips some 5 MB that the first frame touches page by page.)
    // Room for every strip row (a group lists at most its strips' rows) and a quarter more,
    // for the frames to come: grown step by step, a later frame with a few more entries than
    // any before would move them all to new memory, each page a fault.
    size_t strip_rows = 0;
    for (const picliner_strip_work::strip &r : work.strips)
        strip_rows += static_cast<size_t>(r.h);
    if (work.row_entries.capacity() < strip_rows)
        work.row_entries.reserve(strip_rows + strip_rows / 4);
    work.cover.resize(static_cast<size_t>(fh) + 1);
    work.row_start.assign(static_cast<size_t>(fh) + 1, 0);
    const auto each_group = [&](auto &&entry) {
        for (int32_t g = 0; g < groups; ++g)
            list_group(work, static_cast<size_t>(work.group_first[static_cast<size_t>(g)]),
                       static_cast<size_t>(work.group_first[static_cast<size_t>(g) + 1]),
                       [&](int32_t y, int32_t count) { entry(y, g, count); });
    };
    each_group([&](int32_t y, int32_t, int32_t) { ++work.row_start[static_cast<size_t>(y) + 1]; });
    for (int32_t y = 0; y < fh; ++y)
        work.row_start[static_cast<size_t>(y) + 1] += work.row_start[static_cast<size_t>(y)];
    work.row_entries.resize(static_cast<size_t>(work.row_start[static_cast<size_t>(fh)]));
    work.row_fill.assign(work.row_start.begin(), work.row_start.end() - 1);
    each_group([&](int32_t y, int32_t g, int32_t count) {
        work.row_entries[static_cast<size_t>(work.row_fill[static_cast<size_t>(y)]++)] = {g, count};
    });
}

} // namespace
