// Two neighbouring blocks of a row whose source rows stand for many segments at a time, walked
// side by side: a block's steps wait on its gathers, one after the other, so that a loop that
// takes a step of each block in turn keeps both blocks' gathers and blends under way at once.
// Each block keeps its own state and stops on its own; its pixels are those it would have alone.
#include "gfx/alpha_row_suffix16_stretch.h"

namespace alpha_row_detail {

template <int pictures>
WIDE512 void blocks_side_by_side(uint32_t *row, int32_t bx, const row_span &span, const stretch_row &walk)
{
    constexpr int32_t lanes = 16;
    stretch_block a, b;
    const bool a_in = block_at(bx, span, row, walk.blends, a.b, a.d);
    const bool b_in = block_at(bx + lanes, span, row, walk.blends, b.b, b.d);
    if (a_in) {
        stretch_prepare<pictures>(a, walk);
        window_begin(a, walk);
    }
    if (b_in) {
        stretch_prepare<pictures>(b, walk);
        window_begin(b, walk);
    }
    bool a_on = a_in, b_on = b_in;
    while (a_on || b_on) {
        if (a_on)
            a_on = window_step<pictures>(a, walk);
        if (b_on)
            b_on = window_step<pictures>(b, walk);
    }
    // Almost every block is settled by its first window; the others go on alone.
    if (a_in) {
        if (!window_settled(a))
            later_windows<pictures>(a, walk);
        store_block(row, bx, a.b.covered, a.r, a.d);
    }
    if (b_in) {
        if (!window_settled(b))
            later_windows<pictures>(b, walk);
        store_block(row, bx + lanes, b.b.covered, b.r, b.d);
    }
}

template void blocks_side_by_side<0>(uint32_t *, int32_t, const row_span &, const stretch_row &);
template void blocks_side_by_side<1>(uint32_t *, int32_t, const row_span &, const stretch_row &);
template void blocks_side_by_side<2>(uint32_t *, int32_t, const row_span &, const stretch_row &);

} // namespace alpha_row_detail
