// Antialiased strips on a plane of one byte per pixel: the pieces one by one, their walks
// taking the weights of eight positions at a time from 16-bit lanes. Where AVX2 may run, the
// pieces are set up eight at a time in its lanes instead (line_channel_lanes.cpp), and where
// AVX-512 may run, sixteen at a time, and walks of a few positions or more are blended sixteen
// positions at a time (line_channel_rows.cpp).
#include "gfx/line_channel.h"

#include "core/frames.h"
#include "gfx/line_channel_walk.h"
#include "gfx/line_channel_lanes.h"
#include "gfx/line_dispatch.h"

#include <emmintrin.h>

#include <algorithm>
#include <cstdlib>

namespace line_channel_walk {

[[gnu::noinline]] void cut_piece(uint8_t *plane, int64_t w, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                                 const strip_lanes &lanes)
{
    if (x0 == x1 && y0 == y1)
        return;
    if (line_clip(&x0, &y0, &x1, &y1) != 0)
        return;
    const int32_t last_x = render_size.width - 2, last_y = render_size.height - 2;
    walk_piece(plane, w, std::min(x0, last_x), std::min(y0, last_y), std::min(x1, last_x), std::min(y1, last_y),
               lanes);
}

void draw_piece_on_its_own(uint8_t *plane, int64_t w, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                           const strip_lanes &lanes)
{
    const int32_t width = render_size.width, height = render_size.height;
    const auto last_x = static_cast<uint32_t>(width - 2), last_y = static_cast<uint32_t>(height - 2);
    if (static_cast<uint32_t>(x0) <= last_x && static_cast<uint32_t>(y0) <= last_y &&
        static_cast<uint32_t>(x1) <= last_x && static_cast<uint32_t>(y1) <= last_y) {
        walk_piece(plane, w, x0, y0, x1, y1, lanes);
        return;
    }
    const bool beyond = ((x0 < 0) & (x1 < 0)) | ((x0 >= width) & (x1 >= width)) | ((y0 < 0) & (y1 < 0)) |
                        ((y0 >= height) & (y1 >= height));
    if (!beyond)
        cut_piece(plane, w, x0, y0, x1, y1, lanes);
}

} // namespace line_channel_walk

void line_aa_strip_channel(uint8_t *plane, std::span<const line_point> points, uint8_t colour, uint8_t alpha)
{
    using namespace line_channel_walk;
    const int32_t width = render_size.width, height = render_size.height;
    if (width < 2 || height < 2)
        return; // no pair fits
    const int64_t w = width;
    const uint32_t a = 255u - alpha;
    const line_lanes widest = line_lanes_allowed();
    const strip_lanes lanes{_mm_set1_epi16(static_cast<int16_t>(a << 8)), _mm_set1_epi16(colour), channel_rows(widest)};
    if (points.empty())
        return;
    if (widest != line_lanes::sse2) {
        line_channel_lanes::draw_pieces_avx2(plane, points, lanes);
        return;
    }
    // Without AVX2 the pieces are drawn one by one, as the lanes draw the pieces they leave.
    for (size_t i = 1; i < points.size(); ++i)
        draw_piece_on_its_own(plane, w, points[i - 1].x, points[i - 1].y, points[i].x, points[i].y, lanes);
}
