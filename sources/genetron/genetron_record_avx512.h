// genetron_record_avx512.h: the stamps of a chain that steps straight right, recorded sixteen at
// a time with the AVX-512 lanes (the caller has checked that the frame's lanes allow them).
#pragma once

#include "gfx/blend_replay.h"

#include <cstdint>

// What stays the same along a straight chain (genetron_record_chain): the second picture's
// bytes and the span its offset wraps at, the frame's (and picture's) sides, the chain's row v
// and its stamps' side s, the step dx, the end of the stamps' rows (v + s cut to the frame)
// and the rest levels that the source's steps are taken from.
struct genetron_straight_chain {
    const uint8_t *p2;
    int64_t span;
    int32_t w, h, v, s, row_end, rest_x, rest_y;
};

// Where a straight chain's walk stands between two stamps: the last stamp's column u and
// source (su, sv), the offset p of the next stamp's byte and the pixels recorded so far.
struct genetron_straight_walk {
    int32_t u;
    int64_t su, sv, p;
    int64_t pixels;
};

// Whether the walk can take sixteen stamps at once on chain c (where the lanes allow):
// sixteen of the source's steps, each (b - rest) >> 2 for a byte b, move it less than
// twice the picture's side, so that one sum of them wraps by at most two sides.
bool genetron_sixteen_fits(const genetron_straight_chain &c);

// Records the walk's next sixteen stamps into r, as sixteen steps of genetron_record_chain's
// walk record them, and moves the walk on past them. ahead[k] is (k + 1) dx wrapped into the
// frame's width (dx the chain's step). Only where genetron_sixteen_fits(c) and
// at.p + 64 <= c.span: none of the sixteen bytes' offsets wraps, and their 64-byte load stays
// inside the picture.
void genetron_record_sixteen_avx512(blend_replay &r, const genetron_straight_chain &c, const int32_t *ahead,
                             genetron_straight_walk &at);
