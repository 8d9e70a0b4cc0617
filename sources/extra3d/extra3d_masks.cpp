// Whether a black mask of scenes 1 and 4 can change its layer. The layer starts black, so a
// mask only matters where outlines of earlier copies were drawn; copies that stand apart
// on the screen leave their masks nothing to do, and their thousands of fills are spared.
#include "sources/extra3d/extra3d.h"

#include "core/frames.h"

#include <algorithm>
#include <cstdint>

namespace {

// Every pixel a flat fill of a face sets lies within the box of its corners' screen
// positions; the margin covers a clipped edge's end rounded past a corner.
constexpr int32_t fill_margin = 2;

} // namespace

bool extra3d_layer_dark_under(const obj3d *object, const uint32_t *layer)
{
    const int32_t w = render_size.width, h = render_size.height;
    if (w <= 0 || h <= 0)
        return true;
    // The box of the corners of the faces the sorted draw hands over (visibility 1).
    int64_t left = INT64_MAX, right = INT64_MIN, top = INT64_MAX, bottom = INT64_MIN;
    for (int32_t k = 0; k < object->face_count; ++k) {
        const obj3d_face &face = object->faces[k];
        if (face.visibility != 1)
            continue;
        for (const obj3d_vertex *v : face.corner) {
            left = std::min<int64_t>(left, v->screen_x);
            right = std::max<int64_t>(right, v->screen_x);
            top = std::min<int64_t>(top, v->screen_y);
            bottom = std::max<int64_t>(bottom, v->screen_y);
        }
    }
    left = std::max<int64_t>(left - fill_margin, 0);
    top = std::max<int64_t>(top - fill_margin, 0);
    right = std::min<int64_t>(right + fill_margin, w - 1);
    bottom = std::min<int64_t>(bottom + fill_margin, h - 1);
    for (int64_t y = top; y <= bottom; ++y) {
        const uint32_t *row = layer + y * w;
        uint32_t any = 0;
        for (int64_t x = left; x <= right; ++x)
            any |= row[x];
        if (any != 0)
            return false;
    }
    return true;
}
