// The blend replay's fills listed by tile, and the A byte they leave set in a loaded tile.
#include "gfx/blend_replay_fill_alpha.h"

#include "gfx/blend_replay_tile.h"

#include <immintrin.h>

#include <algorithm>
#include <cstddef>

namespace {

// How many fills ahead the records are asked for.
constexpr size_t fills_ahead = 8;

} // namespace

void replay_fill_tiles_of(const blend_replay &r, std::span<const int32_t> fills, replay_fill_tiles &t)
{
    t.tiles_x = (r.width + replay_tile - 1) / replay_tile;
    t.tiles_y = (r.height + replay_tile - 1) / replay_tile;
    const size_t tiles = static_cast<size_t>(t.tiles_x) * static_cast<size_t>(t.tiles_y);
    // Each fill's corners read from its record once, the record asked for some fills ahead:
    // the fills lie among some hundred thousand stamps, and the two passes below, each reading
    // the record (or its span), waited on a missed line for every fill.
    t.boxes.resize(fills.size());
    for (size_t k = 0; k < fills.size(); ++k) {
        if (k + fills_ahead < fills.size())
            __builtin_prefetch(&r.ops[static_cast<size_t>(fills[k + fills_ahead])]);
        const blend_replay_op &op = r.ops[static_cast<size_t>(fills[k])];
        t.boxes[k] = {op.x0, op.y0, op.x1, op.y1};
    }
    t.first.assign(tiles + 1, 0);
    // Counted per tile, then laid out in the fills' order. The tiles a fill touches are those
    // of its span (replay_span_of): its first to its last pixel's column and row of tiles.
    auto each_tile = [&](const replay_fill_box &b, auto &&visit) {
        for (int32_t ty = b.y0 >> replay_tile_shift; ty <= (b.y1 - 1) >> replay_tile_shift; ++ty)
            for (int32_t tx = b.x0 >> replay_tile_shift; tx <= (b.x1 - 1) >> replay_tile_shift; ++tx)
                visit(static_cast<size_t>(ty) * static_cast<size_t>(t.tiles_x) + static_cast<size_t>(tx), tx, ty);
    };
    for (const replay_fill_box &b : t.boxes)
        each_tile(b, [&](size_t at, int32_t, int32_t) { ++t.first[at + 1]; });
    for (size_t i = 0; i < tiles; ++i)
        t.first[i + 1] += t.first[i];
    t.parts.resize(static_cast<size_t>(t.first[tiles]));
    std::vector<int32_t> &next = t.first; // moved back by one tile below
    for (const replay_fill_box &b : t.boxes)
        each_tile(b, [&](size_t at, int32_t tx, int32_t ty) {
            const int32_t bx = tx * replay_tile, by = ty * replay_tile;
            t.parts[static_cast<size_t>(next[at]++)] = {
                static_cast<uint8_t>(std::max(b.x0 - bx, 0)), static_cast<uint8_t>(std::max(b.y0 - by, 0)),
                static_cast<uint8_t>(std::min(b.x1 - bx, replay_tile)), static_cast<uint8_t>(std::min(b.y1 - by, replay_tile))};
        });
    // Each tile's start now stands at the next tile's: shifted back into place.
    for (size_t i = tiles; i > 0; --i)
        next[i] = next[i - 1];
    next[0] = 0;
}

__attribute__((target("avx2"))) void replay_fill_alpha(const replay_fill_tiles &t, int32_t tx, int32_t ty,
                                                       uint32_t *pixels)
{
    static_assert(replay_tile == 32, "a row's columns are the bits of one 32-bit word, four vectors of pixels");
    const size_t at = static_cast<size_t>(ty) * static_cast<size_t>(t.tiles_x) + static_cast<size_t>(tx);
    const int32_t from = t.first[at], to = t.first[at + 1];
    if (from == to)
        return;
    // The columns that some fill covers, a bit each, row by row: a fill adds its columns to
    // each of its rows, one OR a row. Going over each fill's pixels instead, boxes one or two
    // pixels wide and hundreds tall cost a short loop a row whose end is mispredicted.
    uint32_t covered[replay_tile] = {};
    for (int32_t i = from; i < to; ++i) {
        const replay_fill_part &p = t.parts[static_cast<size_t>(i)];
        const auto columns = static_cast<uint32_t>((uint64_t{1} << p.x1) - (uint64_t{1} << p.x0));
        for (int32_t y = p.y0; y < p.y1; ++y)
            covered[y] |= columns;
    }
    // The A byte of every pixel whose bit is set cleared, eight pixels a step: the same pixels
    // as clearing each fill's own, once or more.
    const __m256i lane_bit = _mm256_setr_epi32(1, 2, 4, 8, 16, 32, 64, 128);
    const __m256i alpha = _mm256_set1_epi32(static_cast<int32_t>(0xFF000000u));
    for (int32_t y = 0; y < replay_tile; ++y) {
        if (!covered[y])
            continue;
        for (int32_t g = 0; g < replay_tile / 8; ++g) {
            const __m256i bits = _mm256_set1_epi32(static_cast<int32_t>(covered[y] >> (8 * g)));
            const __m256i set = _mm256_cmpeq_epi32(_mm256_and_si256(bits, lane_bit), lane_bit);
            auto *eight = reinterpret_cast<__m256i *>(pixels + y * replay_tile + 8 * g);
            _mm256_storeu_si256(eight, _mm256_andnot_si256(_mm256_and_si256(set, alpha), _mm256_loadu_si256(eight)));
        }
    }
}
