// The genetron cells drawn in order, and the cover of later boxes that lets a stamp or a box
// leave out the pixels a box drawn after it overwrites.
#include "sources/genetron/genetron.h"
#include "sources/genetron/genetron_chain.h"
#include "sources/genetron/genetron_cover_walk.h"
#include "sources/genetron/genetron_repeat.h"
#include "sources/genetron/genetron_work.h"

#include "gfx/alpha.h"
#include "gfx/fill.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <memory>
#include <vector>

using namespace genetron_walk;

namespace {

// The stamps of cell `cell`'s chain without what later boxes cover, drawn in order by one
// call for the chain (parts: room for the pieces, kept from chain to chain).
void draw_covered_chain(const genetron_state &st, const genetron_frame &f, const genetron_cover &cover,
                        const open_tiles &open, int32_t cell, const genetron_cell &c, const later_hint &hint,
                        std::vector<alpha_part> &parts)
{
    parts.clear();
    covered_chain_each(st, f, cover, open, cell, c, hint, [&](const pixel_rect &p, int32_t sx, int32_t sy) {
        parts.push_back({p.x0, p.y0, p.x1 - p.x0, p.y1 - p.y0, sx, sy});
    });
    img_draw_alpha_parts(f.blend, f.frame, f.q, parts, static_cast<uint8_t>(st.alfa));
}

} // namespace

genetron_cover genetron_cover_of(int32_t width, int32_t height, std::span<const genetron_cell> cells)
{
    genetron_cover cover{cells, width / tile, height / tile, {}, {}, {}, {}};
    cover.boxes.reserve(cells.size());
    for (const genetron_cell &c : cells)
        cover.boxes.push_back(c.box);
    const auto tiles_x = static_cast<size_t>(cover.tiles_x);
    cover.last.assign(tiles_x * static_cast<size_t>(cover.tiles_y), -1);
    // A tile's value is the last box that covers it: the boxes are taken from the last one
    // back, and each sets only the tiles no box after it has set. Large boxes pile up over
    // each other, so each tile row keeps, for every tile, a way to the first tile at or after
    // it still unset (halved as it is followed), and a box row visits only the tiles it sets.
    std::vector<int32_t> next_unset((tiles_x + 1) * static_cast<size_t>(cover.tiles_y));
    for (int32_t ty = 0; ty < cover.tiles_y; ++ty)
        for (int32_t tx = 0; tx <= cover.tiles_x; ++tx)
            next_unset[static_cast<size_t>(ty) * (tiles_x + 1) + static_cast<size_t>(tx)] = tx;
    cover.set_from.assign(cells.size() + 1, 0);
    for (size_t i = cells.size(); i-- > 0;) {
        cover.set_from[i + 1] = static_cast<int32_t>(cover.set_tiles.size());
        const genetron_box &b = cells[i].box;
        if (b.w <= 0 || b.h <= 0)
            continue;
        // The whole tiles inside the box's pixels x0 .. x0 + w, y0 .. y0 + h (the fill cuts
        // the box to the frame, and tiles lie inside the frame).
        const int32_t tx0 = (std::max(b.x0, 0) + tile - 1) / tile, ty0 = (std::max(b.y0, 0) + tile - 1) / tile;
        const int32_t tx1 = std::min((b.x0 + b.w + 1) / tile, cover.tiles_x);
        const int32_t ty1 = std::min((b.y0 + b.h + 1) / tile, cover.tiles_y);
        for (int32_t ty = ty0; ty < ty1 && tx0 < tx1; ++ty) {
            int32_t *next = next_unset.data() + static_cast<size_t>(ty) * (tiles_x + 1);
            int32_t *last = cover.last.data() + static_cast<size_t>(ty) * tiles_x;
            auto first_unset = [next](int32_t tx) {
                while (next[tx] != tx) {
                    next[tx] = next[next[tx]];
                    tx = next[tx];
                }
                return tx;
            };
            for (int32_t tx = first_unset(tx0); tx < tx1; tx = first_unset(tx + 1)) {
                last[tx] = static_cast<int32_t>(i);
                next[tx] = tx + 1;
                cover.set_tiles.push_back(ty << 16 | tx);
            }
        }
    }
    cover.set_from[0] = static_cast<int32_t>(cover.set_tiles.size());
    return cover;
}

namespace {

// The cells in order, each box and every stamp drawn whole, for frames where no box covers a
// whole tile (boxes a pixel or two wide or high): the walk round the later boxes would leave
// nothing out, and costs a look-up of the tiles for every stamp.
void draw_uncovered(const genetron_state &st, const genetron_frame &f, std::span<const genetron_cell> cells)
{
    std::vector<alpha_part> parts;
    for (const genetron_cell &c : cells) {
        const pixel_rect box = box_pixels(f, c);
        if (c.box.w > 0 && c.box.h > 0 && !box.empty()) {
            const uint8_t rgb[3] = {c.r, c.g, c.b};
            draw_rect_fill(f.frame, box.x0, box.y0, box.x1 - 1, box.y1 - 1, rgb);
        }
        parts.clear();
        genetron_chain_each(st, f, c.chain_x, c.chain_y, c.o2, [&](int32_t u, int32_t v, int32_t s, int32_t su, int32_t sv) {
            const pixel_rect r{std::max(u, 0), std::max(v, 0), std::min(u + s, f.width), std::min(v + s, f.height)};
            if (!r.empty())
                parts.push_back({r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0, su + (r.x0 - u), sv + (r.y0 - v)});
        });
        img_draw_alpha_parts(f.blend, f.frame, f.q, parts, static_cast<uint8_t>(st.alfa));
    }
}

void draw_cells_now(const genetron_state &st, const genetron_frame &f, std::span<const genetron_cell> cells)
{
    if (genetron_replay_pays(st, f, cells)) {
        genetron_replay_cells(st, f, cells);
        return;
    }
    const genetron_cover cover = genetron_cover_of(f.width, f.height, cells);
    if (genetron_replay_pays_past_boxes(st, f, cover, cells)) {
        genetron_replay_cells(st, f, cells);
        return;
    }
    const std::vector<int32_t> rows = row_covers(cover, f.width);
    if (genetron_covered_replay_pays(st, f, cover, cells)) {
        genetron_replay_covered(st, f, cover, rows, cells);
        return;
    }
    if (cover.set_tiles.empty()) {
        draw_uncovered(st, f, cells);
        return;
    }
    std::vector<alpha_part> parts;
    open_tiles open(cover);
    // No later box is looked for under the parts of the boxes drawn so: on the frames that take
    // this draw, the search cost more than the strips it left out.
    const later_hint hint;
    for (size_t i = 0; i < cells.size(); ++i) {
        const genetron_cell &c = cells[i];
        const auto cell = static_cast<int32_t>(i);
        open.advance(cell);
        if (c.box.w > 0 && c.box.h > 0) {
            // A box under later boxes is overwritten there as its stamps are.
            const uint8_t rgb[3] = {c.r, c.g, c.b};
            for_visible(cover, open, cell, box_pixels(f, c), max_depth, [&](const pixel_rect &part) {
                draw_rect_fill(f.frame, part.x0, part.y0, part.x1 - 1, part.y1 - 1, rgb);
            });
        }
        if (!chain_hidden(st, f, rows, cell, c))
            draw_covered_chain(st, f, cover, open, cell, c, hint, parts);
    }
}

} // namespace

void genetron_draw_cells(const genetron_state &st, const genetron_frame &f, std::span<const genetron_cell> cells)
{
    // Kept from frame to frame for the deck row.
    std::unique_ptr<genetron_work> own;
    genetron_work &work = genetron_work_for(f, own);
    genetron_repeat_or_draw(work.last, st, f, cells, [&] { draw_cells_now(st, f, cells); });
}
