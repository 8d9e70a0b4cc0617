// The picmaze walkers' moves (message 2).
#include "sources/picmaze/picmaze.h"

#include "core/frames.h"
#include "platform/platform.h"
#include "sources/kit/kit.h"

namespace {

// A new segment from where the walker stands: a turn of 0, 1 or 2 quarters clockwise in
// the order right, left, down, up (so never straight back from left to right or from up
// to down), turned away from the edge it stands on, then a new length and speed.
void new_segment(picmaze_walker &w, const picmaze_state &st, int32_t now, int32_t width, int32_t height)
{
    w.start_x = w.x;
    w.start_y = w.y;
    int32_t d = (w.dir + sys_rand() % 3) % 4;
    if (w.x == width - 1 && d == 0)
        d = 1;
    else if (w.x == 0 && d == 1)
        d = 0;
    else if (w.y == 0 && d == 3)
        d = 2;
    else if (w.y == height - 1 && d == 2)
        d = 3;
    w.dir = d;
    w.steps = source_rem(sys_rand(), st.v4) + st.v3;
    w.step_ms = st.v5;
    w.start_time = now;
}

} // namespace

void picmaze_walkers_step(picmaze_state &st, int32_t now)
{
    const int32_t width = render_size.width, height = render_size.height;
    for (picmaze_walker &w : st.walkers) {
        if (w.start_time == -1)
            w.start_time = now;
        const int64_t e = static_cast<int64_t>(now) - w.start_time;
        if (e < static_cast<int64_t>(w.steps) * w.step_ms) {
            // step_ms is not 0 here unless the clock went back; then the walker stays.
            const auto k = static_cast<int32_t>(w.step_ms != 0 ? e / w.step_ms : 0);
            w.x = w.start_x;
            w.y = w.start_y;
            switch (w.dir) {
            case 0:
                w.x = w.start_x + k;
                break;
            case 1:
                w.x = w.start_x - k;
                break;
            case 2:
                w.y = w.start_y + k;
                break;
            default:
                w.y = w.start_y - k;
                break;
            }
            // A position of exactly 0 counts as at the edge, width - 1 and height - 1 do not.
            if (w.x >= width)
                w.x = width - 1;
            else if (w.x <= 0)
                w.x = 0;
            else if (w.y >= height)
                w.y = height - 1;
            else if (w.y <= 0)
                w.y = 0;
            else
                continue;
        }
        new_segment(w, st, now, width, height);
    }
}
