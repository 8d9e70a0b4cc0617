// The scratch source's render: the scratches as four side-by-side lines, then the drifting
// vertical lines with their lopsided fringe.
#include "sources/scratch/scratch.h"

#include "core/frames.h"
#include "r3d/geometry.h"
#include "sources/kit/kit.h"

#include <algorithm>

namespace {

// Draws the overlay as white antialiased lines, so alpha alone sets how strong a mark looks. Each
// mark is a bright core with weaker parallel strokes beside it, heavier on the right than on the
// left. The state is only read here; scratch_tick does the moving and respawning.
constexpr uint8_t white[3] = {255, 255, 255};

void draw_polyline(const scratch_polyline &p, uint32_t *frame)
{
    // A scratch without segments is not drawn; none draws more than the five a spawn makes.
    if (!(p.segment_count > 0.0f))
        return;
    const float count = std::min(p.segment_count, 5.0f);
    float px = 0.0f, py = 0.0f;
    // The first pass has no previous point and only stores one; without this a stroke would run
    // from the frame's corner.
    bool first = true;
    for (float s = 0.0f; s < count; s = static_cast<float>(s + 0.05)) {
        // The whole part of s picks the segment and the rest is t: s = 2.35 gives m = 2, t = 0.35
        // and points 4, 5 and 6. Neighbouring segments share an end point, so the curve has no
        // gaps.
        const int m = std::min(static_cast<int>(s), 4);
        const float t = s - static_cast<float>(m);
        const scratch_point &a = p.points[2 * m], &b = p.points[2 * m + 1], &c = p.points[2 * m + 2];
        const float x = bezier_quad(a.x, b.x, c.x, t), y = bezier_quad(a.y, b.y, c.y, t);
        if (!first) {
            const int32_t y0 = source_trunc(py), y1 = source_trunc(y);
            const struct {
                float dx;
                int32_t alpha;
            } strands[4] = {{-1.0f, p.alpha / 2}, {0.0f, p.alpha}, {1.0f, p.alpha / 2}, {2.0f, p.alpha / 4}};
            for (const auto &k : strands)
                source_draw.line_aa(frame, source_trunc(px + k.dx), y0, source_trunc(x + k.dx), y1, white,
                                    static_cast<uint8_t>(k.alpha), 1);
        }
        first = false;
        px = x;
        py = y;
    }
}

void draw_line(const scratch_line &l, uint32_t *frame, int32_t height)
{
    // An alpha of 96 gives 12, 24, 96, 48 and 24 from left to right.
    const struct {
        float dx;
        int32_t alpha;
    } columns[5] = {{-2.0f, l.alpha / 8}, {-1.0f, l.alpha / 4}, {0.0f, l.alpha}, {1.0f, l.alpha / 2}, {2.0f, l.alpha / 4}};
    for (const auto &k : columns) {
        // The fraction is dropped only for drawing; l.x keeps it, so a slow line still moves over
        // many ticks.
        const int32_t x = source_trunc(l.x + k.dx);
        source_draw.line_aa(frame, x, 0, x, height, white, static_cast<uint8_t>(k.alpha), 0);
    }
}

} // namespace

void scratch_render(const scratch_state &st, uint32_t *frame)
{
    // scratch_proc passes the frame on untested, so a null one must stop here.
    if (!frame)
        return;
    frame_clear(frame);
    for (const scratch_polyline &p : st.polyline)
        draw_polyline(p, frame);
    for (const scratch_line &l : st.line)
        draw_line(l, frame, render_size.height);
}
