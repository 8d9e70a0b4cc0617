// block_swap.h: a seeded shuffle of frame blocks.
#pragma once

#include <cstdint>

// Cuts the render-size frame src into blocks (type 0: s x s squares, 1: s x 1 slivers,
// 2: 1 x s slivers; a partial last column / row where the size is not a multiple of s),
// shuffles them by count = (amount N) >> 8 (times s >> 4 for the slivers) swaps of a randomly
// drawn block with one up to ((s amount) >> 8) / 2 + 1 blocks away (rand_type 0 both ways,
// 1 sideways only, 2 up and down only), clamped at the grid's edges so blocks of different
// shapes never swap, and draws the shuffled grid into dst (every pixel, alpha included).
// The generator (a pair of multiply-with-carry words) restarts from z = 987654321, w = seed
// on every call, so the same arguments give the same picture.
//
// cells is scratch for the block table (one 32-bit entry per block, at most W x H entries:
// the channel's aux frame). dst and src are two different render-size frames; the caller
// exchanges its frame pointer with dst's afterwards. size is taken as at least 1 and amount
// as at least 0; another type copies src unchanged.
void block_swap_shuffle(uint32_t *dst, const uint32_t *src, uint32_t *cells, int type, int size, int amount,
                        int rand_type, uint32_t seed);
