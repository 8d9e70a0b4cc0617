// The genetron cells drawn in order, and the cover of later boxes that lets a stamp leave
// out the pixels a box drawn after it overwrites.
#include "sources/genetron/genetron.h"

#include "gfx/alpha.h"
#include "gfx/fill.h"

#include <algorithm>
#include <cstdint>

namespace {

// A half-open rectangle of frame pixels.
struct pixel_rect {
    int32_t x0, y0, x1, y1;
    bool empty() const { return x0 >= x1 || y0 >= y1; }
};

// The box of a cell after `cell` that covers the whole tile under pixel (x, y), or null.
const genetron_box *later_box(const genetron_cover &cover, int32_t cell, int32_t x, int32_t y)
{
    const int32_t tx = x / genetron_cover::tile, ty = y / genetron_cover::tile;
    if (tx >= cover.tiles_x || ty >= cover.tiles_y)
        return nullptr;
    const int32_t last = cover.last[static_cast<size_t>(ty) * static_cast<size_t>(cover.tiles_x) + tx];
    return last > cell ? &cover.cells[static_cast<size_t>(last)].box : nullptr;
}

// How many later boxes one rectangle looks for: each takes its pixels away and leaves at
// most four parts, each of which looks again under its own middle.
constexpr int max_depth = 3;

// draw(part) for the parts of r (frame pixels of cell `cell`'s drawing) that the later box
// under r's middle does not cover, and so on depth times.
template <typename Draw>
void for_visible(const genetron_cover &cover, int32_t cell, const pixel_rect &r, int depth, const Draw &draw)
{
    if (r.empty())
        return;
    const genetron_box *box =
        depth > 0 ? later_box(cover, cell, r.x0 + (r.x1 - r.x0 - 1) / 2, r.y0 + (r.y1 - r.y0 - 1) / 2) : nullptr;
    if (!box) {
        draw(r);
        return;
    }
    // The box fills x0 .. x0 + w and y0 .. y0 + h, r's middle among them: what is left of r
    // lies above it, below it, or beside it within its rows.
    const int32_t bx0 = box->x0, by0 = box->y0, bx1 = box->x0 + box->w + 1, by1 = box->y0 + box->h + 1;
    const int32_t my0 = std::max(r.y0, by0), my1 = std::min(r.y1, by1);
    const pixel_rect parts[4] = {{r.x0, r.y0, r.x1, std::min(r.y1, by0)},
                                 {r.x0, std::max(r.y0, by1), r.x1, r.y1},
                                 {r.x0, my0, std::min(r.x1, bx0), my1},
                                 {std::max(r.x0, bx1), my0, r.x1, my1}};
    for (const pixel_rect &part : parts)
        for_visible(cover, cell, part, depth - 1, draw);
}

} // namespace

genetron_cover genetron_cover_of(int32_t width, int32_t height, std::span<const genetron_cell> cells)
{
    constexpr int32_t t = genetron_cover::tile;
    genetron_cover cover{cells, width / t, height / t, {}};
    cover.last.assign(static_cast<size_t>(cover.tiles_x) * static_cast<size_t>(cover.tiles_y), -1);
    for (size_t i = 0; i < cells.size(); ++i) {
        const genetron_box &b = cells[i].box;
        if (b.w <= 0 || b.h <= 0)
            continue;
        // The whole tiles inside the box's pixels x0 .. x0 + w, y0 .. y0 + h (the fill cuts
        // the box to the frame, and tiles lie inside the frame).
        const int32_t tx0 = (std::max(b.x0, 0) + t - 1) / t, ty0 = (std::max(b.y0, 0) + t - 1) / t;
        const int32_t tx1 = std::min((b.x0 + b.w + 1) / t, cover.tiles_x);
        const int32_t ty1 = std::min((b.y0 + b.h + 1) / t, cover.tiles_y);
        for (int32_t ty = ty0; ty < ty1 && tx0 < tx1; ++ty) {
            auto row = cover.last.begin() + static_cast<int64_t>(ty) * cover.tiles_x;
            std::fill(row + tx0, row + tx1, static_cast<int32_t>(i));
        }
    }
    return cover;
}

void genetron_draw_stamp(const genetron_frame &f, const genetron_cover *cover, int32_t cell, int32_t u, int32_t v,
                         int32_t s, int32_t su, int32_t sv, uint8_t alfa)
{
    if (!cover) {
        img_draw_alpha_checked(f.blend, f.frame, u, v, s, s, f.q, su, sv, 0, alfa);
        return;
    }
    const pixel_rect r{std::max(u, 0), std::max(v, 0), std::min(u + s, f.width), std::min(v + s, f.height)};
    for_visible(*cover, cell, r, max_depth, [&](const pixel_rect &part) {
        img_draw_alpha_checked(f.blend, f.frame, part.x0, part.y0, part.x1 - part.x0, part.y1 - part.y0, f.q,
                               su + (part.x0 - u), sv + (part.y0 - v), 0, alfa);
    });
}

void genetron_draw_cells(const genetron_state &st, const genetron_frame &f, std::span<const genetron_cell> cells)
{
    if (genetron_replay_pays(st, f, cells)) {
        genetron_replay_cells(st, f, cells);
        return;
    }
    const genetron_cover cover = genetron_cover_of(f.width, f.height, cells);
    for (size_t i = 0; i < cells.size(); ++i) {
        const genetron_cell &c = cells[i];
        if (c.box.w > 0 && c.box.h > 0) {
            // A box under later boxes is overwritten there as its stamps are.
            const uint8_t rgb[3] = {c.r, c.g, c.b};
            const pixel_rect r{std::max(c.box.x0, 0), std::max(c.box.y0, 0),
                               std::min(c.box.x0 + c.box.w + 1, f.width), std::min(c.box.y0 + c.box.h + 1, f.height)};
            for_visible(cover, static_cast<int32_t>(i), r, max_depth, [&](const pixel_rect &part) {
                draw_rect_fill(f.frame, part.x0, part.y0, part.x1 - 1, part.y1 - 1, rgb);
            });
        }
        genetron_stamp_chain(st, f, c.chain_x, c.chain_y, c.o2, &cover, static_cast<int32_t>(i));
    }
}
