// The blend replay's drawings sorted by tile. A frame of long stamp chains lists some hundred
// thousand drawings over a few tiles each: each drawing's tiles are worked out once, kept in
// eight bytes, and read again in order when the entries are laid out.
#include "gfx/blend_replay_lists.h"

#include "gfx/blend_replay_tile.h"

namespace {

constexpr int32_t tile_shift = 5;
static_assert(replay_tile == 1 << tile_shift);

// A drawing's first and last tile column and row, 16 bits each; a drawing left out of the
// lists has its first row after its last.
uint64_t span_of(const blend_replay_op &op)
{
    // Recorded drawings are cut to the frame: their corners are not negative.
    const auto tx0 = static_cast<uint64_t>(op.x0 >> tile_shift), tx1 = static_cast<uint64_t>((op.x1 - 1) >> tile_shift);
    const auto ty0 = static_cast<uint64_t>(op.y0 >> tile_shift), ty1 = static_cast<uint64_t>((op.y1 - 1) >> tile_shift);
    return tx0 | tx1 << 16 | ty0 << 32 | ty1 << 48;
}
constexpr uint64_t left_out = uint64_t{1} << 32;

// visit(t) for every tile t of the span, on a frame tiles_x tiles wide.
template <typename Visit>
void each_tile(uint64_t span, int32_t tiles_x, Visit &&visit)
{
    const auto tx0 = static_cast<int32_t>(span & 0xFFFF), tx1 = static_cast<int32_t>(span >> 16 & 0xFFFF);
    const auto ty0 = static_cast<int32_t>(span >> 32 & 0xFFFF), ty1 = static_cast<int32_t>(span >> 48);
    for (int32_t row = ty0 * tiles_x, end = ty1 * tiles_x; row <= end; row += tiles_x)
        for (int32_t t = row + tx0; t <= row + tx1; ++t)
            visit(t);
}

} // namespace

void replay_lists_of(const blend_replay &r, bool stamps, replay_tile_lists &l)
{
    l.tiles_x = (r.width + replay_tile - 1) / replay_tile;
    l.tiles_y = (r.height + replay_tile - 1) / replay_tile;
    l.first.assign(static_cast<size_t>(l.tiles_x) * l.tiles_y + 1, 0);
    l.spans.resize(r.ops.size());
    int32_t *counts = l.first.data() + 1;
    for (size_t i = 0; i < r.ops.size(); ++i) {
        const blend_replay_op &op = r.ops[i];
        const uint64_t span = op.fill || stamps ? span_of(op) : left_out;
        l.spans[i] = span;
        each_tile(span, l.tiles_x, [&](int32_t t) { ++counts[t]; });
    }
    for (size_t t = 1; t < l.first.size(); ++t)
        l.first[t] += l.first[t - 1];
    l.entries.resize(static_cast<size_t>(l.first.back()));
    l.at.assign(l.first.begin(), l.first.end() - 1);
    int32_t *at = l.at.data(), *entries = l.entries.data();
    for (size_t i = 0; i < l.spans.size(); ++i)
        each_tile(l.spans[i], l.tiles_x, [&](int32_t t) { entries[at[t]++] = static_cast<int32_t>(i); });
}
