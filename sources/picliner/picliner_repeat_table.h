// picliner_repeat_table.h: a long run of equal opaque column lines at a low blend table row,
// one lookup per colour byte in place of a blend per line.
//
// Under the built-in blend table an opaque line at table row h takes a colour byte d to
// t + floor((127 - h) d / 127), with t = floor(h s / 127) for the photo's byte s: the photo
// enters only through t, one of 0 .. floor(255 h / 127). At a low row a blend moves a byte by
// a step or two (at alpha 4, row 1, by about 1), so a run of some 78 equal lines blends 78
// times and seldom settles before its end. That map taken count times is, for each t, a table
// of 256 bytes: made once for a row and count, by composing the map with itself (count's
// binary digits: squares and products of 256-byte tables, each the exact map it stands for),
// and read by every pixel of every run at that row and count.
#pragma once

#include "sources/picliner/picliner_avx512.h"

#include <immintrin.h>

#include <cstdint>
#include <vector>

// The table of one row and count: after[t * 256 + d] is the byte d after count blends whose
// photo term is t, with three bytes of room past the last entry for a four-byte gather.
struct picliner_repeat_table {
    uint8_t row = 0;
    int32_t count = 0;
    std::vector<uint8_t> after;
};

// The tables made so far, kept from frame to frame (each is a fixed function of its row and
// count): the tables a frame reads stay where they are until the next frame begins.
struct picliner_repeat_tables {
    // Tables made a frame at most (each a few thousand byte lookups), beyond which runs blend
    // line by line; tables kept into the next frame at most (else all are dropped).
    static constexpr int32_t most_made = 32;
    static constexpr size_t most_kept = 64;

    std::vector<picliner_repeat_table> made;
    int32_t last = -1; // the one found last, looked at first
    int32_t made_this_frame = 0;

    // Before a frame's first table is asked for.
    void begin_frame();

    // The table for count blends at alpha, made where none is yet; nullptr where a table does
    // not pay (picliner_repeat_table_pays) or the frame made its most.
    const uint8_t *of(uint8_t alpha, int32_t count);
};

// Whether count blends at alpha are worth a table: a row of 1 .. picliner_repeat_most_row
// (higher rows settle a byte within a few blends) and at least picliner_repeat_fewest blends.
constexpr uint32_t picliner_repeat_most_row = 8;
constexpr int32_t picliner_repeat_fewest = 16;
bool picliner_repeat_table_pays(uint8_t alpha, int32_t count);

// The table of count blends at table row row, into t.after.
void picliner_make_repeat_table(picliner_repeat_table &t, uint8_t row, int32_t count);

// The colour bytes of pixels held split (B and R in br, G in the low half of each 32-bit lane
// of ga, 16-bit lanes, as picliner_column_chain holds them) after the table's count blends,
// in the lanes rows; tbr and tga: the photo terms t of B and R, and of G (low half), in the
// same lanes (the chain's own photo terms: the high half of s times the multiplier
// ceil(h 65536 / 127) is floor(h s / 127), picliner_composite.h). The high half of ga (the A
// byte, which the chain sums apart) is left as it is.
PICLINER_AVX512 inline void picliner_repeat_split(__m512i &br, __m512i &ga, __m512i tbr, __m512i tga, __mmask16 rows,
                                                const uint8_t *after)
{
    const __m512i low = _mm512_set1_epi32(0xFFFF), byte = _mm512_set1_epi32(0xFF);
    // Each byte's index t * 256 + d, both halves of br at once: t is at most floor(255 x 8 /
    // 127) = 16, so an index fits its 16-bit lane.
    const __m512i at_br = _mm512_or_si512(_mm512_slli_epi16(tbr, 8), br);
    const __m512i at_g = _mm512_and_si512(_mm512_or_si512(_mm512_slli_epi16(tga, 8), ga), low);
    const __m512i b = _mm512_mask_i32gather_epi32(br, rows, _mm512_and_si512(at_br, low), after, 1);
    const __m512i r = _mm512_mask_i32gather_epi32(br, rows, _mm512_srli_epi32(at_br, 16), after, 1);
    const __m512i g = _mm512_mask_i32gather_epi32(ga, rows, at_g, after, 1);
    br = _mm512_mask_mov_epi32(br, rows, _mm512_or_si512(_mm512_and_si512(b, byte), _mm512_slli_epi32(_mm512_and_si512(r, byte), 16)));
    ga = _mm512_mask_mov_epi32(ga, rows, _mm512_or_si512(_mm512_and_si512(g, byte), _mm512_andnot_si512(low, ga)));
}
