// The strip set's frame rows: the strips over a row blended in turn, a run of equal strips
// only until it no longer changes the frame, or the row worked out from each pixel's last
// strips where it lies under many.
#include "sources/picliner/picliner_strips.h"

#include "core/frames.h"
#include "gfx/picture.h"
#include "sources/picliner/picliner_paths.h"
#include "sources/picliner/picliner_repeat.h"
#include "sources/picliner/picliner_repeat_row.h"
#include "sources/picliner/picliner_strip_edges.h"
#include "sources/picliner/picliner_strip_suffix.h"

#include <emmintrin.h>

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstring>
#include <utility>
#include <vector>

namespace {

// The most blends of a run that are not watched for settling.
constexpr int32_t short_run = 4;

// Every pixel of a photo row has A 255: found once a frame for each photo row the strips
// read, so that their blends need not look for translucent pixels vector by vector.
int8_t row_opaque(const uint32_t *row, int32_t n)
{
    uint32_t all = 0xFF000000u;
    for (int32_t x = 0; x < n; ++x)
        all &= row[x];
    return all == 0xFF000000u ? 1 : 0;
}

// The most of a row's last strips that settling looks at: enough for four times the window of
// strips of alpha 100 and more.
constexpr int32_t tail_blends = 96;

// Where a row lies under thousands of strips (lines that fall on a few rows), its last
// tail_blends strips may all be faint ones that hold the runs from 0 and from 255 a step
// apart, while blending the row's every strip in turn costs thousands of blends a block.
// Such a row's open blocks are run again from its last long_tail_blends strips, which reach
// back to stronger ones: at most (96 + 192 + 384) blends a block in each of two runs, fewer
// than finishing the block from the frame's pixels through long_tail_strips entries or more.
constexpr int32_t long_tail_blends = 384;
constexpr int32_t long_tail_strips = 2048; // the fewest entries over a row for the second run

// The strips over one frame row, drawn in turn or from each pixel's last ones.
struct row_drawing {
    picliner_strip_work &work;
    const uint32_t *photo;
    int32_t photo_width;
    // The 512-bit strategies (settling, each pixel's last blends, repeat tables, row ends)
    // where the render's paths allow them; the lanes of the runs of equal blends.
    bool avx512_built_in;
    picliner_lanes repeat_lanes;
    // Whether the row finished last had end columns that only some of its strips cover, and
    // whether this row's blends were listed with their columns (work.edge_columns).
    mutable bool ends_before = false, ends_listed = false;
    // With the blends listed with their columns: the columns some of them cover.
    mutable int32_t ends_left = 0, ends_right = 0;
    // The row ends' last blends run first, carried from row to row.
    mutable picliner_edge_window edge_window{};
    // Where row ends may wait to run their whole lists beside the next row end's (none: each
    // drawn at once).
    picliner_edge_wait *edge_wait = nullptr;

    // A group's blend as the pieces carry it.
    static picliner_strip_work::group_blend of_piece(const picliner_strip_work::piece_blend &b)
    {
        return {b.x, b.end, b.offset, b.shift, b.alpha};
    }
    // The blend of row entry k: put together with the entries where the strips are listed as
    // pieces, else its group's.
    picliner_strip_work::group_blend blend_of(int32_t k) const
    {
        if (work.by_start)
            return of_piece(work.entry_blends[static_cast<size_t>(k)]);
        return work.group_blends[static_cast<size_t>(work.row_entries[static_cast<size_t>(k)].group)];
    }
    // Whether every photo pixel of photo row y has A 255, looked at once a frame.
    bool opaque(int32_t y) const
    {
        int8_t &known = work.photo_row_opaque[static_cast<size_t>(y)];
        if (known < 0)
            known = row_opaque(photo + static_cast<int64_t>(y) * photo_width, photo_width);
        return known != 0;
    }

    // Row entries k0 .. k1 - 1 of frame row y blended in turn over columns lo .. hi - 1.
    void in_turn(uint32_t *row, int32_t y, int32_t k0, int32_t k1, int32_t lo, int32_t hi) const
    {
        if (lo >= hi)
            return;
        // The blend of the strip that blended the row last (the same for every strip of a
        // group: its columns, photo row less frame row, photo column less frame column, alpha).
        picliner_strip_work::group_blend last{};
        bool any = false;     // some entry blended before
        bool settled = false; // and every pixel it blended was seen to settle
        for (int32_t k = k0; k < k1; ++k) {
            const picliner_strip_work::entry &e = work.row_entries[static_cast<size_t>(k)];
            const picliner_strip_work::group_blend b = blend_of(k);
            const uint8_t alpha = b.alpha;
            const int32_t x0 = std::max(b.x, lo), x1 = std::min(b.end, hi);
            if (x0 >= x1)
                continue;
            // A blend as the last one goes on with its run: nothing to do once that settled.
            const bool again = any && last == b;
            if (again && settled)
                continue;
            const int32_t photo_row = b.offset + y;
            const uint32_t *source = photo + static_cast<int64_t>(photo_row) * photo_width + (b.shift + x0);
            last = b, any = true;
            // A long run of faint blends moves each byte a step at a time: its end looked up.
            // The lookup does not tell whether the run settled, so an equal run after it blends.
            if (avx512_built_in && picliner_repeat_table_pays(alpha, e.count) && opaque(photo_row)) {
                if (const uint8_t *after = work.repeat_tables.of(alpha, e.count)) {
                    picliner_repeat_row_avx512(row + x0, source, x1 - x0, alpha, e.count, after);
                    settled = false;
                    continue;
                }
            }
            // Runs of a few blends seldom settle: watching them would cost more than it saves.
            const bool watch = again || e.count > short_run;
            settled = picliner_composite_repeat(row + x0, source, x1 - x0, alpha, e.count, watch, repeat_lanes,
                                                opaque(photo_row));
        }
    }

    // The blends of row entries k0 .. k1 - 1 of frame row y into work.row_blends, and the
    // columns lo .. hi - 1 that each of them covers (none: lo >= hi). with_ends: each blend's
    // columns within the frame into work.edge_columns as well, while its group's record is at
    // hand (none where its count is not at least 1), and the columns some of them cover into
    // ends_left .. ends_right - 1.
    template <bool with_ends = false>
    void list_blends(int32_t y, int32_t k0, int32_t k1, int32_t &lo, int32_t &hi) const
    {
        const auto n = static_cast<size_t>(k1 - k0);
        // Written through plain pointers: a byte stored through the vectors' own would have
        // every vector's bounds read again for the next record.
        work.row_blends.resize(n);
        if constexpr (with_ends)
            work.edge_columns.resize(n);
        const picliner_strip_work::entry *entries = work.row_entries.data() + k0;
        const picliner_strip_work::group_blend *groups = work.group_blends.data();
        // Listed as pieces, the entries' blends lie beside them, in the same order.
        const picliner_strip_work::piece_blend *beside = work.by_start ? work.entry_blends.data() + k0 : nullptr;
        picliner_row_blend *out = work.row_blends.data();
        picliner_edge_columns *ends = work.edge_columns.data();
        const int32_t fw = render_size.width;
        int8_t *known = work.photo_row_opaque.data();
        int32_t l = INT32_MIN, h = INT32_MAX, left = INT32_MAX, right = INT32_MIN;
        for (size_t i = 0; i < n; ++i) {
            const picliner_strip_work::entry e = entries[i];
            const picliner_strip_work::group_blend b = beside ? of_piece(beside[i]) : groups[static_cast<size_t>(e.group)];
            l = std::max(l, b.x), h = std::min(h, b.end);
            const int32_t photo_row = b.offset + y;
            if (known[photo_row] < 0)
                known[photo_row] = row_opaque(photo + static_cast<int64_t>(photo_row) * photo_width, photo_width);
            const auto opaque_row = static_cast<uint8_t>(known[photo_row]);
            const int64_t at = static_cast<int64_t>(photo_row) * photo_width + b.shift;
            out[i] = {at, e.count, b.alpha, opaque_row};
            if constexpr (with_ends) {
                const int32_t x = std::max(b.x, 0), end = e.count > 0 ? std::min(b.end, fw) : x;
                ends[i] = {static_cast<int16_t>(x), static_cast<int16_t>(end)};
                left = std::min(left, x), right = std::max(right, end);
            }
        }
        lo = l, hi = h;
        if constexpr (with_ends)
            ends_left = left, ends_right = right;
    }

    // list_blends of all of frame row y's entries, put together straight from the live pieces
    // moved on to row y (picliner_row_live) rather than from row_entries: each run of live
    // pieces of one group over the row is one blend of their summed count, as the row's entry
    // of that group is. How many blends.
    template <bool with_ends = false>
    int32_t list_live_blends(int32_t y, int32_t &lo, int32_t &hi) const
    {
        picliner_row_live(work, y);
        const auto most = static_cast<size_t>(work.live_count);
        work.row_blends.resize(most);
        if constexpr (with_ends)
            work.edge_columns.resize(most);
        const picliner_strip_work::live_piece *live = work.live.data();
        const picliner_strip_work::live_piece *const live_end = live + most;
        picliner_row_blend *out = work.row_blends.data();
        picliner_edge_columns *ends = work.edge_columns.data();
        // The photo rows' flags from the frame row's own: a blend's photo row is its offset
        // further on.
        const int8_t *known = work.photo_row_opaque.data() + y;
        // The photo's width read once: the blends' stores could alias the record's own.
        const int64_t width = photo_width;
        const int64_t row_at = y * width;
        // The blends' columns x and end side by side as two 16-bit lanes, the lowest and
        // highest of each kept in two registers: x's highest and end's lowest are the columns
        // every blend covers, x's lowest and end's highest those some of them do. (Four
        // values kept apart would not all stay in registers in this loop.)
        __m128i highest = _mm_set1_epi16(INT16_MIN), lowest = _mm_set1_epi16(INT16_MAX);
        // The next blend and its columns written through cursors of their own, which need
        // fewer registers than a count and two bases.
        picliner_row_blend *next = out;
        picliner_edge_columns *next_ends = ends;
        int32_t last_group = -1;
        for (; live != live_end; ++live) {
            const picliner_strip_work::live_piece &p = *live;
            const auto over = static_cast<int32_t>(p.counts & 15);
            if (over == 0)
                continue;
            if (p.group == last_group) {
                next[-1].count += over;
                continue;
            }
            last_group = p.group;
            const picliner_strip_work::piece_blend &b = p.blend;
            picliner_edge_columns columns;
            std::memcpy(&columns, &b.x, sizeof columns);
            static_assert(offsetof(picliner_strip_work::piece_blend, end) == offsetof(picliner_strip_work::piece_blend, x) + 2);
            int32_t pair;
            std::memcpy(&pair, &columns, sizeof pair);
            highest = _mm_max_epi16(highest, _mm_cvtsi32_si128(pair));
            lowest = _mm_min_epi16(lowest, _mm_cvtsi32_si128(pair));
            int8_t opaque_row = known[b.offset];
            if (opaque_row < 0)
                opaque_row = look_at(y + b.offset);
            const int64_t at = row_at + b.offset * width + b.shift;
            *next++ = {at, over, b.alpha, static_cast<uint8_t>(opaque_row)};
            if constexpr (with_ends)
                *next_ends++ = columns;
        }
        const auto made = static_cast<int32_t>(next - out);
        work.row_blends.resize(static_cast<size_t>(made));
        if (made == 0) {
            lo = INT32_MIN, hi = INT32_MAX;
            if constexpr (with_ends) {
                work.edge_columns.clear();
                ends_left = INT32_MAX, ends_right = INT32_MIN;
            }
            return 0;
        }
        lo = static_cast<int16_t>(_mm_extract_epi16(highest, 0)), hi = static_cast<int16_t>(_mm_extract_epi16(lowest, 1));
        if constexpr (with_ends) {
            // The end columns within the frame, as list_blends takes them. The strips are
            // clipped to the frame, and the lanes' columns lie within it anyway, so that a
            // blend covers the same lanes either way.
            const int32_t fw = render_size.width;
            work.edge_columns.resize(static_cast<size_t>(made));
            ends_left = std::max(0, static_cast<int32_t>(static_cast<int16_t>(_mm_extract_epi16(lowest, 0))));
            ends_right = std::min(fw, static_cast<int32_t>(static_cast<int16_t>(_mm_extract_epi16(highest, 1))));
        }
        return made;
    }

    // Whether photo row y's pixels all have A 255, looked at and kept: out of the listing
    // loops, which meet it for each photo row once a frame.
    [[gnu::noinline]] int8_t look_at(int32_t y) const
    {
        int8_t &known = work.photo_row_opaque[static_cast<size_t>(y)];
        known = row_opaque(photo + static_cast<int64_t>(y) * photo_width, photo_width);
        return known;
    }

    // The pixels of frame row y that its last strips settle whatever the row holds, stored and
    // flagged: only the last tail strips over the row are looked at, from a window of at
    // least shortest of them, and only the columns they all cover.
    void settle(uint32_t *row, int32_t y, int32_t k0, int32_t k1, int32_t tail, int32_t shortest) const
    {
        int32_t lo = 0, hi = 0;
        list_blends(y, std::max(k0, k1 - tail), k1, lo, hi);
        if (lo >= hi)
            return;
        int32_t window = picliner_row_suffix_window(work.row_blends);
        if (window == 0)
            return;
        window = std::max(window, shortest);
        uint8_t *done = done_of(y);
        picliner_row_suffix_avx512(row, render_size.width, photo, {work.row_blends, lo, hi}, window, true, done);
        work.any_settled = work.any_settled || std::any_of(done, done + work.blocks, [](uint8_t d) { return d != 0; });
    }

    // The pixels of frame row y not flagged, through every strip over them from the frame's
    // own pixels: from each pixel's last strips where the row lies under many.
    void finish(uint32_t *row, int32_t y, int32_t k0, int32_t k1) const
    {
        const int32_t fw = render_size.width;
        if (k0 == k1)
            return;
        // Rows under fewer strips were neither settled nor have flags.
        uint8_t *done = k1 - k0 >= picliner_suffix_strips ? done_of(y) : nullptr;
        if (done && all_done(y))
            return;
        int32_t lo = 0, hi = 0;
        if (avx512_built_in && k1 - k0 >= picliner_suffix_strips) {
            // The rows of a frame mostly all have end columns or all none: the blends are
            // listed with their columns where the row before had some.
            ends_listed = ends_before;
            if (ends_listed)
                list_blends<true>(y, k0, k1, lo, hi);
            else
                list_blends(y, k0, k1, lo, hi);
            if (lo < hi)
                picliner_row_suffix_avx512(row, fw, photo, {work.row_blends, lo, hi}, 0, false, done);
            else
                lo = hi = 0;
        }
        rest(row, y, k0, k1, lo, hi);
    }

    // finish of frame row y, with the strips listed as pieces and under at least
    // picliner_suffix_strips of them (count, its entries), its blocks not all flagged: its
    // blends listed from the live pieces, and its entries put together only where the row is
    // blended entry by entry after all.
    void finish_live(uint32_t *row, int32_t y, int32_t count) const
    {
        const int32_t fw = render_size.width;
        uint8_t *done = done_of(y);
        int32_t lo = 0, hi = 0;
        ends_listed = ends_before;
        if (ends_listed)
            list_live_blends<true>(y, lo, hi);
        else
            list_live_blends(y, lo, hi);
        if (lo < hi)
            picliner_row_suffix_avx512(row, fw, photo, {work.row_blends, lo, hi}, 0, false, done);
        else
            lo = hi = 0;
        // edges reads the entries only where the blends were not listed with their columns.
        const bool entries_read = lo >= hi || (!ends_listed && (lo > 0 || hi < fw));
        rest(row, y, 0, entries_read ? picliner_row_all_entries(work, y) : count, lo, hi);
    }

    // The rest of finish once columns lo .. hi - 1 (none: lo >= hi) are drawn from the row's
    // last blends: the end columns, or the whole row entry by entry.
    void rest(uint32_t *row, int32_t y, int32_t k0, int32_t k1, int32_t lo, int32_t hi) const
    {
        const int32_t fw = render_size.width;
        if (lo >= hi) {
            unflagged_in_turn(row, y, k0, k1, 0, fw);
        } else if (!edges(row, y, k0, k1, lo, hi)) {
            unflagged_in_turn(row, y, k0, k1, 0, lo);
            unflagged_in_turn(row, y, k0, k1, hi, fw);
        }
    }

    // The columns of frame row y outside lo .. hi - 1 (which every one of row entries k0 ..
    // k1 - 1 covers) that some of them cover, in blocks not flagged, as in_turn blends them:
    // each pixel takes the blends that cover it in their order, each through
    // picliner_composite, so the bytes are the same; a blend stops once it leaves the pixels
    // as they are, where the rest of its count would too. False, with nothing drawn, for a
    // frame too wide for 16-bit columns.
    bool edges(uint32_t *row, int32_t y, int32_t k0, int32_t k1, int32_t lo, int32_t hi) const
    {
        const int32_t fw = render_size.width;
        ends_before = lo > 0 || hi < fw;
        if (!ends_before)
            return true; // every strip over the row covers all of it
        // The entries' blends with their columns, unless listed with them (the row's blends
        // listed again, the same), and the columns that some of them cover. The columns are
        // kept in 16 bits: a wider frame is blended entry by entry.
        if (fw > INT16_MAX)
            return false;
        if (!ends_listed) {
            int32_t every_lo = 0, every_hi = 0;
            list_blends<true>(y, k0, k1, every_lo, every_hi);
        }
        const int32_t left = std::min(lo, ends_left), right = std::max(hi, ends_right);
        // Those columns in runs of at most sixteen within blocks not flagged.
        const uint8_t *done = done_of(y);
        thread_local std::vector<std::pair<int32_t, int32_t>> runs; // first column, columns
        runs.clear();
        for (const auto &[from, to] : {std::pair{left, lo}, std::pair{hi, right}})
            for (int32_t x = from; x < to;) {
                if (done[x / 16]) {
                    x = (x / 16 + 1) * 16;
                    continue;
                }
                int32_t end = x;
                while (end < to && end < x + 16 && !done[end / 16])
                    end = std::min({to, x + 16, (end / 16 + 1) * 16});
                runs.emplace_back(x, end - x);
                x = end;
            }
        // Two runs to a register where they fit.
        for (size_t i = 0; i < runs.size();) {
            picliner_edge_lanes lanes{runs[i].first, runs[i].second, runs[i].first + runs[i].second, 0};
            if (i + 1 < runs.size() && runs[i].second + runs[i + 1].second <= 16) {
                lanes.b = runs[i + 1].first, lanes.b_n = runs[i + 1].second;
                i += 2;
            } else {
                i += 1;
            }
            if (edge_wait)
                picliner_blend_edges_avx512(row, lanes, photo, work.row_blends, work.edge_columns, photo_width,
                                            edge_window, *edge_wait);
            else
                picliner_blend_edges_avx512(row, lanes, photo, work.row_blends, work.edge_columns, photo_width,
                                            edge_window);
        }
        return true;
    }

    bool all_done(int32_t y) const
    {
        const uint8_t *done = done_of(y);
        return std::all_of(done, done + work.blocks, [](uint8_t d) { return d != 0; });
    }

    uint8_t *done_of(int32_t y) const { return work.settled.data() + static_cast<size_t>(y) * static_cast<size_t>(work.blocks); }

    // in_turn over the columns lo .. hi - 1 outside flagged blocks.
    void unflagged_in_turn(uint32_t *row, int32_t y, int32_t k0, int32_t k1, int32_t lo, int32_t hi) const
    {
        if (k1 - k0 < picliner_suffix_strips) { // settling passed the row by: nothing flagged
            in_turn(row, y, k0, k1, lo, hi);
            return;
        }
        const uint8_t *done = done_of(y);
        for (int32_t x = lo; x < hi;) {
            if (done[x / 16]) {
                x = (x / 16 + 1) * 16;
                continue;
            }
            int32_t end = x;
            while (end < hi && !done[end / 16])
                end = std::min(hi, (end / 16 + 1) * 16);
            in_turn(row, y, k0, k1, x, end);
            x = end;
        }
    }
};

} // namespace

void picliner_settle_strips(uint32_t *frame, const picture &p, picliner_strip_work &work)
{
    if (!work.paths.avx512_built_in() || work.settled.empty())
        return;
    const int32_t fw = render_size.width, fh = render_size.height;
    const row_drawing drawing{work, reinterpret_cast<const uint32_t *>(p.pixels), p.width, true,
                              work.paths.repeat_lanes()};
    for (int32_t y = 0; y < fh; ++y) {
        if (picliner_strips_over(work, y) < picliner_suffix_strips)
            continue;
        uint32_t *row = frame + static_cast<int64_t>(y) * fw;
        // Only the row's last entries are looked at: with the strips listed as pieces, only
        // they are put together.
        const auto settle = [&](int32_t tail, int32_t shortest) {
            if (work.by_start)
                drawing.settle(row, y, 0, picliner_row_last_entries(work, y, tail), tail, shortest);
            else
                drawing.settle(row, y, work.row_start[static_cast<size_t>(y)], work.row_start[static_cast<size_t>(y) + 1],
                               tail, shortest);
        };
        settle(tail_blends, 1);
        // The blocks left open once more from a longer tail, starting past the first window.
        if (picliner_strips_over(work, y) >= long_tail_strips && !drawing.all_done(y))
            settle(long_tail_blends, tail_blends);
    }
}

void picliner_finish_strips(uint32_t *frame, const picture &p, picliner_strip_work &work)
{
    if (work.strips.empty())
        return;
    work.repeat_tables.begin_frame();
    const int32_t fw = render_size.width, fh = render_size.height;
    // The row ends' whole lists run two at a time: a row's end waits for the next row's.
    thread_local picliner_edge_wait edge_wait;
    const auto *photo = reinterpret_cast<const uint32_t *>(p.pixels);
    const row_drawing drawing{work, photo, p.width, work.paths.avx512_built_in(), work.paths.repeat_lanes(),
                              false, false, 0, 0, {}, &edge_wait};
    for (int32_t y = 0; y < fh; ++y) {
        uint32_t *row = frame + static_cast<int64_t>(y) * fw;
        if (!work.by_start) {
            drawing.finish(row, y, work.row_start[static_cast<size_t>(y)], work.row_start[static_cast<size_t>(y) + 1]);
            continue;
        }
        // A row's strips are put together only where some of its blocks are left to draw.
        const int32_t count = work.row_count[static_cast<size_t>(y)];
        if (count == 0 || (count >= picliner_suffix_strips && drawing.all_done(y)))
            continue;
        if (count >= picliner_suffix_strips && drawing.avx512_built_in) {
            drawing.finish_live(row, y, count);
            continue;
        }
        drawing.finish(row, y, 0, picliner_row_all_entries(work, y));
    }
    picliner_blend_waiting_edges_avx512(edge_wait, photo);
}
