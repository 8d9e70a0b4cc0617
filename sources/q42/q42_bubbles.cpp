// Channel 6 of q42: the rising bubbles.
#include "sources/q42/q42_figures.h"

#include "core/frames.h"
#include "platform/platform.h"
#include "sources/kit/kit.h"

namespace {

const uint8_t pink[3] = {255, 0, 132};

} // namespace

int32_t q42_rising_bubbles(q42_state &st, q42_row_data &, uint32_t *frame, int32_t trigger_flag, int32_t steps,
                           int32_t, int32_t)
{
    const int32_t w = render_size.width, h = render_size.height;
    const int32_t rd = h / 120, iw = w / 64, y0 = h - h / 48, u = h / 60;
    // The ring index comes from the deck's state; keep it on the ring.
    st.bubble_next = ((st.bubble_next % 64) + 64) % 64;
    if (trigger_flag) {
        const int32_t s = st.bubble_next;
        // A frame too narrow for the margins (never below 1 pixel wide) launches at iw.
        st.bubble_x[s] = iw + source_rem(sys_rand(), w - 2 * iw);
        st.bubble_y[s] = y0;
        st.bubble_next = (s + 1) % 64;
    }
    if (steps > 0)
        for (int32_t &y : st.bubble_y)
            for (int32_t k = 0; k < steps && y >= 0; ++k)
                y -= u;
    bool have_prev = false;
    int32_t px = 0, py = 0;
    for (int32_t k = 0; k < 64; ++k) {
        const int32_t i = (st.bubble_next + 1 + k) % 64;
        const int32_t x = st.bubble_x[i], y = st.bubble_y[i];
        if (y < 0)
            continue;
        source_draw.disc_aa(frame, x, y, rd, pink, 255);
        if (have_prev)
            source_draw.line_aa_dotted(frame, px, py, x, y - rd, 2, pink, 255, 0);
        have_prev = true;
        px = x;
        py = y + rd;
    }
    return 1;
}
