// The blend replay's drawings sorted by tile row, then by tile one row at a time.
//
// Most drawings touch one or two tile rows and columns, some three, a number that changes
// from one drawing to the next: loops over them mispredict their end at nearly every
// drawing. Counts therefore go into difference arrays, and each drawing's entries are laid
// out by fixed steps: one at its last part, one at its first part where that is another, a
// step that goes to a spare slot (which never advances) where it is not. Only parts between
// those are taken by a loop, and by a fixed third step where many drawings have one.
//
// Consecutive drawings mostly touch the same tiles, and one after the other, each one's
// update of a tile's count or place waited on the last one's, through memory. The drawings
// are therefore taken in replay_list_streams runs of consecutive drawings side by side, each
// with its own counts and places: a part's list is the first run's drawings, then the
// second's, and so on, each in order, which is the list one pass over them gives. A drawing
// puts at most one entry in each part, so the order of its steps does not matter.
#include "gfx/blend_replay_lists.h"

#include "gfx/blend_replay_tile.h"

namespace {

constexpr size_t streams = replay_list_streams;

// Parts 0 .. parts - 1, counted in each run by a difference array of parts + 1 values
// (diff[s * (parts + 1) + p] is run s's count of part p less that of part p - 1): turned into
// first[p], where part p starts (first has parts + 1 values, the last the total), and
// at[s * (parts + 1) + p], where run s's next drawing of part p goes. Each run's places have
// one more value: the spare slot past the total.
void starts_of(const big_page_vector<int32_t> &diff, size_t parts, big_page_vector<int32_t> &first,
               big_page_vector<int32_t> &at)
{
    const size_t stride = parts + 1;
    first.resize(stride);
    at.resize(streams * stride);
    int32_t in_run[streams] = {};
    int32_t start = 0;
    for (size_t p = 0; p < parts; ++p) {
        first[p] = start;
        for (size_t s = 0; s < streams; ++s) {
            in_run[s] += diff[s * stride + p];
            at[s * stride + p] = start;
            start += in_run[s];
        }
    }
    first[parts] = start;
    for (size_t s = 0; s < streams; ++s)
        at[s * stride + parts] = start;
}

// put(place) at each of the parts a .. b's next places `at`, which then move on: the last
// part, the first where it is another (else the spare part, whose place stays), with
// `middle` the part after the first where it lies before the last (else the spare part),
// then a loop for the parts left between. Always inline: taken for four runs side by side,
// the compiler left the form with the middle step a call.
template <bool middle, typename Put>
__attribute__((always_inline)) inline void each_part(int32_t a, int32_t b, int32_t spare, int32_t *at, Put &&put)
{
    put(at[b]++);
    const int32_t first = a != b ? a : spare;
    put(at[first]);
    at[first] += a != b;
    int32_t p = a + 1;
    if constexpr (middle) {
        const int32_t next = p < b ? p : spare;
        put(at[next]);
        at[next] += p < b;
        ++p;
    }
    for (; p < b; ++p)
        put(at[p]++);
}

// take(s, k) for the count drawings 0 .. count - 1 cut into `streams` runs of consecutive
// drawings, run s the drawings from s * (count / streams) on and the last run also the
// count % streams left over at the end: the runs side by side, each in its order.
template <typename Take>
void in_runs(size_t count, Take &&take)
{
    const size_t run = count / streams;
    for (size_t k = 0; k < run; ++k)
#pragma GCC unroll 4
        for (size_t s = 0; s < streams; ++s)
            take(s, s * run + k);
    for (size_t k = streams * run; k < count; ++k)
        take(streams - 1, k);
}

// Whether the fixed steps of `count` drawings with `entries` entries in all take a middle
// part too: where the drawings span 1.75 parts or more on average, many span three (a row
// of turned chains: a third), and the loop for them would mispredict too often; where they
// span fewer (long busy chains: 0.3 % span three), the step costs more than the loop.
bool middle_step(size_t entries, size_t count)
{
    return 4 * entries >= 7 * count;
}

// A row's count items (replay_tile_lists::row_items) laid out as entries of their tiles at
// the places `at` of each run, stride apart (starts_of).
template <bool middle>
void lay_out_row(const uint64_t *items, size_t count, int32_t spare, int32_t *at, size_t stride, int32_t *entries)
{
    in_runs(count, [&](size_t s, size_t k) {
        const uint64_t item = items[k];
        each_part<middle>(static_cast<int32_t>(item >> 32 & 0xFFFF), static_cast<int32_t>(item >> 48), spare, at + s * stride,
                          [&](int32_t place) { entries[place] = static_cast<int32_t>(item & 0xFFFFFFFFu); });
    });
}

} // namespace

void replay_lists_of(const blend_replay &r, const uint64_t *spans, std::span<const int32_t> fills, bool stamps,
                     replay_tile_lists &l)
{
    l.tiles_x = (r.width + replay_tile - 1) / replay_tile;
    l.tiles_y = (r.height + replay_tile - 1) / replay_tile;
    const size_t listed = stamps ? r.ops.size() : fills.size();
    auto number = [&](size_t k) { return stamps ? k : static_cast<size_t>(fills[k]); };
    const size_t stride = static_cast<size_t>(l.tiles_y) + 1;
    l.diff.assign(streams * stride, 0);
    int32_t *diff = l.diff.data();
    in_runs(listed, [&](size_t s, size_t k) {
        const uint64_t span = spans[number(k)];
        ++diff[s * stride + (span >> 32 & 0xFFFF)];
        --diff[s * stride + (span >> 48) + 1];
    });
    starts_of(l.diff, static_cast<size_t>(l.tiles_y), l.row_first, l.row_at);
    l.row_items.resize(static_cast<size_t>(l.row_first.back()) + 1);
    const auto spare = static_cast<int32_t>(l.tiles_y);
    uint64_t *items = l.row_items.data();
    int32_t *row_at = l.row_at.data();
    // No middle step: fewer drawings span three tile rows, and where many did, the loop
    // measured no slower than a step for every drawing.
    in_runs(listed, [&](size_t s, size_t k) {
        const size_t i = number(k);
        const uint64_t span = spans[i];
        const uint64_t item = i | (span & 0xFFFFFFFFu) << 32;
        each_part<false>(static_cast<int32_t>(span >> 32 & 0xFFFF), static_cast<int32_t>(span >> 48), spare,
                         row_at + s * stride, [&](int32_t place) { items[place] = item; });
    });
}

void replay_lists_row(replay_tile_lists &l, int32_t ty)
{
    const uint64_t *items = l.row_items.data() + l.row_first[static_cast<size_t>(ty)];
    const auto count = static_cast<size_t>(l.row_first[static_cast<size_t>(ty) + 1] - l.row_first[static_cast<size_t>(ty)]);
    const size_t stride = static_cast<size_t>(l.tiles_x) + 1;
    l.diff.assign(streams * stride, 0);
    int32_t *diff = l.diff.data();
    in_runs(count, [&](size_t s, size_t k) {
        ++diff[s * stride + (items[k] >> 32 & 0xFFFF)];
        --diff[s * stride + (items[k] >> 48) + 1];
    });
    starts_of(l.diff, static_cast<size_t>(l.tiles_x), l.first, l.at);
    l.entries.resize(static_cast<size_t>(l.first.back()) + 1);
    const auto spare = static_cast<int32_t>(l.tiles_x);
    if (middle_step(static_cast<size_t>(l.first.back()), count))
        lay_out_row<true>(items, count, spare, l.at.data(), stride, l.entries.data());
    else
        lay_out_row<false>(items, count, spare, l.at.data(), stride, l.entries.data());
}
