// Two neighbouring blocks of a row whose source rows stand for many segments at a time, walked
// side by side: a block's steps wait on its gathers, one after the other, so that a loop that
// takes a step of each block in turn keeps both blocks' gathers and blends under way at once.
// Each block keeps its own state and stops on its own; its pixels are those it would have alone.
#include "gfx/alpha_row_suffix_avx512_stretch.h"

namespace alpha_row_detail {

namespace {

// The source lines of the last stretches of the two blocks from ahead on, asked for before
// they are needed: a block's set-up gathers the pixels of its last stretch, in rows that
// move down the pictures with the frame row, so that their lines come from memory and every
// gather of them waited on it. The rows of the first and the last pixel's last segment are
// asked for (most pairs of blocks lie in one stretch or two), over the pairs' 32 columns. A
// hint only: no pixel is read by it. Always inlined: GCC takes a function of nothing but hints
// for one without effects and drops its calls.
AVX512_BODY __attribute__((always_inline)) inline void ask_for_last_stretches(int32_t ahead, const row_span &span,
                                                                        const stretch_row &walk)
{
    constexpr int32_t lanes = 16;
    if (ahead >= span.to)
        return;
    const int32_t end = std::min(ahead + 2 * lanes, span.to) - 1;
    int32_t before = -1; // a row outside the pictures, never asked for
    for (const int32_t x : {ahead, end}) {
        if (span.first[x] > span.last[x] || walk.sy[span.last[x]] == before)
            continue; // no segment over x, or the row just asked for
        before = walk.sy[span.last[x]];
        for (const picture_blend &b : walk.blends) {
            const alpha_row_picture &p = b.p;
            // 0 <= row < height and 0 <= column < width, each in one unsigned compare.
            if (static_cast<uint32_t>(before) >= static_cast<uint32_t>(p.height))
                continue;
            for (const int32_t c : {ahead - span.shift, ahead - span.shift + lanes, end - span.shift})
                if (static_cast<uint32_t>(c) < static_cast<uint32_t>(p.width))
                    _mm_prefetch(reinterpret_cast<const char *>(p.pixels + int64_t{before} * p.width + c), _MM_HINT_T0);
        }
    }
}

} // namespace

template <int pictures>
AVX512_BODY void blocks_side_by_side(uint32_t *row, int32_t bx, const row_span &span, const stretch_row &walk)
{
    constexpr int32_t lanes = 16;
    ask_for_last_stretches(bx + 4 * lanes, span, walk);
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
