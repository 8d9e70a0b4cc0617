// blend_replay_lists.h: the blend replay's drawings sorted by the tiles they touch.
//
// A frame of long stamp chains lists over a million (drawing, tile) pairs. They are sorted in
// two steps, first by tile row for the whole frame and then by tile for one row at a time,
// so that each step writes to few places at once and a row's lists are still in the cache
// when its tiles are drawn.
#pragma once

#include "gfx/blend_replay.h"

#include <cstddef>
#include <cstdint>
#include <span>

// How many runs of consecutive drawings the lists take side by side, each with its own counts
// and places, so that their updates of one tile's do not wait on each other.
constexpr size_t replay_list_streams = 4;

struct replay_tile_lists {
    int32_t tiles_x = 0, tiles_y = 0;
    // Tile row ty's drawings are row_items[row_first[ty] .. row_first[ty + 1]), in order: the
    // drawing's number in r.ops, its first tile column (bits 32 ..) and its last (bits 48 ..).
    // While they are taken (in replay_list_streams runs side by side), the places where each
    // run's next drawing goes, tiles_y + 1 of them a run.
    big_page_vector<int32_t> row_first, row_at;
    big_page_vector<uint64_t> row_items;
    // One row's lists (replay_lists_row): tile column tx's drawings are
    // entries[first[tx] .. first[tx + 1]), their numbers in r.ops, in order.
    big_page_vector<int32_t> first, entries;
    // While they are taken: the places where each run's next drawing goes (tiles_x + 1 of
    // them a run), and the counts of either step.
    big_page_vector<int32_t> at;
    big_page_vector<int32_t> diff;
};

// Sorts r's drawings by tile row from their spans (one per drawing, replay_span_of): all of
// them when `stamps`, else only the fills (at the table's row 0 a stamp leaves every byte as
// it is), whose numbers are in `fills`.
void replay_lists_of(const blend_replay &r, const uint64_t *spans, std::span<const int32_t> fills, bool stamps,
                     replay_tile_lists &l);

// Lays out the lists of tile row ty's tiles.
void replay_lists_row(replay_tile_lists &l, int32_t ty);
