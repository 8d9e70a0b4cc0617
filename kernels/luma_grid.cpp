#include "kernels/luma_grid.h"

#include "gfx/fill.h"
#include "gfx/line.h"
#include "gfx/picture.h"

#include <algorithm>
#include <cstdlib>
#include <span>
#include <vector>

namespace {

constexpr int corner_cols = 65, corner_rows = 49, cell_cols = 64, cell_rows = 48;

struct grid_point {
    int32_t x, y;
};

int luma_offset(const uint32_t *frame, int x, int y)
{
    const uint8_t *p = reinterpret_cast<const uint8_t *>(frame + static_cast<int64_t>(y) * render_size.width + x);
    return (p[0] + p[1] + p[2]) / 20 - 19;
}

// Whether the lines, each counted at most the frame's longer side, cover more positions than
// the frame has pixels. Points moved far off (offsets or luma scales near their ends) make
// lines that cross the frame: one after another they walk the whole frame out of the cache
// again and again, while drawn band of rows by band of rows (line_aa_batch, which gives the
// same bytes) each band stays in it. The resting mesh's short lines stay near one another
// anyway and cost less drawn one by one, without the bands' set-up.
bool crosses_much_of_frame(std::span<const line_segment> lines, int32_t w, int32_t h)
{
    const int64_t longest = std::max(w, h);
    int64_t positions = 0;
    for (const line_segment &s : lines)
        positions += std::min(longest, std::max(std::abs(int64_t{s.x1} - s.x0), std::abs(int64_t{s.y1} - s.y0)));
    return positions > int64_t{w} * h;
}

} // namespace

void luma_height_grid(uint32_t *frame, uint8_t clear, int32_t corner_x, int32_t corner_y,
                      int32_t corner_scale_x, int32_t corner_scale_y, int32_t cell_x, int32_t cell_y,
                      int32_t cell_scale_x, int32_t cell_scale_y, const uint8_t *rgb, uint8_t alpha)
{
    const int w = render_size.width, h = render_size.height;
    if (w < 1 || h < 1)
        return;
    grid_point corners[corner_rows * corner_cols];
    grid_point cells[cell_rows * cell_cols];

    for (int r = 0; r < corner_rows; ++r)
        for (int c = 0; c < corner_cols; ++c) {
            const int v = luma_offset(frame, c * (w - 1) / 64, r * (h - 1) / 48);
            corners[r * corner_cols + c] = {corner_x + (c * w - 1) / 64 + corner_scale_x * v / 256,
                                            corner_y + (r * h - 1) / 48 + corner_scale_y * v / 256};
        }
    for (int r = 0; r < cell_rows; ++r)
        for (int c = 0; c < cell_cols; ++c) {
            const int v = luma_offset(frame, c * (w - 1) / 64 + w / 128, r * (h - 1) / 48 + h / 96);
            cells[r * cell_cols + c] = {cell_x + (c * w - 1) / 64 + cell_scale_x * v / 256,
                                        cell_y + (r * h - 1) / 48 + cell_scale_y * v / 256};
        }
    if (clear)
        frame_clear(frame);

    // The lines in drawing order, four a cell.
    thread_local std::vector<line_segment> lines;
    lines.clear();
    for (int r = 0; r < cell_rows; ++r)
        for (int c = 1; c < corner_cols - 1; ++c) {
            const grid_point k = corners[r * corner_cols + c], k2 = corners[(r + 1) * corner_cols + c];
            const grid_point left = cells[r * cell_cols + c - 1], right = cells[r * cell_cols + c];
            lines.push_back({k.x, k.y, left.x, left.y});
            lines.push_back({left.x, left.y, k2.x, k2.y});
            lines.push_back({k.x, k.y, right.x, right.y});
            lines.push_back({right.x, right.y, k2.x, k2.y});
        }
    if (crosses_much_of_frame(lines, w, h)) {
        line_aa_batch(frame, lines, rgb, alpha);
        return;
    }
    for (const line_segment &s : lines)
        line_aa(frame, s.x0, s.y0, s.x1, s.y1, rgb, alpha, 0);
}
