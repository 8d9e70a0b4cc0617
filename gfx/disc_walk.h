// disc_walk.h: the walks behind the midpoint discs and the antialiased rings of disc.h, for
// drawing part of one (internal to gfx/).
//
// The midpoint walk of radius r visits (x, y) for x = 0, 1, ... while x <= y, y starting at r
// and stepping down where the midpoint test says; its y at visit x is the largest y with
// y^2 - y < r^2 - x^2. The antialiased ring of radius r takes steps 0 .. last; step i blends
// eight pixel pairs, in octants 0-3 at (cx +- v, cy +- i) and the pixel one further out along
// x, in octants 4-7 at (cx +- i, cy +- v) and the pixel one further out along y, where v (its
// reach) shrinks as i grows.
#pragma once

#include <cstdint>

// y of visit x of the walk of radius r >= 0, for 0 <= x <= midpoint_last_x(r).
int64_t midpoint_y(int64_t r, int64_t x);

// The last x the walk of radius r >= 0 visits.
int64_t midpoint_last_x(int64_t r);

// The first visit x at or after which y is at most y_max, for y_max < r: the smallest x with
// x^2 >= r^2 - y_max^2 - y_max.
int64_t midpoint_first_x_below(int64_t r, int64_t y_max);

// The last visit x up to which y is at least y_min, for y_min >= 1: the largest x with
// x^2 < r^2 - y_min^2 + y_min (-1 when none).
int64_t midpoint_last_x_above(int64_t r, int64_t y_min);

// visit(x, y) for the walk's visits x_from .. x_to in order, x_to at most midpoint_last_x(r):
// the visits, with the same y, of the whole walk from 0.
template <typename Visit>
void midpoint_walk_range(int64_t r, int64_t x_from, int64_t x_to, Visit visit)
{
    if (r < 0 || x_from > x_to)
        return;
    int64_t x = x_from, y = midpoint_y(r, x_from);
    // The walk's decision value and steps at visit x: d = (x + 1)^2 + y^2 - y - r^2.
    int64_t d = static_cast<int64_t>(static_cast<__int128>(x + 1) * (x + 1) + static_cast<__int128>(y) * y - y -
                                     static_cast<__int128>(r) * r);
    int64_t p = 2 * x + 3, q = 2 - 2 * y;
    for (; x <= x_to; ++x) {
        visit(x, y);
        if (d >= 0) {
            d += q;
            q += 2;
            --y;
        }
        d += p;
        p += 2;
    }
}

// The last step of draw_disc_aa's ring of radius r (below 0: no step).
int64_t disc_aa_last_step(int32_t r);

// The reach v of the ring's step, or -1 where the step draws nothing; it never grows with
// the step.
int64_t disc_aa_reach(int32_t r, int64_t step);

// draw_disc_aa's ring, its steps first .. last only (held to 0 .. disc_aa_last_step(r)).
void draw_disc_aa_steps(uint32_t *frame, int32_t cx, int32_t cy, int32_t r, const uint8_t *colour, int32_t alpha,
                        int64_t first, int64_t last);
