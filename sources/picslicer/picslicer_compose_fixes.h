// picslicer_compose_fixes.h: the exact ends of the colour bytes whose row band is not kept by
// every blend (picslicer_compose_bands.h), for the few source bytes s where a row's whole run
// still leaves more than one end.
//
// A pixel's byte ends at R(C(d)) from the frame's byte d, C the run of its column's blends and
// R that of its row's, both for the pixel's s. Each blend f_h(d) = floor(h s / 127) +
// floor((127 - h) d / 127) never falls as d rises, so neither do C and R, and f_h(d) >= u holds
// exactly for d >= g_h(u), where g_h(u) = 0 for u <= a (a = floor(h s / 127)), else
// ceil(127 (u - a) / (127 - h)), or 256 where that passes 255 (no byte reaches u). A run's
// least byte reaching u is then found by walking its blends backwards through g, from the last
// blend to the first. Where R(0) = lo and R(255) = hi, R(v) = lo + the count of the levels
// L = lo + 1 .. hi with v >= t_L, t_L the least byte R takes to L; and C(d) >= t_L exactly for
// d >= G_L, G_L the least byte C takes to t_L. So the byte ends at lo + the count of L with
// d >= G_L: each column keeps G for each (s, t) the rows need, and each pixel of such an s
// takes a compare a level instead of its blends.
#pragma once

#include "sources/picslicer/picslicer_compose_tables.h"
#include "sources/picslicer/picslicer_compose_walks.h"

#include <cstdint>
#include <vector>

// The levels above its low end that a row's unkept byte may take: faint blends leave a byte's
// runs ending up to some 127 / h apart, h their blend rows, so 8 covers rows down to about 16
// (photo_alfa 32 at full edge alpha).
constexpr uint32_t picslicer_most_fix_levels = 8;

// A row's unkept source byte: its ends' low byte and up to picslicer_most_fix_levels levels
// above it, each the index of an (s, t) pair into the columns' thresholds. Levels that every
// frame byte reaches in every column are taken into lo, and those that none reaches left out.
struct picslicer_band_fix {
    uint8_t lo = 0, levels = 0;
    uint16_t pair[picslicer_most_fix_levels] = {};
};

struct picslicer_band_fixes {
    int32_t width = 0;               // columns kept for each pair
    std::vector<int32_t> row_slot;   // per frame row: its slot, or -1 where every band is kept
    std::vector<uint8_t> which;      // per slot, 256 bytes: 0, or 1 + the index of s's fix in the slot
    std::vector<int32_t> slot_first; // per slot: its first fix in fixes
    std::vector<picslicer_band_fix> fixes;
    // Per pair whose least bytes are not all 0 or all 256, width columns: the least frame byte
    // reaching its t; and one more word, so that a 32-bit read of the last is whole.
    std::vector<uint16_t> thresholds;

    bool any() const { return !fixes.empty(); }
    void clear() { *this = picslicer_band_fixes{}; }
};

// The byte of pixel column x whose source byte s has the fix f in its row, from the frame's
// byte d.
inline uint32_t picslicer_fixed_byte(const picslicer_band_fixes &fixes, const picslicer_band_fix &f, int32_t x,
                                     uint32_t d)
{
    uint32_t out = f.lo;
    for (uint32_t l = 0; l < f.levels; ++l)
        out += d >= fixes.thresholds[static_cast<size_t>(f.pair[l]) * static_cast<size_t>(fixes.width) +
                                     static_cast<size_t>(x)];
    return out;
}

// A row's unkept source bytes, for the rows in order: s and the ends of the row's whole run.
struct picslicer_unkept {
    int32_t row;
    uint8_t s, lo, hi;
};

// The fixes of the unkept bytes of the rows (seq the rows' sequences, columns the columns'
// sequences, none where the rows' blends are the pixels' only ones), width columns; false
// where a byte's ends are more than picslicer_most_fix_levels apart, or where the pairs are
// too many for their walks through the columns to cost less than the blends the bands spare:
// with the AVX-512 lanes more than picslicer_pairs_a_row a row (of seq's size) and more than
// 256 or walked in over a few ms, without them more than 256 or walked in over some 200 ms.
constexpr size_t picslicer_pairs_a_row = 16;
bool picslicer_band_fixes_make(picslicer_width lanes, const std::vector<picslicer_sequence> &seq,
                               const std::vector<picslicer_sequence> &columns, int32_t width,
                               const std::vector<picslicer_unkept> &unkept, picslicer_band_fixes &fixes);
