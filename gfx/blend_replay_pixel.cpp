// The blend replay's pixels that their last 20 drawings leave open, resolved one by one.
//
// After the first try, a tile of long chains keeps one or two open pixels, seldom more. A
// second try over the whole tile counts back from its last entry through every entry, for
// those few pixels; here each one walks back through the entries that cover it alone and
// runs through them as a try does, with more of them each time. Where the runs from 0 and
// 255 through a pixel's last drawings meet, that is its end value whatever came before them
// (blend_replay.h), so a pixel that meets after more drawings than the vector tries take has
// the bytes they would give it; one that meets after none of the counts is left open as they
// leave it.
#include "gfx/blend_replay_tile.h"

#include "gfx/blend_replay_buried.h"

#include <array>
#include <cstring>

namespace {

// How many entries back the walk over a pixel's entries asks for a drawing's record.
constexpr int32_t resolve_ahead = 8;

// The pixel value after drawing op over v (frame column x, row y), as the runs draw it.
uint32_t drawn(const blend_replay &r, bool copy, uint16_t of_old, const uint8_t *shares, int32_t share_bytes,
               const blend_replay_op &op, int32_t x, int32_t y, uint32_t v)
{
    if (op.fill)
        return op.colour;
    const int64_t at = (int64_t{op.sy} + (y - op.y0)) * r.pic->width + op.sx + (x - op.x0);
    const uint8_t *s = shares + at * share_bytes;
    uint32_t out = v & 0xFF000000u;
    for (int b = 0; b < 3; ++b) {
        const uint32_t old = v >> (8 * b) & 255u;
        out |= (copy ? s[b] : s[b] + (old * of_old >> 16)) << (8 * b);
    }
    return out;
}

// Open pixel i of the tile (frame column x, row y), tried through more of its own drawings.
void resolve_pixel(const blend_replay &r, bool copy, uint16_t of_old, const uint8_t *shares, int32_t share_bytes,
                   const int32_t *entries, int32_t n, int32_t x, int32_t y, int32_t i, replay_tile_work &w)
{
    // The pixel's drawings from its last back, up to the most a try counts; a fill or a
    // copying stamp sets the pixel's colour by itself and ends the walk.
    std::array<int32_t, replay_buried_depth> mine;
    int32_t count = 0, e = n - 1;
    bool fixed = false;
    for (const int32_t most : {28, replay_buried_depth}) {
        // Whether an entry lies over the pixel is worked out without a branch: about every
        // second or third one does, in no order that a branch could learn, and a missed guess
        // cost more than the look itself (most of the tries' time went there). Without the
        // branch the records' loads overlap each other. Every entry looked at is written to
        // the next slot, which moves on only past one over the pixel (count < most here, so
        // the slot lies inside mine): mine ends with the same entries in the same order.
        for (; e >= 0 && count < most && !fixed; --e) {
            // The records lie at scattered places: the one some entries back is asked for
            // ahead, as the count back asks for its own.
            if (e >= resolve_ahead)
                __builtin_prefetch(&r.ops[static_cast<size_t>(entries[e - resolve_ahead])]);
            const blend_replay_op &op = r.ops[static_cast<size_t>(entries[e])];
            // x0 <= x < x1 as one unsigned compare: x - x0 below 0 wraps above any width.
            const bool over = (static_cast<uint32_t>(x - op.x0) < static_cast<uint32_t>(op.x1 - op.x0)) &
                              (static_cast<uint32_t>(y - op.y0) < static_cast<uint32_t>(op.y1 - op.y0));
            mine[static_cast<size_t>(count)] = entries[e];
            fixed = over & (op.fill | copy);
            count += over;
        }
        // With fewer drawings than that and none that sets it, the pixel starts from the
        // frame's bytes, and its one run gives its end value.
        const bool all = !fixed && count < most;
        uint32_t lo = all ? w.start[i] : w.start[i] & 0xFF000000u;
        uint32_t hi = all ? w.start[i] : w.start[i] | 0x00FFFFFFu;
        for (int32_t k = count; k-- > 0;) {
            const blend_replay_op &op = r.ops[static_cast<size_t>(mine[static_cast<size_t>(k)])];
            lo = drawn(r, copy, of_old, shares, share_bytes, op, x, y, lo);
            hi = drawn(r, copy, of_old, shares, share_bytes, op, x, y, hi);
        }
        if (lo == hi) {
            w.start[i] = lo;
            w.open[i] = 0;
            break;
        }
    }
}

} // namespace

void replay_resolve_open(const blend_replay &r, bool copy, uint16_t of_old, const uint8_t *shares, int32_t share_bytes,
                         const int32_t *entries, int32_t n, int32_t bx, int32_t by, replay_tile_work &w)
{
    // The open pixels are one or two of the tile's 1024, seldom more: they are looked for eight
    // at a time, and only a group with one among them is gone through pixel by pixel, in order.
    for (int32_t group = 0; group < replay_tile * replay_tile; group += 8) {
        uint64_t eight;
        std::memcpy(&eight, w.open + group, 8);
        if (!eight)
            continue;
        for (int32_t i = group; i < group + 8; ++i)
            if (w.open[i])
                resolve_pixel(r, copy, of_old, shares, share_bytes, entries, n, bx + i % replay_tile,
                              by + i / replay_tile, i, w);
    }
}
