// picslicer_compose_walks.h: runs of blends walked back from levels of a colour byte to the
// least frame bytes that reach them, for the exact ends of picslicer_compose_fixes.h.
//
// A blend f_h(d) = floor(h s / 127) + floor((127 - h) d / 127) never falls as d rises, so
// f_h(d) >= u holds exactly for d >= g_h(u), g_h(u) being 0 for u <= floor(h s / 127), else
// ceil(127 (u - floor(h s / 127)) / (127 - h)), or 256 where that passes 255 (no byte reaches
// u). A run's least byte reaching u is then found by taking g of its blends from the last to
// the first.
#pragma once

#include "sources/picslicer/picslicer_compose_tables.h"
#include "sources/picslicer/picslicer_width.h"

#include <cstddef>
#include <cstdint>
#include <span>

// The least byte from which the blend rows seq[0 .. n) take s's byte to u or above (0 .. 256,
// 256 where none does), walked from the last blend back.
uint32_t picslicer_least_reaching(const uint8_t *seq, size_t n, uint32_t s, uint32_t u);

// Each level u[i] of the source byte s[i] (i below count) walked back through seq to its
// least byte, in place; with the AVX-512 lanes, 256 levels at a time.
void picslicer_walk_back(picslicer_width lanes, const picslicer_sequence &seq, const uint32_t *s, uint32_t *u,
                         size_t count);

// Every column's least bytes for the same levels: for each pair p below count of
// source byte s[p] and level t[p], out[p x columns.size() + x] the least byte from which
// columns[x] takes s[p] to t[p]. With the AVX-512 lanes, each column's 32 pairs a vector walk
// on their own until they settle, four such walks of any columns at once.
void picslicer_walk_columns(picslicer_width lanes, std::span<const picslicer_sequence> columns, const uint32_t *s,
                            const uint32_t *t, size_t count, uint16_t *out);

// count levels of seq to walk back, as picslicer_walk_back takes them.
struct picslicer_levels_walk {
    const picslicer_sequence *seq;
    const uint32_t *s;
    uint32_t *u;
    size_t count;
};

// Each walk made; with the AVX-512 lanes, those of at most 32 levels four at a time, so that
// each one's wait on its blend's multiplies is filled by the others'.
void picslicer_walk_back_each(picslicer_width lanes, std::span<const picslicer_levels_walk> walks);
