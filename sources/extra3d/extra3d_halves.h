// The order in which extra3d's subdivision halves a face, for the tables that stand in for it.
#pragma once

#include <cstdint>

// Below the triangle p0, p1, p2 at depth, as the subdivision halves it: the edge halved
// depends on the depth (p0-p2, p1-p2, p0-p1 in turn), the midpoint comes from middle(p, q)
// and each leaf, reached at depth 8 or max_depth, goes to leaf(p0, p1, p2), in drawing order.
template <typename Corner, typename Middle, typename Leaf>
void extra3d_halve_in_order(const Corner &p0, const Corner &p1, const Corner &p2, int32_t depth,
                            int32_t max_depth, Middle &middle, Leaf &leaf)
{
    const int32_t d1 = depth + 1;
    if (d1 >= 8 || d1 >= max_depth) {
        leaf(p0, p1, p2);
        return;
    }
    switch (d1 % 3) {
    case 1: {
        const Corner mid = middle(p0, p2);
        extra3d_halve_in_order(p0, p1, mid, d1, max_depth, middle, leaf);
        extra3d_halve_in_order(mid, p1, p2, d1, max_depth, middle, leaf);
        break;
    }
    case 2: {
        const Corner mid = middle(p1, p2);
        extra3d_halve_in_order(p0, p1, mid, d1, max_depth, middle, leaf);
        extra3d_halve_in_order(p0, mid, p2, d1, max_depth, middle, leaf);
        break;
    }
    default: {
        const Corner mid = middle(p0, p1);
        extra3d_halve_in_order(p0, mid, p2, d1, max_depth, middle, leaf);
        extra3d_halve_in_order(mid, p1, p2, d1, max_depth, middle, leaf);
        break;
    }
    }
}
