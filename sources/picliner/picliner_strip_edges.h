// picliner_strip_edges.h: the few frame columns at the ends of a row that only some of its
// strips cover, blended by each strip over them in turn, up to sixteen columns at a time.
//
// Where the photo is narrower than the frame, its strips drift across it: each strip covers
// its own columns, a few further left or right than the next one's. A row's pixels are worked
// out from their last strips only over the columns every strip of the row covers; the few
// columns at either end (some four, under a thousand strips or more) are blended strip by
// strip. Taking both ends in one register, each strip a masked blend of the columns it
// covers, costs a few vector steps a strip rather than a call and a blend a pixel.
#pragma once

#include "sources/picliner/picliner_strip_suffix.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

// The frame columns x .. end - 1 that one blend of a row covers (a picliner_row_blend: each
// column takes photo[at + column] at alpha, count times). Kept apart from the blends, which
// the row's middle columns read as they are.
struct picliner_edge_columns {
    int16_t x, end;
};

// Two runs of frame columns side by side in sixteen lanes: lanes 0 .. a_n - 1 hold columns
// a .. a + a_n - 1, the next b_n lanes columns b .. b + b_n - 1 (a_n + b_n at most 16).
struct picliner_edge_lanes {
    int32_t a, a_n, b, b_n;
};

// How many of a list's last blends the next call runs first from the lowest and highest
// values of every pixel, and how many calls are left to run their whole lists at once:
// carried from row to row, whose lists are much alike. Either way the pixels are the same.
struct picliner_edge_window {
    size_t last = 64;
    int32_t calls_to_pass = 0;
    int32_t met_at_once = 0; // calls in a row whose first window was enough
};

// The row pixels of the lanes blended by every blend in turn that covers them (blend k
// covering columns[k]), through the built-in blend table, as picliner_composite gives.
// AVX-512 lanes: chosen by picliner_paths (avx512_built_in) only.
// next_row: how far on in the photo a strip's pixels of the next frame row lie (the photo's
// width), asked for ahead of that row.
void picliner_blend_edges_avx512(uint32_t *row, const picliner_edge_lanes &lanes, const uint32_t *photo,
                                 std::span<const picliner_row_blend> blends, std::span<const picliner_edge_columns> columns,
                                 int64_t next_row, picliner_edge_window &window);

// A row end whose lanes are left to its whole list, held with a copy of the list (none: row
// null). Each whole list is one long chain of blends, each waiting on the one before: two row
// ends' lists run side by side take little longer than one.
struct picliner_edge_wait {
    uint32_t *row = nullptr;
    picliner_edge_lanes lanes{};
    uint32_t open = 0; // the lanes left to the list
    int64_t next_row = 0;
    std::vector<picliner_row_blend> blends;
    std::vector<picliner_edge_columns> columns;
};

// picliner_blend_edges_avx512, but lanes left to the whole list may be drawn later: beside the next
// such call's, by it, or by picliner_blend_waiting_edges_avx512. Until then the lanes' pixels must
// not be read or written by anything else (their row's others may).
void picliner_blend_edges_avx512(uint32_t *row, const picliner_edge_lanes &lanes, const uint32_t *photo,
                                 std::span<const picliner_row_blend> blends, std::span<const picliner_edge_columns> columns,
                                 int64_t next_row, picliner_edge_window &window, picliner_edge_wait &wait);

// The row end left waiting, if any, drawn from photo (the one its call was given).
void picliner_blend_waiting_edges_avx512(picliner_edge_wait &wait, const uint32_t *photo);
