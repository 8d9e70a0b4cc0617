// The blend replay's drawings sorted by tile row, then by tile one row at a time.
//
// Most drawings touch one to three tile rows and columns, a number that changes from one to
// the next: loops over them mispredict their end at nearly every drawing. Counts therefore
// go into difference arrays, and entries are laid out by a fixed three steps, the steps past
// a drawing's last tile writing to a spare slot that never advances.
#include "gfx/blend_replay_lists.h"

#include "gfx/blend_replay_tile.h"

namespace {

// Parts 0 .. parts - 1, counted in two halves of the drawings by difference arrays diff and
// diff_second of parts + 1 values each (diff[p] is part p's count less part p - 1's): turned
// into first[p], where part p starts (first has parts + 1 values, the last the total), at[p],
// where the first half's next drawing of part p goes, and at_second[p], where the second
// half's does: each part's list is the first half's drawings, then the second's. Each of at
// and at_second has one more value: the spare slot past the total.
void starts_of(const std::vector<int32_t> &diff, const std::vector<int32_t> &diff_second, std::vector<int32_t> &first,
               std::vector<int32_t> &at, std::vector<int32_t> &at_second)
{
    const size_t parts = diff.size() - 1;
    first.resize(parts + 1);
    at.resize(parts + 1);
    at_second.resize(parts + 1);
    int32_t in_first = 0, in_second = 0, start = 0;
    for (size_t p = 0; p < parts; ++p) {
        in_first += diff[p];
        in_second += diff_second[p];
        first[p] = at[p] = start;
        at_second[p] = start + in_first;
        start += in_first + in_second;
    }
    first[parts] = at[parts] = at_second[parts] = start;
}

// put(part, listed) for each part from a to b (b - a below 3 for most): always three calls,
// those past b into the spare part `spare` with listed false, then a loop for the rest.
template <typename Put>
void each_part(int32_t a, int32_t b, int32_t spare, Put &&put)
{
    for (int32_t k = 0; k < 3; ++k) {
        const int32_t p = a + k;
        put(p <= b ? p : spare, p <= b);
    }
    for (int32_t p = a + 3; p <= b; ++p)
        put(p, true);
}

} // namespace

void replay_lists_of(const blend_replay &r, const uint64_t *spans, const std::vector<int32_t> &fills, bool stamps,
                     replay_tile_lists &l)
{
    // The drawings in two halves, taken side by side as in replay_lists_row: consecutive
    // drawings mostly touch the same tile rows, and one after the other, each one's update of
    // a row's count or place waited on the last one's, through memory. Each row's list is the
    // first half's drawings, then the second's, each in order: the same list as one pass.
    l.tiles_x = (r.width + replay_tile - 1) / replay_tile;
    l.tiles_y = (r.height + replay_tile - 1) / replay_tile;
    const size_t listed = stamps ? r.ops.size() : fills.size();
    const size_t half = listed / 2; // the second half has listed - half drawings, one more where listed is odd
    auto number = [&](size_t k) { return stamps ? k : static_cast<size_t>(fills[k]); };
    l.diff.assign(static_cast<size_t>(l.tiles_y) + 1, 0);
    l.diff_second.assign(static_cast<size_t>(l.tiles_y) + 1, 0);
    auto count_in = [&](std::vector<int32_t> &diff, size_t k) {
        const uint64_t span = spans[number(k)];
        ++diff[span >> 32 & 0xFFFF];
        --diff[(span >> 48) + 1];
    };
    for (size_t k = 0; k < half; ++k) {
        count_in(l.diff, k);
        count_in(l.diff_second, half + k);
    }
    if (listed % 2)
        count_in(l.diff_second, listed - 1);
    starts_of(l.diff, l.diff_second, l.row_first, l.row_at, l.row_at_second);
    l.row_items.resize(static_cast<size_t>(l.row_first.back()) + 1);
    const auto spare = static_cast<int32_t>(l.tiles_y);
    uint64_t *items = l.row_items.data();
    auto lay_out = [&](int32_t *at, size_t k) {
        const size_t i = number(k);
        const uint64_t span = spans[i];
        const uint64_t item = i | (span & 0xFFFFFFFFu) << 32;
        each_part(static_cast<int32_t>(span >> 32 & 0xFFFF), static_cast<int32_t>(span >> 48), spare,
                  [&](int32_t ty, bool listed_here) {
                      items[at[ty]] = item;
                      at[ty] += listed_here;
                  });
    };
    for (size_t k = 0; k < half; ++k) {
        lay_out(l.row_at.data(), k);
        lay_out(l.row_at_second.data(), half + k);
    }
    if (listed % 2)
        lay_out(l.row_at_second.data(), listed - 1);
}

void replay_lists_row(replay_tile_lists &l, int32_t ty)
{
    // The row's drawings in two halves, taken side by side: each half counts and lays out its
    // own, at its own places, so that the two halves' updates of a tile's count or place do
    // not wait on each other (one after the other, a drawing's update of a tile waited on the
    // last drawing's of the same tile, through memory). Within each tile, the first half's
    // drawings come first, then the second's, each in order: the same list as one pass.
    const uint64_t *items = l.row_items.data() + l.row_first[static_cast<size_t>(ty)];
    const auto count = static_cast<size_t>(l.row_first[static_cast<size_t>(ty) + 1] - l.row_first[static_cast<size_t>(ty)]);
    const size_t half = count / 2;
    const uint64_t *second = items + half; // count - half drawings, one more than half where count is odd
    auto tiles_of = [](uint64_t item, auto &&each) {
        each(static_cast<int32_t>(item >> 32 & 0xFFFF), static_cast<int32_t>(item >> 48));
    };
    l.diff.assign(static_cast<size_t>(l.tiles_x) + 1, 0);
    l.diff_second.assign(static_cast<size_t>(l.tiles_x) + 1, 0);
    auto count_in = [&](std::vector<int32_t> &diff, uint64_t item) {
        tiles_of(item, [&](int32_t a, int32_t b) {
            ++diff[static_cast<size_t>(a)];
            --diff[static_cast<size_t>(b) + 1];
        });
    };
    for (size_t k = 0; k < half; ++k) {
        count_in(l.diff, items[k]);
        count_in(l.diff_second, second[k]);
    }
    if (count % 2)
        count_in(l.diff_second, second[half]);
    // Tile tx's list starts at first[tx], the second half's part of it at at_second[tx].
    starts_of(l.diff, l.diff_second, l.first, l.at, l.at_second);
    const int32_t start = l.first.back();
    l.entries.resize(static_cast<size_t>(start) + 1);
    const auto spare = static_cast<int32_t>(l.tiles_x);
    int32_t *entries = l.entries.data();
    auto lay_out = [&](int32_t *at, uint64_t item) {
        tiles_of(item, [&](int32_t a, int32_t b) {
            each_part(a, b, spare, [&](int32_t tx, bool listed) {
                entries[at[tx]] = static_cast<int32_t>(item & 0xFFFFFFFFu);
                at[tx] += listed;
            });
        });
    };
    for (size_t k = 0; k < half; ++k) {
        lay_out(l.at.data(), items[k]);
        lay_out(l.at_second.data(), second[k]);
    }
    if (count % 2)
        lay_out(l.at_second.data(), second[half]);
}
