// The genetron cells drawn through the blend replay when both their boxes and their stamps
// pile up: what the cover of later boxes leaves of each box and stamp is recorded in order
// and drawn at once. The boxes then cost the replay only their visible parts, and the stamps
// that many later stamps bury cost it only the last drawings of each pixel.
#include "sources/genetron/genetron.h"
#include "sources/genetron/genetron_chain.h"
#include "sources/genetron/genetron_cover_walk.h"
#include "sources/genetron/genetron_work.h"

#include "gfx/blend_replay.h"
#include "gfx/blend_replay_record.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

using namespace genetron_walk;

namespace {

// Stamp pixels left by the boxes, counted in frames, from which the replay draws them faster
// than blending each in turn: the replay reaches each pixel's result within its last twenty
// or so drawings, so past some sixteen stamps a pixel it pays for its tiling and counting
// (frames of turned boxes and long chains, at 20 to 30 stamps a pixel, draw a quarter to a
// half faster so).
constexpr int64_t replay_left_layers = 16;

// The recorded drawings one by one in their order: the fills row by row, each run of stamps
// by one call.
void draw_in_order(const genetron_state &st, const genetron_frame &f, const blend_replay &r,
                   std::vector<alpha_part> &parts)
{
    auto draw_parts = [&] {
        img_draw_alpha_parts(f.blend, f.frame, f.q, parts, static_cast<uint8_t>(st.alfa));
        parts.clear();
    };
    parts.clear();
    for (const blend_replay_op &op : r.ops) {
        if (!op.fill) {
            parts.push_back({op.x0, op.y0, op.x1 - op.x0, op.y1 - op.y0, op.sx, op.sy});
            continue;
        }
        draw_parts();
        for (int32_t y = op.y0; y < op.y1; ++y) {
            uint32_t *row = f.frame + static_cast<int64_t>(y) * f.width;
            std::fill(row + op.x0, row + op.x1, uint32_t{op.colour});
        }
    }
    draw_parts();
}

} // namespace

void genetron_replay_covered(const genetron_state &st, const genetron_frame &f, const genetron_cover &cover,
                             const std::vector<int32_t> &rows, std::span<const genetron_cell> cells)
{
    // Kept from frame to frame for the deck row, so that the list's memory is not asked for
    // anew each time.
    std::unique_ptr<genetron_work> own;
    genetron_work &work = genetron_work_for(f, own);
    blend_replay &r = work.replay;
    genetron_replay_begin(r, st, f, cells);
    int64_t stamp_pixels = 0;
    open_tiles open(cover);
    later_hint hint;
    for (size_t i = 0; i < cells.size(); ++i) {
        const genetron_cell &c = cells[i];
        const auto cell = static_cast<int32_t>(i);
        open.advance(cell);
        if (c.box.w > 0 && c.box.h > 0) {
            const uint8_t rgb[3] = {c.r, c.g, c.b};
            for_visible(cover, open, cell, box_pixels(f, c), max_depth, [&](const pixel_rect &p) {
                if (!later_holds(cover, cell, p, hint))
                    blend_replay_fill(r, p.x0, p.y0, p.x1 - 1, p.y1 - 1, rgb);
            });
        }
        if (chain_hidden(st, f, rows, cell, c))
            continue;
        const int64_t before = r.pixels;
        blend_replay_stamps(r, [&](auto &&stamp) {
            covered_chain_each(st, f, cover, open, cell, c, hint, [&](const pixel_rect &p, int32_t sx, int32_t sy) {
                stamp(p.x0, p.y0, p.x1 - p.x0, p.y1 - p.y0, sx, sy);
            });
        });
        stamp_pixels += r.pixels - before;
    }
    // Where the boxes leave few stamp pixels, tiling and counting them back costs more than
    // blending each once.
    if (stamp_pixels >= replay_left_layers * static_cast<int64_t>(f.width) * f.height)
        blend_replay_draw(f.blend, r, f.frame);
    else
        draw_in_order(st, f, r, work.parts);
}
