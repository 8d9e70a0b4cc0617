// picliner_repeat_row.h: a row of pixels under a long run of equal opaque blends at a low
// table row, each colour byte looked up once in a repeat table (picliner_repeat_table.h) in
// place of blending it until it settles.
//
// At a low row a blend moves a byte by a step or two, so a strip row under some 1500 equal
// strips at alpha 4 (row 1) blends each block of sixteen pixels a hundred times and more
// before all of them stop moving; the table gives every byte's end in one lookup.
#pragma once

#include <cstdint>

// d[i] as count blends with the opaque photo pixels s[i] at alpha (through the built-in blend
// table) leave it, i = 0 .. n - 1; after: the repeat table of alpha's row and count
// (picliner_repeat_tables::of). The colour bytes are the table's; the A byte rises by
// (255 x alpha) >> 8 a blend, at most to 255, so it is A + count times that, at most 255.
// Sixteen pixels at a time in AVX-512 lanes: chosen by picliner_paths (avx512_built_in) only.
void picliner_repeat_row_avx512(uint32_t *d, const uint32_t *s, int32_t n, uint8_t alpha, int32_t count, const uint8_t *after);
