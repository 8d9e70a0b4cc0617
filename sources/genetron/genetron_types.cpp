// The genetron layouts 1 (one averaged box per frame row) and 2 (a drifting point per cell).
#include "sources/genetron/genetron.h"

#include "sources/kit/kit.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

int32_t depth(const genetron_state &st, int64_t o)
{
    return static_cast<int32_t>(st.rot_zrnd != 0 ? o % st.rot_zrnd : 0) + 1;
}

} // namespace

void genetron_render_type1(genetron_state &st, const genetron_frame &f)
{
    const int32_t w = f.width, h = f.height;
    const int32_t step_x = genetron_cell_step(w, st.len_x);
    std::vector<genetron_cell> cells;
    genetron_turns turns;
    genetron_turns_start(turns, st, f.now);
    for (int32_t y = 0; y < h; ++y) {
        // The clipped boxes of the row's cells summed; the last cell gives the colour.
        int64_t sum_x = 0, sum_y = 0, sum_w = 0, sum_h = 0;
        int64_t o = 0;
        for (int32_t x = 0; x < w; x += step_x) {
            o = (static_cast<int64_t>(y) * w + x) * 4;
            // The same cell of the next row, asked for ahead: the cells lie a cache line or
            // more apart, and the row's sums wait on every one of them.
            if (y + 1 < h)
                __builtin_prefetch(f.p1 + o + static_cast<int64_t>(w) * 4);
            const uint8_t b = f.p1[o], g = f.p1[o + 1], r = f.p1[o + 2];
            int32_t sx = 0, sy = 0;
            genetron_scatter(st, w, h, x, y, b, g, r, sx, sy);
            int32_t bw = ((b + g + r) * st.size_x) >> 9, bh = ((b ^ g ^ r) * st.size_y) >> 9;
            if (sx < 0) {
                bw += sx;
                sx = 0;
            }
            if (sy < 0) {
                bh += sy;
                sy = 0;
            }
            if (sx + bw >= w)
                bw = w - 1 - sx;
            if (sy + bh >= h)
                bh = h - 1 - sy;
            if (bw > 0 && bh > 0) {
                sum_x += sx;
                sum_y += sy;
                sum_w += bw;
                sum_h += bh;
            }
        }
        const uint8_t b = f.p1[o], g = f.p1[o + 1], r = f.p1[o + 2];
        // The sums are divided by 12 whatever the number of cells that were added.
        const auto px = static_cast<int32_t>(sum_x / 12) - (w >> 1);
        const auto py = static_cast<int32_t>(sum_y / 12) - (h >> 1);
        genetron_box box{0, 0, static_cast<int32_t>(sum_w / 12), static_cast<int32_t>(sum_h / 12)};
        genetron_place(st, turns, w, h, px, py, depth(st, o), b, g, r, box.x0, box.y0);
        genetron_clip(f, box);
        cells.push_back({box, r, g, b, box.x0 + box.w, box.y0, static_cast<int64_t>(y) * w * 4});
    }
    genetron_draw_cells(st, f, cells);
}

void genetron_render_type2(genetron_state &st, const genetron_frame &f)
{
    const int32_t w = f.width, h = f.height;
    // The grid as the state lines bound it, so that every cell has a point.
    const int32_t len_x = std::clamp(st.len_x, 1, 64), len_y = std::clamp(st.len_y, 1, 32);
    const int32_t points = len_x * len_y;
    const int32_t step_x = genetron_cell_step(w, len_x), step_y = genetron_cell_step(h, len_y);
    const int64_t span = static_cast<int64_t>(w) * h * 4 - 12;
    const float speed_x = static_cast<float>(st.pos_xspeed) * 0.00390625f;
    const float speed_y = static_cast<float>(st.pos_yspeed) * 0.00390625f;
    std::vector<genetron_cell> cells;
    genetron_turns turns;
    genetron_turns_start(turns, st, f.now);
    for (int32_t y = 0, j = 0; y < h; y += step_y, ++j)
        for (int32_t x = 0, i = 0; x < w; x += step_x, ++i) {
            const int32_t k = static_cast<int32_t>((static_cast<int64_t>(j) * len_x + i) % points);
            const int64_t cell = (static_cast<int64_t>(y) * w + x) * 4;
            const int64_t o = cell % span;
            const uint8_t b = f.p1[o], g = f.p1[o + 1], r = f.p1[o + 2];
            const uint8_t a = f.p1_opaque ? 255 : f.p1[o + 3];
            const uint8_t next_b = f.p1[o + 4];

            genetron_point &p = st.points[k];
            p.x = p.x + speed_x * static_cast<float>(b - st.cross_x);
            p.y = p.y + speed_y * static_cast<float>(g - st.cross_y);
            // One wrap step each, in this order.
            if (p.x < 0)
                p.x += static_cast<float>(w);
            if (p.y < 0)
                p.y += static_cast<float>(h);
            if (p.x >= static_cast<float>(w))
                p.x -= static_cast<float>(w);
            if (p.y >= static_cast<float>(h))
                p.y -= static_cast<float>(h);

            int32_t x0 = 0, y0 = 0;
            genetron_place(st, turns, w, h, source_trunc(p.x) - (w >> 1), source_trunc(p.y) - (h >> 1), depth(st, o),
                           b, g, r, x0, y0);
            // The box wraps around the frame.
            x0 = static_cast<int32_t>(genetron_floor_mod(x0, w));
            y0 = static_cast<int32_t>(genetron_floor_mod(y0, h));
            int32_t bw = ((g + r + a) * st.size_x) >> 9, bh = ((r + a + next_b) * st.size_y) >> 9;
            if (x0 + bw >= w)
                bw = w - 1 - x0;
            if (y0 + bh >= h)
                bh = h - 1 - y0;
            cells.push_back({{x0, y0, bw, bh}, r, g, b, x0 + bw, y0, cell});
        }
    genetron_draw_cells(st, f, cells);
}
