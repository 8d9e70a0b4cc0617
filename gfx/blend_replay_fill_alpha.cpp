// The blend replay's fills listed by tile, and the A byte they leave set in a loaded tile.
#include "gfx/blend_replay_fill_alpha.h"

#include "gfx/blend_replay_tile.h"

#include <algorithm>
#include <cstddef>

namespace {

// The first and last tile column (c = 0) or row (c = 1) of a span.
int32_t span_first(uint64_t span, int c) { return static_cast<int32_t>(span >> (32 * c) & 0xFFFF); }
int32_t span_last(uint64_t span, int c) { return static_cast<int32_t>(span >> (32 * c + 16) & 0xFFFF); }

} // namespace

void replay_fill_tiles_of(const blend_replay &r, const uint64_t *spans, const std::vector<int32_t> &fills,
                          replay_fill_tiles &t)
{
    t.tiles_x = (r.width + replay_tile - 1) / replay_tile;
    t.tiles_y = (r.height + replay_tile - 1) / replay_tile;
    const size_t tiles = static_cast<size_t>(t.tiles_x) * static_cast<size_t>(t.tiles_y);
    t.first.assign(tiles + 1, 0);
    // Counted per tile, then laid out in the fills' order.
    auto each_tile = [&](int32_t fill, auto &&visit) {
        const uint64_t span = spans[static_cast<size_t>(fill)];
        for (int32_t ty = span_first(span, 1); ty <= span_last(span, 1); ++ty)
            for (int32_t tx = span_first(span, 0); tx <= span_last(span, 0); ++tx)
                visit(static_cast<size_t>(ty) * static_cast<size_t>(t.tiles_x) + static_cast<size_t>(tx));
    };
    for (const int32_t fill : fills)
        each_tile(fill, [&](size_t at) { ++t.first[at + 1]; });
    for (size_t i = 0; i < tiles; ++i)
        t.first[i + 1] += t.first[i];
    t.fills.resize(static_cast<size_t>(t.first[tiles]));
    std::vector<int32_t> &next = t.first; // moved back by one tile below
    for (const int32_t fill : fills)
        each_tile(fill, [&](size_t at) { t.fills[static_cast<size_t>(next[at]++)] = fill; });
    // Each tile's start now stands at the next tile's: shifted back into place.
    for (size_t i = tiles; i > 0; --i)
        next[i] = next[i - 1];
    next[0] = 0;
}

void replay_fill_alpha(const blend_replay &r, const replay_fill_tiles &t, int32_t tx, int32_t ty, uint32_t *pixels)
{
    const size_t at = static_cast<size_t>(ty) * static_cast<size_t>(t.tiles_x) + static_cast<size_t>(tx);
    const int32_t bx = tx * replay_tile, by = ty * replay_tile;
    for (int32_t i = t.first[at]; i < t.first[at + 1]; ++i) {
        const blend_replay_op &op = r.ops[static_cast<size_t>(t.fills[static_cast<size_t>(i)])];
        const int32_t x0 = std::max<int32_t>(op.x0 - bx, 0), x1 = std::min<int32_t>(op.x1 - bx, replay_tile);
        const int32_t y0 = std::max<int32_t>(op.y0 - by, 0), y1 = std::min<int32_t>(op.y1 - by, replay_tile);
        for (int32_t y = y0; y < y1; ++y)
            for (uint32_t *p = pixels + y * replay_tile + x0, *end = pixels + y * replay_tile + x1; p < end; ++p)
                *p &= 0x00FFFFFFu;
    }
}
