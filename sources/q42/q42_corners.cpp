// Channel 13 of q42: the corner marks with their cross-hairs.
#include "sources/q42/q42_figures.h"

#include "core/frames.h"
#include "platform/platform.h"
#include "sources/kit/kit.h"

namespace {

// Drops a mark in a random corner box at each trigger, ages the marks and draws the live ones with
// cross-hairs whose offset follows their age. The marks sit in a ring of 16 records, and an age of
// life or more means the record is not drawn. A new mark is aged in the same call, so it first
// appears at age steps.
const uint8_t yellow[3] = {255, 255, 0};
const uint8_t white[3] = {255, 255, 255};

} // namespace

int32_t q42_corner_marks(q42_state &st, q42_row_data &row, uint32_t *frame, int32_t trigger_flag, int32_t steps,
                         int32_t, int32_t)
{
    const int32_t w = render_size.width, h = render_size.height;
    const int32_t bw = w / 8, bh = h / 8, iw = w / 64, ih = h / 48;
    const int32_t life = h / 15, half = life / 2, rd = h / 60;
    q42_figure_values &v = row.figures;
    v.mark_next = ((v.mark_next % 16) + 16) % 16;

    if (trigger_flag) {
        corner_mark &m = st.corner_marks[v.mark_next];
        // Boxes narrower than 8 pixels (frames below 8 x 8) have width 0: the mark sits at
        // the box's edge instead of drawing a remainder of 0.
        int32_t code;
        // Draws position and corner again until the corner differs from the last one; bottom
        // right, for example, is 1 + 2 = 3. The stored corner is 0 at program start, so the first
        // mark never lands top left.
        do {
            const int32_t s = sys_rand() % 2;
            m.x = s == 1 ? w - bw - iw + source_rem(sys_rand(), bw) : source_rem(sys_rand(), bw) + iw;
            const int32_t t = sys_rand() % 2;
            m.y = t == 1 ? h - bh - ih + source_rem(sys_rand(), bh) : source_rem(sys_rand(), bh) + ih;
            code = s + 2 * t;
        } while (code == v.mark_last_corner);
        v.mark_last_corner = code;
        m.age = 0;
        v.mark_next = (v.mark_next + 1) % 16;
    }
    if (steps > 0)
        for (corner_mark &m : st.corner_marks)
            if (m.age < life)
                m.age = m.age + steps < life ? m.age + steps : life;

    const corner_mark *prev = nullptr;
    for (int32_t k = 0; k < 16; ++k) {
        // mark_next is the oldest record of the ring, so walking from it links the live marks in
        // order of birth.
        const corner_mark &m = st.corner_marks[(v.mark_next + k) % 16];
        if (m.age >= life)
            continue;
        const int32_t d = m.age < half ? m.age : life + half - m.age;
        source_draw.line_aa_dotted(frame, m.x - d, 0, m.x - d, h - 1, 2, yellow, 255, 0);
        source_draw.line_aa_dotted(frame, m.x + d, 0, m.x + d, h - 1, 2, yellow, 255, 0);
        source_draw.line_aa_dotted(frame, 0, m.y - d, w - 1, m.y - d, 2, yellow, 255, 0);
        source_draw.line_aa_dotted(frame, 0, m.y + d, w - 1, m.y + d, 2, yellow, 255, 0);
        if (prev)
            source_draw.line_aa(frame, prev->x, prev->y, m.x, m.y, white, 255, 0);
        source_draw.disc_aa(frame, m.x, m.y, rd, white, 255);
        prev = &m;
    }
    return 1;
}
