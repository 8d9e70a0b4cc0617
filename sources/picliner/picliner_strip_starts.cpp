// The strip groups cut into pieces listed by top row, and a frame row's entries put together
// from them: the pieces of the rows above it that reach down to it, in the strips' order, the
// counts of one group's pieces added up into the group's entry, as listing by row gives them.
#include "sources/picliner/picliner_strips.h"

#include "core/frames.h"

#include <algorithm>
#include <array>
#include <bit>
#include <climits>
#include <cstdint>
#include <utility>

namespace {

using piece = picliner_strip_work::piece;
using entry = picliner_strip_work::entry;
using placed_piece = picliner_strip_work::placed_piece;
using live_piece = picliner_strip_work::live_piece;
using piece_blend = picliner_strip_work::piece_blend;
using group_blend = picliner_strip_work::group_blend;

static_assert(sizeof(placed_piece) == 32, "a piece with its blend in half a cache line");

// A group's blend as a piece carries it, and back (the columns fit: pieces are made only for
// frames at most INT16_MAX wide).
piece_blend carried(const group_blend &b)
{
    return {b.offset, b.shift, static_cast<int16_t>(b.x), static_cast<int16_t>(b.end), b.alpha};
}

static_assert(picliner_piece_rows * 4 <= 64 && picliner_piece_strips < 16, "a piece's counts fit four bits a row");

constexpr uint64_t nibble_ones = 0x1111111111111111u;

// A count of 1 in the first h rows' four bits.
uint64_t first_rows(int32_t h) { return h >= 16 ? nibble_ones : nibble_ones & ((uint64_t{1} << (4 * h)) - 1); }

// The strips over the k-th row from its top of a piece with the counts given.
int32_t counts_over(uint64_t counts, int32_t k)
{
    return k >= 0 && k < picliner_piece_rows ? static_cast<int32_t>((counts >> (4 * k)) & 15) : 0;
}

// The pieces of the top rows y - picliner_piece_rows + 1 .. y (from row 0 on) that reach row
// y, each top row's taken from its last back: of kept top row r (frame row top[r]),
// start_pieces[next[r] - 1] is the last not yet taken (none when next[r] is stop[r]), its
// place in pieces latest[r]; only top rows with such a piece are kept.
struct top_rows {
    std::array<int32_t, picliner_piece_rows> next{}, stop{}, latest{}, top{};
    int32_t rows = 0;

    top_rows(const picliner_strip_work &work, int32_t y)
    {
        for (int32_t b = std::max(0, y - picliner_piece_rows + 1); b <= y; ++b) {
            // A top row none of whose pieces reaches row y is passed by unwalked (at 100000
            // lines over the towers, the two topmost rows' walks were most of all the steps).
            if (counts_over(work.start_reach[static_cast<size_t>(b)], y - b) == 0)
                continue;
            const auto r = static_cast<size_t>(rows);
            top[r] = b;
            stop[r] = work.start_first[static_cast<size_t>(b)];
            next[r] = work.start_first[static_cast<size_t>(b) + 1];
            rows += skip(work, rows, y);
        }
    }
    // Top row r's next piece that reaches row y into latest[r]; false where none is left.
    bool skip(const picliner_strip_work &work, int32_t r, int32_t y)
    {
        int32_t &k = next[static_cast<size_t>(r)];
        for (; k > stop[static_cast<size_t>(r)]; --k) {
            const placed_piece &p = work.start_pieces[static_cast<size_t>(k) - 1];
            if (counts_over(p.counts, y - top[static_cast<size_t>(r)]) > 0) {
                latest[static_cast<size_t>(r)] = p.index;
                return true;
            }
        }
        return false;
    }
    // The latest piece of all kept top rows, taken, with its strips over row y (over); nullptr
    // when none is left.
    const placed_piece *take(const picliner_strip_work &work, int32_t y, int32_t &over)
    {
        if (rows == 0)
            return nullptr;
        int32_t r = 0;
        for (int32_t j = 1; j < rows; ++j)
            if (latest[static_cast<size_t>(j)] > latest[static_cast<size_t>(r)])
                r = j;
        const auto s = static_cast<size_t>(r);
        const placed_piece *p = &work.start_pieces[static_cast<size_t>(next[s]) - 1];
        over = counts_over(p->counts, y - top[s]);
        --next[s];
        if (!skip(work, r, y)) {
            const auto last = static_cast<size_t>(--rows);
            next[s] = next[last], stop[s] = stop[last], latest[s] = latest[last], top[s] = top[last];
        }
        return p;
    }
};

// The live pieces moved on a row: each one's counts a row on, those with no strip over that
// row or below left out, and the pieces of the new top row merged in among them by their
// place in the strips' order (a top row's pieces are listed in that order too). A piece has a
// strip over its top row (the top is its highest strip's), so every new one is kept.
void next_live_row(picliner_strip_work &work)
{
    const int32_t y = ++work.live_row;
    const placed_piece *fresh = work.start_pieces.data() + work.start_first[static_cast<size_t>(y)];
    const placed_piece *const fresh_end = work.start_pieces.data() + work.start_first[static_cast<size_t>(y) + 1];
    const size_t most = static_cast<size_t>(work.live_count) + static_cast<size_t>(fresh_end - fresh);
    if (work.live_next.size() < most)
        work.live_next.resize(most + most / 4);
    live_piece *out = work.live_next.data();
    for (int32_t k = 0; k < work.live_count; ++k) {
        const live_piece &p = work.live[static_cast<size_t>(k)];
        for (; fresh != fresh_end && fresh->index < p.index; ++fresh)
            *out++ = *fresh;
        // Written whether kept or not, and kept by moving on past it: no branch to guess.
        *out = p;
        out->counts >>= 4;
        out += (p.counts >> 4) != 0;
    }
    for (; fresh != fresh_end; ++fresh)
        *out++ = *fresh;
    work.live_count = static_cast<int32_t>(out - work.live_next.data());
    std::swap(work.live, work.live_next);
}

} // namespace

bool picliner_list_pieces(picliner_strip_work &work)
{
    const int32_t fh = render_size.height;
    const auto groups = static_cast<int32_t>(work.group_first.size()) - 1;
    // The entries listing by row makes, about: first, so that where they are few no piece is
    // made. Each group's rows too, where its strips make one span of them: each strip meets or
    // touches the rows of those before it.
    int64_t by_row = 0;
    work.group_rows.resize(static_cast<size_t>(groups));
    for (int32_t g = 0; g < groups; ++g) {
        int32_t lo = INT32_MAX, hi = INT32_MIN;
        int64_t strip_rows = 0;
        bool one_span = true;
        for (int32_t i = work.group_first[static_cast<size_t>(g)]; i < work.group_first[static_cast<size_t>(g) + 1]; ++i) {
            const picliner_strip_work::strip &r = work.strips[static_cast<size_t>(i)];
            one_span = one_span && (strip_rows == 0 || (r.y <= hi && r.y + r.h >= lo));
            lo = std::min(lo, r.y), hi = std::max(hi, r.y + r.h);
            strip_rows += r.h;
        }
        by_row += std::min<int64_t>(hi - lo, strip_rows);
        work.group_rows[static_cast<size_t>(g)] = one_span ? std::pair{lo, hi} : std::pair{0, 0};
    }
    if (by_row < int64_t{picliner_piece_row_entries} * fh || render_size.width > INT16_MAX)
        return false;
    // Pieces of consecutive strips of a group.
    work.pieces.clear();
    work.pieces.reserve(work.strips.size()); // at most a piece a strip
    for (int32_t g = 0; g < groups; ++g) {
        const int32_t first = work.group_first[static_cast<size_t>(g)], end = work.group_first[static_cast<size_t>(g) + 1];
        for (int32_t i = first; i < end;) {
            int32_t top = work.strips[static_cast<size_t>(i)].y, bottom = top + work.strips[static_cast<size_t>(i)].h;
            int32_t last = i + 1;
            for (; last < end && last - i < picliner_piece_strips; ++last) {
                const picliner_strip_work::strip &s = work.strips[static_cast<size_t>(last)];
                if (std::max(bottom, s.y + s.h) - std::min(top, s.y) > picliner_piece_rows)
                    break;
                top = std::min(top, s.y), bottom = std::max(bottom, s.y + s.h);
            }
            if (bottom - top > picliner_piece_rows)
                return false; // a strip too tall for the rows a piece is looked for in
            piece p{g, top, 0};
            for (int32_t k = i; k < last; ++k) {
                const picliner_strip_work::strip &r = work.strips[static_cast<size_t>(k)];
                p.counts += first_rows(r.h) << (4 * (r.y - top));
            }
            work.pieces.push_back(p);
            i = last;
        }
    }
    if (4 * static_cast<int64_t>(work.pieces.size()) > by_row)
        return false;

    // The pieces by top row, and each row's entries: the groups with a strip over it, counted
    // as steps at the ends of the groups of one span, row by row for the others.
    work.start_first.assign(static_cast<size_t>(fh) + 1, 0);
    work.start_reach.assign(static_cast<size_t>(fh), 0);
    work.row_count.assign(static_cast<size_t>(fh), 0);
    work.row_group.assign(static_cast<size_t>(fh), -1);
    work.cover.assign(static_cast<size_t>(fh) + 1, 0);
    for (const auto &[top, bottom] : work.group_rows)
        if (top < bottom)
            ++work.cover[static_cast<size_t>(top)], --work.cover[static_cast<size_t>(bottom)];
    int32_t *const row_count = work.row_count.data(), *const row_group = work.row_group.data();
    for (const piece p : work.pieces) {
        ++work.start_first[static_cast<size_t>(p.top) + 1];
        work.start_reach[static_cast<size_t>(p.top)] |= p.counts;
        const auto &[top, bottom] = work.group_rows[static_cast<size_t>(p.group)];
        if (top < bottom)
            continue;
        // One bit at the foot of each row's four where the count is not 0.
        for (uint64_t rows = (p.counts | p.counts >> 1 | p.counts >> 2 | p.counts >> 3) & nibble_ones; rows != 0;
             rows &= rows - 1) {
            const auto y = static_cast<size_t>(p.top + std::countr_zero(rows) / 4);
            if (row_group[y] != p.group)
                ++row_count[y], row_group[y] = p.group;
        }
    }
    for (int32_t y = 0, spans = 0; y < fh; ++y) {
        work.start_first[static_cast<size_t>(y) + 1] += work.start_first[static_cast<size_t>(y)];
        spans += work.cover[static_cast<size_t>(y)];
        row_count[y] += spans;
    }
    work.start_pieces.resize(work.pieces.size());
    work.row_fill.assign(work.start_first.begin(), work.start_first.end() - 1);
    // The pieces land all over start_pieces (2 MB at 100000 lines), 32 bytes each: the place
    // of the piece 32 on is fetched for writing, about where its top row has got to now.
    constexpr size_t ahead = 32;
    for (size_t i = 0; i < work.pieces.size(); ++i) {
        if (i + ahead < work.pieces.size()) {
            const auto top = static_cast<size_t>(work.pieces[i + ahead].top);
            __builtin_prefetch(&work.start_pieces[static_cast<size_t>(work.row_fill[top])], 1);
        }
        const piece &p = work.pieces[i];
        // Each group's blend, read group by group here, goes with its pieces.
        work.start_pieces[static_cast<size_t>(work.row_fill[static_cast<size_t>(p.top)]++)] = {
            static_cast<int32_t>(i), p.group, p.counts, carried(work.group_blends[static_cast<size_t>(p.group)])};
    }
    // No piece lies above row 0: the live pieces of row -1 are none.
    work.live_count = 0, work.live_row = -1;
    return true;
}

int32_t picliner_row_last_entries(picliner_strip_work &work, int32_t y, int32_t n)
{
    // From the back: each time the latest piece among the top rows' last ones, until n
    // entries are made and the next piece is not of the group of the first of them.
    top_rows t(work, y);
    work.row_entries.resize(static_cast<size_t>(n));
    work.entry_blends.resize(static_cast<size_t>(n));
    entry *const entries = work.row_entries.data();
    piece_blend *const blends = work.entry_blends.data();
    int32_t made = 0;
    int32_t over = 0;
    for (const placed_piece *p; (p = t.take(work, y, over)) != nullptr;) {
        if (made > 0 && entries[n - made].group == p->group) {
            entries[n - made].count += over;
            continue;
        }
        if (made == n)
            break;
        ++made;
        entries[n - made] = {p->group, over};
        blends[n - made] = p->blend;
    }
    std::copy(entries + (n - made), entries + n, entries);
    std::copy(blends + (n - made), blends + n, blends);
    work.row_entries.resize(static_cast<size_t>(made));
    work.entry_blends.resize(static_cast<size_t>(made));
    return made;
}

void picliner_row_live(picliner_strip_work &work, int32_t y)
{
    // Only the pieces of top rows from .. y may reach row y (a piece spans at most
    // picliner_piece_rows rows). Live pieces moved on row by row from row r to y hold every
    // piece of top rows r + 1 .. y with a strip over row y or below, its counts from row y on,
    // and those of top rows above r that they held at r and still reach y: at r = from - 1
    // with none, all that reach row y. Starting so, and moving on from an earlier row only
    // (never back), they hold all of them from any row r >= from - 1 they were started at.
    // Where moving on would pass as many rows as a piece spans they start again: no more rows
    // to pass, over fewer pieces.
    const int32_t from = std::max(0, y - picliner_piece_rows + 1);
    if (work.live_row > y || y - work.live_row >= picliner_piece_rows)
        work.live_count = 0, work.live_row = from - 1;
    while (work.live_row < y)
        next_live_row(work);
}

int32_t picliner_row_all_entries(picliner_strip_work &work, int32_t y)
{
    picliner_row_live(work, y);
    // So the live pieces with a strip over row y (counts' lowest four bits, the piece's strips
    // over it) are the pieces over it, in the strips' order: the row's entries as listing by
    // row makes them once the counts of one group's pieces next to one another are added up.
    // Written through plain pointers into room for every live piece: a record stored through
    // the vectors' own would have their ends read again for the next.
    work.row_entries.resize(static_cast<size_t>(work.live_count));
    work.entry_blends.resize(static_cast<size_t>(work.live_count));
    entry *const entries = work.row_entries.data();
    piece_blend *const blends = work.entry_blends.data();
    const live_piece *const live = work.live.data();
    int32_t made = 0;
    for (int32_t k = 0; k < work.live_count; ++k) {
        const live_piece &p = live[k];
        const auto over = static_cast<int32_t>(p.counts & 15);
        if (over == 0)
            continue;
        if (made > 0 && entries[made - 1].group == p.group) {
            entries[made - 1].count += over;
            continue;
        }
        entries[made] = {p.group, over};
        blends[made] = p.blend;
        ++made;
    }
    work.row_entries.resize(static_cast<size_t>(made));
    work.entry_blends.resize(static_cast<size_t>(made));
    return made;
}
