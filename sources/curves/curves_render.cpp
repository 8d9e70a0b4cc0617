// The curves source's render: the window of every path, sampled and joined with lines.
#include "sources/curves/curves.h"

#include "core/frames.h"
#include "r3d/geometry.h"
#include "sources/kit/kit.h"

#include <algorithm>
#include <cmath>

namespace {

// The segments that 64 points hold: segment a reads points 2a .. 2a + 2.
constexpr float held_segments = 31.0f;

// Steps u along the whole path from 0 instead of starting at the phase, so the samples sit on the
// same grid in every frame while the window slides over them. With phase 2.02 and dash 0.3 the
// window takes the samples near 2.05 to 2.30: six points, five lines.
void draw_window(const curve_record &c, uint32_t *frame)
{
    static constexpr uint8_t white[3] = {255, 255, 255};
    // Keeps a at 30 or below, so the last point read is 62 of 0..63.
    const float end = std::min(c.length, held_segments);
    const float window_end = c.phase + c.dash;
    bool first = true;
    int32_t px = 0, py = 0;
    for (float u = 0.0f; u < end; u = static_cast<float>(u + 0.05)) {
        if (!(c.phase <= u && u < window_end))
            continue;
        // u = 2.25 reads points 4, 5 and 6 at f = 0.25.
        const auto a = static_cast<int>(u);
        const float f = u - std::floor(u);
        const point2f &p0 = c.points[2 * a], &p1 = c.points[2 * a + 1], &p2 = c.points[2 * a + 2];
        const int32_t x = source_trunc(bezier_quad(p0.x, p1.x, p2.x, f));
        const int32_t y = source_trunc(bezier_quad(p0.y, p1.y, p2.y, f));
        if (!first)
            source_draw.line_aa(frame, px, py, x, y, white, 255, 0);
        first = false;
        px = x;
        py = y;
    }
}

} // namespace

void curves_render(const curves_state &st, uint32_t *frame)
{
    if (!frame || render_size.width <= 0 || render_size.height <= 0)
        return;
    frame_clear(frame);
    for (const curve_record &c : st.curve)
        if (c.length > 0.0f)
            draw_window(c, frame);
}
