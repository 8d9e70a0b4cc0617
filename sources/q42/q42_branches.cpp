// Channel 10 of q42: the branch burst and the growth of its tree.
#include "sources/q42/q42_figures.h"

#include "core/frames.h"
#include "platform/platform.h"
#include "sources/kit/kit.h"

#include <algorithm>
#include <cmath>

namespace {

const uint8_t yellow[3] = {255, 255, 0};

// Generation 11 is the last one a tree from depth 0 has.
constexpr int32_t last_depth = 12;

} // namespace

void q42_grow_branch(q42_state &st, q42_row_data &row, int32_t x, int32_t y, float angle, float length,
                     int32_t depth)
{
    if (depth >= last_depth)
        return;
    // A tree from depth 0 fits the table; a count from elsewhere never writes past it.
    if (st.branch_count < 0 || st.branch_count >= q42_branch_capacity)
        return;
    const double s = std::sin(static_cast<double>(angle)), c = std::cos(static_cast<double>(angle));
    const float beyond = length + 4.0f;
    branch_segment &b = row.figures.branch_segments[st.branch_count++];
    b.x0 = x;
    b.y0 = y;
    b.x1 = source_trunc(x + s * length);
    b.y1 = source_trunc(y + c * length);
    // Measured from the start, not from the rounded end.
    b.x2 = source_trunc(x + s * beyond);
    b.y2 = source_trunc(y + c * beyond);
    b.depth = depth;

    const int32_t x1 = b.x1, y1 = b.y1;
    const float child_length = length * 1.1f;
    // Below the root each child is left out when its keep test draws 0; the left child's
    // whole subtree draws its numbers before the right child's keep test.
    if (depth == 0 || sys_rand() % 4 != 0) {
        const float r = static_cast<float>(sys_rand() % 64);
        const float a = static_cast<float>(static_cast<double>(angle - r * 0.015625f) - 0.04);
        q42_grow_branch(st, row, x1, y1, a, child_length, depth + 1);
    }
    if (depth == 0 || sys_rand() % 4 != 0) {
        const float r = static_cast<float>(sys_rand() % 64);
        const float a = static_cast<float>(static_cast<double>(angle + r * 0.015625f) + 0.04);
        q42_grow_branch(st, row, x1, y1, a, child_length, depth + 1);
    }
}

int32_t q42_branch_burst(q42_state &st, q42_row_data &row, uint32_t *frame, int32_t trigger_flag, int32_t steps,
                         int32_t, int32_t)
{
    q42_figure_values &v = row.figures;
    const int32_t h = render_size.height;
    if (trigger_flag) {
        st.branch_count = 0;
        const float a = static_cast<float>(sys_rand() % 512) * 0.0078125f;
        const float len = static_cast<float>(h / 24);
        q42_grow_branch(st, row, st.centre_x, st.centre_y, a, len, 0);
        st.branch_shown = st.branch_count;
        v.branch_timer = 0;
    }
    if (steps > 0)
        v.branch_timer += steps;

    const int32_t g = v.branch_timer / 2, rd = h / 120;
    // The count comes from the deck's state: never past the table.
    const int32_t shown = st.branch_shown < 0 ? 0 : std::min(st.branch_shown, q42_branch_capacity);
    for (int32_t i = 0; i < shown; ++i) {
        const branch_segment &b = v.branch_segments[i];
        if (b.depth == g - 2)
            source_draw.line_aa_dotted(frame, b.x0, b.y0, b.x1, b.y1, 3, yellow, 255, 0);
        if (b.depth == g - 1)
            source_draw.line_aa_dotted(frame, b.x0, b.y0, b.x1, b.y1, 2, yellow, 255, 0);
        if (b.depth == g) {
            source_draw.line_aa(frame, b.x0, b.y0, b.x1, b.y1, yellow, 255, 0);
            source_draw.disc_aa(frame, b.x2, b.y2, rd, yellow, 255);
        }
    }
    return v.branch_timer < 28 ? 1 : 0;
}
