// blend_replay_tile.h: one tile's work in the blend replay, shared by its eight- and its
// sixteen-pixel bodies.
#pragma once

#include "gfx/blend_replay.h"
#include "gfx/picture.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <vector>

constexpr int32_t replay_tile_shift = 5;
constexpr int32_t replay_tile = 1 << replay_tile_shift;

// A drawing's first and last tile column and row, 16 bits each from the lowest: the op of a
// recorded drawing, whose corners lie inside the frame.
inline uint64_t replay_span_of(const blend_replay_op &op)
{
    const auto tx0 = static_cast<uint64_t>(op.x0 >> replay_tile_shift);
    const auto tx1 = static_cast<uint64_t>((op.x1 - 1) >> replay_tile_shift);
    const auto ty0 = static_cast<uint64_t>(op.y0 >> replay_tile_shift);
    const auto ty1 = static_cast<uint64_t>((op.y1 - 1) >> replay_tile_shift);
    return tx0 | tx1 << 16 | ty0 << 32 | ty1 << 48;
}

// One tile's pixels, tile x tile, row after row.
struct replay_tile_work {
    alignas(32) uint32_t lo[replay_tile * replay_tile];    // the run from 0 in every colour byte
    alignas(32) uint32_t hi[replay_tile * replay_tile];    // the run from 255
    alignas(32) uint32_t start[replay_tile * replay_tile]; // the frame's bytes, then each known end value
    // The sixteen-pixel count back goes two row pairs a step: for the last pair, the two rows
    // past the tile in `from` and `count` are its second, whose counts it keeps at keep (no
    // lane of theirs is counted, so none is written).
    alignas(64) uint16_t from[replay_tile * replay_tile + 2 * replay_tile]; // the first entry of a pixel's run
    alignas(64) uint8_t count[replay_tile * replay_tile + 2 * replay_tile]; // the entries counted back from the last
    alignas(32) uint8_t open[replay_tile * replay_tile];   // 0xFF while the pixel's end value is not known
    // Per entry, the rows where it meets a pixel's run; the sixteen-pixel count back may add
    // a row beside one (the other row of a pair) where it meets none.
    std::vector<uint32_t> rows;
    // The entries that meet a run (rows not 0), met_count of them from the last back, as the
    // sixteen-pixel count back finds them: the forward run goes through these alone, in their
    // order, which applies the same entries in the same order as a run over every entry from
    // the first that meets one (an entry that meets none changes no run). Between the first
    // and the last, entries whose pixels all counted up to keep from later ones meet none, and
    // looking at each one's rows cost a branch that goes either way.
    std::vector<int32_t> met;
    int32_t met_count = 0;
};

// The tile's pixels from the frame into `to`, row after row; those past the frame's right or
// bottom edge 0.
inline void replay_load_tile(const uint32_t *frame, int32_t width, int32_t height, int32_t bx, int32_t by, uint32_t *to)
{
    const int32_t bw = std::min(replay_tile, width - bx), bh = std::min(replay_tile, height - by);
    const uint32_t *from = frame + static_cast<int64_t>(by) * width + bx;
    if (bw == replay_tile && bh == replay_tile) { // rows of a fixed length, copied without a call
        for (int32_t y = 0; y < replay_tile; ++y)
            std::memcpy(to + y * replay_tile, from + static_cast<int64_t>(y) * width, replay_tile * 4u);
        return;
    }
    std::fill_n(to, replay_tile * replay_tile, 0u);
    for (int32_t y = 0; y < bh; ++y)
        std::memcpy(to + y * replay_tile, from + static_cast<int64_t>(y) * width, bw * 4u);
}

// The tile's rows of the frame at (bx, by) asked for ahead of their load and store; nothing
// past the frame's bottom is asked for. Inlined always: a call to it, which changes no memory,
// would be dropped as doing nothing.
__attribute__((always_inline)) inline void replay_ask_tile(const uint32_t *frame, int32_t width, int32_t height, int32_t bx, int32_t by)
{
    const int32_t bh = std::min(replay_tile, height - by);
    const int32_t last = std::min(replay_tile, width - bx) - 1;
    if (bh <= 0 || last < 0)
        return;
    const uint32_t *from = frame + static_cast<int64_t>(by) * width + bx;
    for (int32_t y = 0; y < bh; ++y) {
        __builtin_prefetch(from + static_cast<int64_t>(y) * width);
        __builtin_prefetch(from + static_cast<int64_t>(y) * width + last);
    }
}

// Whether any pixel of the tile is open, looked at eight at a time.
inline bool replay_any_open(const replay_tile_work &w)
{
    uint64_t any = 0;
    for (size_t i = 0; i < sizeof w.open; i += 8) {
        uint64_t eight;
        std::memcpy(&eight, w.open + i, 8);
        any |= eight;
    }
    return any != 0;
}

// How many of the tile's pixels are open.
inline int32_t replay_open_pixels(const replay_tile_work &w)
{
    int32_t open = 0;
    for (size_t i = 0; i < sizeof w.open; i += 8) {
        uint64_t eight;
        std::memcpy(&eight, w.open + i, 8);
        open += std::popcount(eight);
    }
    return open / 8;
}

// An entry's part of the tile, in tile coordinates.
struct replay_rect {
    int32_t x0, y0, x1, y1;
};

inline replay_rect replay_local(const blend_replay_op &op, int32_t bx, int32_t by)
{
    return {std::max(op.x0 - bx, 0), std::max(op.y0 - by, 0), std::min(op.x1 - bx, replay_tile), std::min(op.y1 - by, replay_tile)};
}

// Where an entry's source lies for a tile: the address of the picture pixel under the tile's
// column 0 in the entry's first row of the tile, the step to the next row, and whether whole
// eight-pixel steps of the tile's columns stay inside the picture's pixel block, so that they
// can be loaded as they are (their lanes outside the stamp are not used).
struct replay_source {
    uintptr_t row0; // in the source's shares (blend_replay_shares)
    int64_t pitch;
    bool whole_steps;
};

inline replay_source replay_source_of(const blend_replay &r, const uint32_t *shares, const blend_replay_op &op, const replay_rect &lr,
                      int32_t bx, int32_t by)
{
    if (op.fill)
        return {0, 0, true};
    const int64_t pw = r.pic->width;
    const int64_t column0 = int64_t{op.sx} + (bx - op.x0);
    const int64_t row0 = int64_t{op.sy} + (by + lr.y0 - op.y0);
    const int64_t first = row0 * pw + column0 + 8 * (lr.x0 / 8);
    const int64_t end = (row0 + lr.y1 - 1 - lr.y0) * pw + column0 + 8 * ((lr.x1 - 1) / 8) + 8;
    const auto base = reinterpret_cast<uintptr_t>(shares);
    return {base + static_cast<uintptr_t>((row0 * pw + column0) * 4), pw * 4, first >= 0 && end <= pw * r.pic->height};
}

// The open pixels of w run through the tile's entries that replay_count_back_avx512 found to meet
// a run (w.met), in their order, sixteen pixels a step (AVX-512), as run_forward in
// blend_replay.cpp does eight at a time: copy when the stamps' row copies its source, else
// of_old the old byte's multiplier (builtin_blend_multiplier). The stamps read their source
// from shares3 (blend_replay_shares3).
void replay_run_forward_avx512(const blend_replay &r, bool copy, uint16_t of_old, const uint8_t *shares3,
                          const int32_t *entries, int32_t bx, int32_t by, int keep, replay_tile_work &w);

// Counts back from the tile's last entry for the open pixels, as count_back in
// blend_replay.cpp does a row at a time, two rows a step (AVX-512): copy when the stamps' row
// copies its source. Returns the first entry that meets a run.
int32_t replay_count_back_avx512(const blend_replay &r, bool copy, const int32_t *entries, int32_t n, int32_t bx, int32_t by,
                            int keep, replay_tile_work &w);

// Each pixel of w still open, one by one: run through its last 28 of the tile's entries, then
// its last 64 (fewer from a fill or, when copy, a stamp on), from 0 and from 255 in every
// colour byte; those whose two runs meet take that value and are no longer open. The stamps
// read their source shares from `shares`, share_bytes a pixel (B, G, R first).
void replay_resolve_open(const blend_replay &r, bool copy, uint16_t of_old, const uint8_t *shares, int32_t share_bytes,
                         const int32_t *entries, int32_t n, int32_t bx, int32_t by, replay_tile_work &w);
