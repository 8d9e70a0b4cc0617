// Channel 3 of q42: the sparks born at the trail's tip.
#include "sources/q42/q42_figures.h"

#include "core/frames.h"
#include "platform/platform.h"
#include "sources/kit/kit.h"

namespace {

const uint8_t white[3] = {255, 255, 255};
const uint8_t amber[3] = {255, 192, 0};

// c + (p - c) * (age + 256) / 256, in 64 bits so that an old spark near an axis cannot wrap.
int64_t fly(int32_t p, int32_t c, int32_t age)
{
    return c + (int64_t{p} - c) * (int64_t{age} + 256) / 256;
}

} // namespace

int32_t q42_trail_sparks(q42_state &st, q42_row_data &, uint32_t *frame, int32_t trigger_flag, int32_t steps,
                         int32_t, int32_t)
{
    const int32_t w = render_size.width, h = render_size.height;
    const int32_t cx = st.centre_x, cy = st.centre_y;
    // No spark is born on the centre's row or column.
    if (st.tip_x == cx)
        ++st.tip_x;
    if (st.tip_y == cy)
        --st.tip_y;

    if (trigger_flag) {
        const int32_t s = sys_rand() % 64;
        for (int32_t k = 0; k < 64; ++k) {
            const int32_t i = (s + k) % 64;
            if (st.fig_d_age[i] != -1)
                continue;
            st.fig_d_x[i] = st.tip_x;
            st.fig_d_y[i] = st.tip_y;
            st.fig_d_age[i] = 0;
            source_draw.disc_aa(frame, st.tip_x, st.tip_y, h / 15, white, 255);
            break;
        }
    }
    for (int32_t k = 0; k < steps; ++k)
        for (int32_t &age : st.fig_d_age)
            if (age != -1)
                ++age;
    // One move per call, whatever the steps.
    for (int32_t i = 0; i < 64; ++i) {
        if (st.fig_d_age[i] == -1)
            continue;
        const int64_t x = fly(st.fig_d_x[i], cx, st.fig_d_age[i]);
        const int64_t y = fly(st.fig_d_y[i], cy, st.fig_d_age[i]);
        if (x < 0 || x >= w || y < 0 || y >= h) {
            st.fig_d_age[i] = -1;
            continue;
        }
        st.fig_d_x[i] = static_cast<int32_t>(x);
        st.fig_d_y[i] = static_cast<int32_t>(y);
    }
    int32_t prev = -1;
    for (int32_t i = 0; i < 64; ++i) {
        if (st.fig_d_age[i] == -1)
            continue;
        const int32_t r = static_cast<int32_t>((int64_t{st.fig_d_age[i]} / 8 + 4) * h / 480);
        source_draw.disc_aa(frame, st.fig_d_x[i], st.fig_d_y[i], r, white, 255);
        if (prev >= 0)
            source_draw.line_aa(frame, st.fig_d_x[prev], st.fig_d_y[prev], st.fig_d_x[i], st.fig_d_y[i], amber, 255, 0);
        prev = i;
    }
    return 1;
}
