// Antialiased strips on a plane of one byte per pixel. A curve hands over pieces of no length,
// pieces of one step and short walks in no order, so the common pieces are drawn without a
// branch that depends on their shape: a piece of at most one step blends one pixel pair (a
// single point blends its pair with weights that keep every byte), and the walks take the
// weights of eight positions at a time from 16-bit lanes. Where AVX2 may run, the pieces are
// set up eight at a time in its lanes instead (line_channel_wide.cpp), and where AVX-512 may
// run, sixteen at a time, and walks of a few positions or more are blended sixteen positions
// at a time (line_channel_rows.cpp).
#include "gfx/line_channel.h"

#include "core/frames.h"
#include "gfx/line_channel_walk.h"
#include "gfx/line_channel_wide.h"
#include "gfx/vector_lanes.h"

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
    const auto last_x = static_cast<uint32_t>(width - 2), last_y = static_cast<uint32_t>(height - 2);
    const uint32_t a = 255u - alpha;
    const strip_lanes lanes{_mm_set1_epi16(static_cast<int16_t>(a << 8)), _mm_set1_epi16(colour)};
    if (points.empty())
        return;
    if (vector_lanes::avx2_lanes()) {
        line_channel_wide::draw_pieces(plane, points, lanes);
        return;
    }
    // The pair of a one-step piece sits on a whole pixel (fraction 0): keep weights
    // (255 - alpha) * 0xFFFF >> 8 and 0xFFFF, at the end with the larger major coordinate (x
    // when the step is along x alone, else y). A single point blends the pair at its start
    // with keep weight 0x10000, which gives every byte back unchanged. The nine pieces of at
    // most one step are looked up by their step, (dx + 1) * 3 + dy + 1.
    const uint32_t k1_whole = (a * 0xFFFFu) >> 8;
    const uint32_t c1_whole = (colour * (0xFFFFu - k1_whole)) >> 16;
    struct one_step {
        int64_t next; // from the pair's first pixel to its second
        uint32_t k1, c1, k2;
        bool at_end;
    };
    one_step steps[9];
    for (int k = 0; k < 9; ++k) {
        const int32_t dx = k / 3 - 1, dy = k % 3 - 1;
        const bool moved = dx != 0 || dy != 0;
        steps[k] = {dy == 0 ? w : 1, moved ? k1_whole : 0x10000u, moved ? c1_whole : 0u, moved ? 0xFFFFu : 0x10000u,
                    dy > 0 || (dy == 0 && dx > 0)};
    }
    // Each point's place in the frame is worked out once, for the pieces on both its sides.
    auto in_frame = [&](int32_t x, int32_t y) {
        return (static_cast<uint32_t>(x) <= last_x) & (static_cast<uint32_t>(y) <= last_y);
    };
    int32_t x0 = points[0].x, y0 = points[0].y;
    int64_t at0 = int64_t{y0} * w + x0;
    bool in0 = in_frame(x0, y0);
    for (size_t i = 1; i < points.size(); ++i) {
        const int32_t x1 = points[i].x, y1 = points[i].y;
        const int64_t at1 = int64_t{y1} * w + x1;
        const bool in1 = in_frame(x1, y1);
        const int32_t dx = x1 - x0, dy = y1 - y0;
        if (!(in0 & in1)) {
            // Most such pieces of a curve lie wholly beyond one edge of the frame, where the
            // clipper would reject them.
            const bool beyond = ((x0 < 0) & (x1 < 0)) | ((x0 >= width) & (x1 >= width)) | ((y0 < 0) & (y1 < 0)) |
                                ((y0 >= height) & (y1 >= height));
            if (!beyond)
                cut_piece(plane, w, x0, y0, x1, y1, lanes);
        } else if (static_cast<uint32_t>(dx + 1) > 2 || static_cast<uint32_t>(dy + 1) > 2) {
            walk_piece(plane, w, x0, y0, x1, y1, lanes);
        } else {
            const one_step &s = steps[(dx + 1) * 3 + dy + 1];
            uint8_t *px = plane + (s.at_end ? at1 : at0);
            px[0] = static_cast<uint8_t>(s.c1 + ((px[0] * s.k1) >> 16));
            px[s.next] = static_cast<uint8_t>((px[s.next] * s.k2) >> 16);
        }
        x0 = x1;
        y0 = y1;
        at0 = at1;
        in0 = in1;
    }
}
