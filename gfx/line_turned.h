// line_turned.h: a band of frame rows turned on its side, so that the upright walks of a batch
// run along its rows; internal to gfx/.
#pragma once

#include "gfx/line_dispatch.h"

#include <immintrin.h>

#include <cstddef>
#include <cstdint>

// Copies rows lo .. lo + rows - 1 of a frame of width w into turned, column by column: the
// frame's pixel (x, lo + r) goes to turned[x * rows + r]; 8 x 8 pixels at a time with AVX2.
void band_turn(const uint32_t *frame, int32_t w, int32_t lo, int32_t rows, uint32_t *turned, line_lanes lanes);

// Copies turned back into the frame's rows: the inverse of band_turn.
void band_turn_back(const uint32_t *turned, int32_t w, int32_t lo, int32_t rows, uint32_t *frame, line_lanes lanes);

// Draws the pixel pairs of an upright walk (the walk along y: position p, 0..d, on row major0 + p
// and column (m0 + p x step) >> 16, with its right-hand neighbour) that lie in rows lo..hi,
// in a band turned from rows lo .. lo + rows - 1, with a = 255 - alpha and colour16 the
// colour's B, G, R, 0 in 16-bit lanes, twice: the blends that the walk's line gives those
// pixels in the frame. The lanes as line_dispatch.h's turned_in_chunks chooses them.
void turned_walk(uint32_t *turned, int32_t rows, int32_t lo, int32_t hi, int32_t major0, int32_t d, int64_t m0,
                 int64_t step, __m128i colour16, uint32_t a, line_lanes lanes);

// An upright walk as turned_walk takes it, or with across set a walk along x: position p,
// 0..d, on column major0 + p and row (m0 + p x step) >> 16, its pair that pixel and the one
// below it, each blended where it lies in rows lo..hi. A walk along x is drawn times times over,
// one after another: the band's run of that many equal walks with nothing between them. An
// upright walk takes times 1.
struct turned_walk_of {
    int32_t major0, d;
    int64_t m0, step;
    bool across;
    int32_t times;
};

// turned_walk for each of the n walks in order, and the pairs of each walk along x (times times
// over): the same blends, with what the walks share set up once for all of them. Walks along x
// are drawn with AVX-512 lanes only: without them none may be given.
void turned_walks(uint32_t *turned, int32_t rows, int32_t lo, int32_t hi, const turned_walk_of *walks, size_t n,
                  __m128i colour16, uint32_t a, line_lanes lanes);
