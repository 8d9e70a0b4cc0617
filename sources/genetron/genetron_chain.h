// genetron_chain.h: the walk of a stamp chain (step K), shared by the drawing that stamps as
// it walks and the one that records the stamps first.
#pragma once

#include "gfx/picture.h"
#include "sources/genetron/genetron.h"

#include <algorithm>
#include <cstdint>
#include <type_traits>

// a mod n into 0 .. n - 1 for an a that one step has taken a little way out of that range:
// one addition or subtraction of n, and the division only where that is not enough. The
// chains' positions take hundreds of thousands of such steps a frame.
inline int64_t genetron_wrap_after_step(int64_t a, int64_t n)
{
    if (a < 0)
        a += n;
    else if (a >= n)
        a -= n;
    return a >= 0 && a < n ? a : genetron_floor_mod(a, n);
}

// The length n and stamp size s of the chain read at byte offset o2 of the second picture
// (o2 already reduced below the picture's last 12 bytes).
struct genetron_chain_size {
    int32_t n, s;
};
inline genetron_chain_size genetron_chain_size_at(const genetron_state &st, const uint8_t *p2, int64_t o2)
{
    return {((p2[o2] + p2[o2 + 1] + p2[o2 + 2]) * st.row_len) / 768,
            ((p2[o2 + 4] + p2[o2 + 5] + p2[o2 + 6]) * st.row_wid) / 768};
}

// The source wander of k stamps read from byte offset p on (p moved past them): the sums of
// their steps (c - rest_x) >> 2 and (c - rest_y) >> 2, c the byte each reads.
struct genetron_wander {
    int64_t x, y;
};
inline genetron_wander genetron_wander_over(const uint8_t *p2, int64_t span, int64_t &p, int32_t k, int32_t rest_x,
                                            int32_t rest_y)
{
    genetron_wander sum{0, 0};
    while (k > 0) {
        // The bytes p, p + 4, ... before the offset wraps at span.
        const auto m = static_cast<int32_t>(std::min<int64_t>(k, (span - p + 3) / 4));
        const uint8_t *at = p2 + p;
        int32_t x = 0, y = 0;
        for (int32_t j = 0; j < m; ++j) {
            const int32_t c = at[4 * j];
            x += (c - rest_x) >> 2;
            y += (c - rest_y) >> 2;
        }
        sum.x += x;
        sum.y += y;
        p += 4 * int64_t{m};
        if (p >= span)
            p -= span;
        k -= m;
    }
    return sum;
}

// stamp(u, v, s, su, sv) for each stamp of the chain from (x1, y0) read at byte offset o2, in
// order: the s x s block of the second picture from (su, sv) goes to (u, v).
//
// stamp may return how many of the stamps after the one it is given it knows to leave out (a
// box drawn later fills them, or they lie below the frame): those that the chain reaches
// along the same row, before its next wrap, are then stepped over without a call, their
// source positions moved on by the sum of their steps. A chain of large stamps under large
// boxes leaves out most of its stamps so, and each of them would otherwise cost a step, a
// clip and the look for a box.
template <typename Stamp>
void genetron_chain_each(const genetron_state &st, const genetron_frame &f, int32_t x1, int32_t y0, int64_t o2,
                         Stamp &&stamp)
{
    const int32_t w = f.width, h = f.height;
    const int64_t span = static_cast<int64_t>(w) * h * 4 - 12;
    const uint8_t *p2 = f.q->pixels;
    o2 %= span;
    const auto [n, s] = genetron_chain_size_at(st, p2, o2);
    // Stamps of size 0 draw nothing: such a chain (common at small row_wid) is not walked.
    if (n <= 0 || s <= 0)
        return;
    const int32_t dx = (st.cross3_x * s) >> 9, dy = (st.cross3_y * s) >> 9;
    // The rest levels kept here: what stamp stores could otherwise be read back from st.
    const int32_t rest_x = st.cross2_x, rest_y = st.cross2_y;
    int32_t u = x1, v = y0;
    int64_t su = x1, sv = y0;
    int64_t p = o2 + 4;
    for (int32_t i = 0; i < n; ++i) {
        u += dx;
        v += dy;
        if (u < 0)
            u += w;
        if (v < 0)
            v += h;
        if (u >= w) {
            u %= w;
            v = (v + dy) % h;
        }
        // The source wanders by the byte's distance from the rest levels, and always stays
        // inside the picture: a chain that starts further left than one frame width would
        // otherwise ask for a negative source column.
        const int32_t c = p2[p];
        su = genetron_wrap_after_step(su + ((c - rest_x) >> 2), w);
        sv = genetron_wrap_after_step(sv + ((c - rest_y) >> 2), h);
        if constexpr (std::is_void_v<std::invoke_result_t<Stamp &, int32_t, int32_t, int32_t, int32_t, int32_t>>) {
            stamp(u, v, s, static_cast<int32_t>(su), static_cast<int32_t>(sv));
            p = genetron_wrap_after_step(p + 4, span);
        } else {
            // The next stamp's byte first: the stamps stepped over read on from it.
            p = genetron_wrap_after_step(p + 4, span);
            const int32_t left_out = stamp(u, v, s, static_cast<int32_t>(su), static_cast<int32_t>(sv));
            // Only steps straight to the right from a stamp inside the frame's columns and below
            // its top keep v and leave u unwrapped until u reaches the frame's width.
            if (left_out > 0 && dy == 0 && dx > 0 && u >= 0 && v >= 0) {
                const int32_t k = std::min({left_out, n - 1 - i, (w - 1 - u) / dx});
                u += k * dx;
                const genetron_wander moved = genetron_wander_over(p2, span, p, k, rest_x, rest_y);
                // Each step's wrap leaves the position's remainder as it is: one wrap of the sum
                // ends where the steps one by one end.
                su = genetron_floor_mod(su + moved.x, w);
                sv = genetron_floor_mod(sv + moved.y, h);
                i += k;
            }
        }
    }
}
