// picslicer_compose_bands.h: shaded strips whose blends over a frame row (or, with vertical
// strips alone, down a frame column) end each colour byte within a band that no blend moves,
// drawn as a clamp of the frame's byte a colour byte.
//
// Where every blend over a frame pixel reads one photo pixel s (picslicer_compose.h), a colour
// byte runs through the maps f_h(d) = floor(h s / 127) + floor((127 - h) d / 127) of its blend
// rows h in turn: first those of its column's sequence (the vertical strips' edges), then those
// of its row's (the horizontal strips and their edge rows), as the render draws every vertical
// strip before the horizontal ones. Each f_h sends 0 .. 255 into 0 .. 255 and never falls as d
// rises, so neither does a run of them.
//
// Let T be the run of the last K blends of a row's sequence, lo = T(0) and hi = T(255), and P
// the run of every blend before them over the pixel (its column's and the rest of its row's),
// so that the pixel's byte ends at T(P(d)) from the frame's byte d. When lo = hi, T gives lo
// from every byte, whatever P made of d. Otherwise, when every byte v of lo .. hi is left as it
// is by every blend row the render takes (f_h(v) = v), P and T leave those bytes as they are:
// d within lo .. hi ends at d; d below lo gives P(d) <= P(lo) = lo, so T(0) <= T(P(d)) <=
// T(lo), lo both; d above hi likewise ends at hi. Either way the byte ends at d clamped to
// lo .. hi. The blends never write the A byte, so it stays the frame's. Where only vertical
// strips are drawn, a column's sequence is the pixel's whole run and the same holds for it.
//
// Such bands are not rare: for s = 127 and 254 the bytes s - 1 and s are left as they are by
// every f_h, so no run ever forgets the frame's byte there. Where every row's sequence ends
// its bytes so (or, with vertical strips alone, every column's), each row (column) gets two
// tables of 256 bytes, lo and hi for every s, and its pixels take two look-ups a colour byte,
// without the columns' blends at all.
#pragma once

#include "sources/picslicer/picslicer_compose_fixes.h"
#include "sources/picslicer/picslicer_compose_tables.h"
#include "sources/picslicer/picslicer_width.h"

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

// The tables of every sequence of seq (512 bytes each, in order), those of equal sequences
// found once; false at the first whose bands are not so. A sequence's bands are so where its
// last blend rows end every byte within a band for every source byte s as above, the rows
// taken anywhere over the pixels being all_rows: out[s] and out[256 + s] the band's ends in
// its table. Each s tries the last 16, 32, 64 ... rows and takes the first run that does for
// it, the whole sequence last; an empty sequence does not. The outcome of the last few searches
// is kept on the thread and taken again for the same sequences and rows; a search that ran out
// of steps goes on from where it stopped, with a longer allowance, when the same sequences
// come again.
//
// With fixes given (seq being the rows' sequences), a sequence whose whole run leaves some
// source bytes unkept does not end the search: its table holds the whole run's ends, and the
// exact ends of those bytes go to fixes (picslicer_compose_fixes.h), for width frame columns
// whose sequences before_sequences gathers when asked (the vertical strips' edges; none where
// it gathers none). before_key tells the layout those come from, for the kept searches. With
// the vertical strips alone, seq is the columns' sequences, each a pixel's whole run, and
// width 1: each fix's thresholds are its column's own.
//
// seq_key, where given, stands for seq in the kept searches (equal keys being for equal
// sequences): a search is kept and taken again by it, without a copy of the sequences.
bool picslicer_band_tables(picslicer_width lanes, const std::vector<picslicer_sequence> &seq,
                           std::span<const uint8_t> all_rows, std::vector<uint8_t> &tables,
                           picslicer_band_fixes *fixes = nullptr, int32_t width = 0,
                           std::span<const uint8_t> before_key = {},
                           const std::function<void(std::vector<picslicer_sequence> &)> &before_sequences = {},
                           std::span<const uint8_t> seq_key = {});

struct picture;

// Frame pixel (x, y) takes photo pixel (sx + x wrapped into the photo's width, sy + y) as its
// source s; each of its colour bytes is clamped to the band of s in its row's tables (by_rows)
// or its column's, or where its row (or column) has a fix for s, ends as that gives; its A
// byte stays. By columns, the fixes' slots are by column and their thresholds kept for one
// column, the column's run being the pixel's whole run. The photo holds every row and column
// so reached.
void picslicer_draw_banded(picslicer_width lanes, uint32_t *frame, int32_t width, int32_t height, const picture &photo,
                           int32_t sx, int32_t sy, std::span<const uint8_t> tables, bool by_rows,
                           const picslicer_band_fixes *fixes = nullptr);
