// genetron_cover_walk.h: the walk of a cell's box and stamps through the cover of later
// boxes (genetron_cover), shared by the one-by-one draw and the replay that records what the
// walk leaves of them.
#pragma once

#include "sources/genetron/genetron.h"
#include "sources/genetron/genetron_chain.h"
#include "sources/genetron/genetron_open_tiles.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <limits>
#include <vector>

namespace genetron_walk {

// A half-open rectangle of frame pixels.
struct pixel_rect {
    int32_t x0, y0, x1, y1;
    bool empty() const { return x0 >= x1 || y0 >= y1; }
};

constexpr int32_t tile = genetron_cover::tile;
constexpr int32_t tile_shift = 3;
static_assert(tile == 1 << tile_shift);

// The last cell whose box covers the whole tile (tx, ty), or -1 (also outside the tiles:
// the frame's last columns or rows when its size is not a multiple of the tile).
inline int32_t last_over(const genetron_cover &cover, int32_t tx, int32_t ty)
{
    if (tx >= cover.tiles_x || ty >= cover.tiles_y)
        return -1;
    return cover.last[static_cast<size_t>(ty) * static_cast<size_t>(cover.tiles_x) + static_cast<size_t>(tx)];
}

// The box of a cell after `cell` that covers the whole tile under frame pixel (x, y), or null.
inline const genetron_box *later_box(const genetron_cover &cover, int32_t cell, int32_t x, int32_t y)
{
    const int32_t last = last_over(cover, x >> tile_shift, y >> tile_shift);
    return last > cell ? &cover.boxes[static_cast<size_t>(last)] : nullptr;
}

// Whether the box fills every pixel of r (the box's pixels are x0 .. x0 + w, y0 .. y0 + h).
inline bool box_holds(const genetron_box &b, const pixel_rect &r)
{
    return b.x0 <= r.x0 && b.y0 <= r.y0 && r.x1 <= b.x0 + b.w + 1 && r.y1 <= b.y0 + b.h + 1;
}

// A box drawn after some cell found to fill a part of it, tried first on the next parts: the
// tiles see only boxes that cover a whole tile, so the strips that boxes a few pixels apart
// leave at their edges (and the stamps over them) are found under later boxes this way.
struct later_hint {
    const genetron_box *box = nullptr;
    int32_t cell = -1; // the box's cell
};

// Whether the hint's box, drawn after cell `cell`, fills every pixel of r.
inline bool hint_holds(const later_hint &hint, int32_t cell, const pixel_rect &r)
{
    return hint.cell > cell && box_holds(*hint.box, r);
}

// How many cells after a box's own its parts look among for a box that fills them.
constexpr int32_t holder_reach = 64;

// Whether a box of one of the holder_reach cells after `cell`, or the hint's, fills every pixel
// of r; the box found becomes the hint.
inline bool later_holds(const genetron_cover &cover, int32_t cell, const pixel_rect &r, later_hint &hint)
{
    if (hint_holds(hint, cell, r))
        return true;
    const auto end = static_cast<int32_t>(std::min(cover.boxes.size(), static_cast<size_t>(cell) + 1 + holder_reach));
    for (int32_t j = cell + 1; j < end; ++j) {
        const genetron_box &b = cover.boxes[static_cast<size_t>(j)];
        if (b.w > 0 && b.h > 0 && box_holds(b, r)) {
            hint = {&b, j};
            return true;
        }
    }
    return false;
}

// draw(part) for the parts of r in the runs of tiles that no box after open.cell() covers
// whole: the tiles' own map, which sees every later box, not only the one in the middle. Tile
// rows whose open tiles are the same are drawn as one part.
template <typename Draw>
void for_open_tiles(const open_tiles &open, const pixel_rect &r, const Draw &draw)
{
    const int32_t tx0 = r.x0 >> tile_shift, tx1 = (r.x1 - 1) >> tile_shift;
    const int32_t ty0 = r.y0 >> tile_shift, ty1 = (r.y1 - 1) >> tile_shift;
    // The open tiles of one tile row as bits, tile tx0 at bit 0; a rectangle wider than 64
    // tiles is taken in strips of 64.
    if (tx1 - tx0 >= 64) {
        for (int32_t x = r.x0, end = 0; x < r.x1; x = end) {
            end = std::min(r.x1, ((x >> tile_shift) + 64) << tile_shift);
            for_open_tiles(open, {x, r.y0, end, r.y1}, draw);
        }
        return;
    }
    // Rows y0 .. y1 - 1 where the open tiles are bits.
    auto runs = [&](uint64_t bits, int32_t y0, int32_t y1) {
        while (bits) {
            const int32_t first = std::countr_zero(bits);
            const int32_t n = std::countr_one(bits >> first);
            draw(pixel_rect{std::max(r.x0, (tx0 + first) * tile), y0, std::min(r.x1, (tx0 + first + n) * tile), y1});
            bits = n + first >= 64 ? 0 : bits & (~uint64_t{0} << (first + n));
        }
    };
    const open_tiles::columns columns = open.columns_of(tx0, tx1 - tx0 + 1);
    uint64_t bits = columns.bits(ty0);
    int32_t y0 = r.y0;
    for (int32_t ty = ty0 + 1; ty <= ty1; ++ty) {
        const uint64_t next = columns.bits(ty);
        if (next != bits) {
            runs(bits, y0, ty * tile);
            bits = next;
            y0 = ty * tile;
        }
    }
    runs(bits, y0, r.y1);
}

// How many later boxes one rectangle looks for: each takes its pixels away and leaves at
// most four parts, each of which looks again under its own middle.
constexpr int max_depth = 3;

template <typename Draw>
void for_visible(const genetron_cover &cover, const open_tiles &open, int32_t cell, const pixel_rect &r, int depth,
                 const Draw &draw);

// for_visible(part, depth) for the parts of r (not empty) that the later box `box`, found
// under r's middle, does not cover: what is left of r lies above the box, below it, or
// beside it within its rows.
template <typename Draw>
void for_visible_beside(const genetron_cover &cover, const open_tiles &open, int32_t cell, const pixel_rect &r,
                        const genetron_box &box, int depth, const Draw &draw)
{
    // The box fills x0 .. x0 + w and y0 .. y0 + h.
    const int32_t bx0 = box.x0, by0 = box.y0, bx1 = box.x0 + box.w + 1, by1 = box.y0 + box.h + 1;
    const int32_t my0 = std::max(r.y0, by0), my1 = std::min(r.y1, by1);
    const pixel_rect parts[4] = {{r.x0, r.y0, r.x1, std::min(r.y1, by0)},
                                 {r.x0, std::max(r.y0, by1), r.x1, r.y1},
                                 {r.x0, my0, std::min(r.x1, bx0), my1},
                                 {std::max(r.x0, bx1), my0, r.x1, my1}};
    for (const pixel_rect &part : parts)
        if (!part.empty())
            for_visible(cover, open, cell, part, depth, draw);
}

// draw(part) for the parts of r (frame pixels of cell `cell`'s drawing, inside the frame)
// that the later box under r's middle does not cover, and so on depth times; what is left
// then is cut to the tiles no later box covers (open, advanced to cell).
template <typename Draw>
void for_visible(const genetron_cover &cover, const open_tiles &open, int32_t cell, const pixel_rect &r, int depth,
                 const Draw &draw)
{
    if (r.empty())
        return;
    const genetron_box *box =
        depth > 0 ? later_box(cover, cell, r.x0 + (r.x1 - r.x0 - 1) / 2, r.y0 + (r.y1 - r.y0 - 1) / 2) : nullptr;
    if (!box) {
        for_open_tiles(open, r, draw);
        return;
    }
    for_visible_beside(cover, open, cell, r, *box, depth - 1, draw);
}

// For each row of tiles, the earliest of the last cells covering its tiles: a row whose
// value is above a cell's index lies wholly under boxes drawn after that cell (-1 for rows
// with a tile that no box covers, and for every row when the frame's width leaves a partial
// tile at its right).
inline std::vector<int32_t> row_covers(const genetron_cover &cover, int32_t width)
{
    std::vector<int32_t> rows(static_cast<size_t>(cover.tiles_y), -1);
    if (cover.tiles_x * tile != width || cover.tiles_x == 0)
        return rows;
    for (int32_t ty = 0; ty < cover.tiles_y; ++ty) {
        const auto first = cover.last.begin() + static_cast<int64_t>(ty) * cover.tiles_x;
        rows[static_cast<size_t>(ty)] = *std::min_element(first, first + cover.tiles_x);
    }
    return rows;
}

// Whether every stamp of the chain lies under boxes drawn after cell `cell`, found without
// walking it: a chain whose steps do not go down keeps its stamps in the rows from its start
// (a step right past the frame wraps to its left in the same rows), so the chain is hidden
// when those rows of tiles are wholly covered across the frame.
inline bool chain_hidden(const genetron_state &st, const genetron_frame &f, const std::vector<int32_t> &rows,
                         int32_t cell, const genetron_cell &c)
{
    if (c.chain_y < 0 || c.chain_y >= f.height)
        return false;
    const int64_t span = static_cast<int64_t>(f.width) * f.height * 4 - 12;
    const int32_t s = genetron_chain_size_at(st, f.q->pixels, c.o2 % span).s;
    if ((st.cross3_y * s) >> 9 != 0)
        return false;
    const int32_t bottom = std::min(c.chain_y + s, f.height);
    for (int32_t ty = c.chain_y >> tile_shift; ty <= (bottom - 1) >> tile_shift && s > 0; ++ty)
        if (ty >= static_cast<int32_t>(rows.size()) || rows[static_cast<size_t>(ty)] <= cell)
            return false;
    return true;
}

// How many of the next stamps of a chain that steps dx to the right the box b fills, given
// that it fills the stamp at column u (u >= 0) of size s: those in the same rows whose
// columns, cut at the frame's width, still end inside it. Whether the chain reaches them
// without a wrap is the chain's own check.
inline int32_t held_after(const genetron_box &b, int32_t u, int32_t s, int32_t dx, int32_t width)
{
    if (dx <= 0 || u < 0)
        return 0;
    const int32_t bx1 = b.x0 + b.w + 1;
    // The last column a stamp that the box still fills may start at.
    const int32_t last = bx1 >= width ? width - 1 : bx1 - s;
    return last > u ? (last - u) / dx : 0;
}

// part(r, sx, sy) for the pixels of cell `cell`'s stamps that no later box covers (open
// advanced to cell; what the hint's box fills is left out too), in the chain's order: r a
// rectangle of frame pixels, (sx, sy) the picture pixel drawn at its top-left corner. Most
// stamps of a frame of large boxes lie wholly under one later box, and a chain's stamps lie
// side by side: the box that hid the last stamp is tried first, then
// the one over the stamp's middle.
template <typename Part>
void covered_chain_each(const genetron_state &st, const genetron_frame &f, const genetron_cover &cover,
                        const open_tiles &open, int32_t cell, const genetron_cell &c, const later_hint &hint,
                        const Part &part)
{
    const genetron_box *hider = nullptr;
    genetron_chain_each(st, f, c.chain_x, c.chain_y, c.o2,
                        [&](int32_t u, int32_t v, int32_t s, int32_t su, int32_t sv) -> int32_t {
        const pixel_rect r{std::max(u, 0), std::max(v, 0), std::min(u + s, f.width), std::min(v + s, f.height)};
        // The stamps a chain steps to along the row share the box that fills this one while
        // they end inside it, and stay below the frame until the chain wraps.
        const int32_t dx = (st.cross3_x * s) >> 9;
        if (r.empty())
            return v >= f.height ? std::numeric_limits<int32_t>::max() : 0;
        if (hider && box_holds(*hider, r))
            return held_after(*hider, u, s, dx, f.width);
        if (hint_holds(hint, cell, r))
            return held_after(*hint.box, u, s, dx, f.width);
        const genetron_box *middle = later_box(cover, cell, r.x0 + (r.x1 - r.x0 - 1) / 2, r.y0 + (r.y1 - r.y0 - 1) / 2);
        if (middle && box_holds(*middle, r)) {
            hider = middle;
            return held_after(*middle, u, s, dx, f.width);
        }
        const auto visible = [&](const pixel_rect &p) {
            if (!hint_holds(hint, cell, p))
                part(p, su + (p.x0 - u), sv + (p.y0 - v));
        };
        // for_visible at its full depth, the middle box it would look up first already known.
        if (middle)
            for_visible_beside(cover, open, cell, r, *middle, max_depth - 1, visible);
        else
            for_open_tiles(open, r, visible);
        return 0;
    });
}

// The pixels of cell c's box inside the frame, x0 .. x0 + w and y0 .. y0 + h.
inline pixel_rect box_pixels(const genetron_frame &f, const genetron_cell &c)
{
    return {std::max(c.box.x0, 0), std::max(c.box.y0, 0), std::min(c.box.x0 + c.box.w + 1, f.width),
            std::min(c.box.y0 + c.box.h + 1, f.height)};
}

} // namespace genetron_walk
