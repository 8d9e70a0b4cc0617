// luma_key.h: the luma-key tables and the luma-key routines.
//
// A luma key switches each pixel from one picture to another at a moment set by the
// brightness of the keying picture: as a position p runs from 0 to 255, bright pixels change
// first and dark ones last, through a soft band of partial blending. The curve is
// precomputed per table set so that a keyed blend costs one table read per pixel.
//
// Indexing, with S = B + G + R of the keying pixel (0..765) and v a single channel value:
// the triple tables are read at 6 p + S (group 2 p + S / 3), the single table at 2 p + v.
// At p = 0 every pixel reads a group below 256, at p = 255 one of 510 or more.
//
// Sets: 0..6 by deck row (a posteffects channel or a source rebuilds its row's set at level 0
// before each keyed blend); the fader of slot s uses set 4 + s, rebuilt at the fader's key
// level. faders_init builds sets 0..3 at level 0; the others start all zero. A set is
// rebuilt by its user right before use, on the thread that renders that user; deck
// rendering and the mixer never run at once, so no lock is needed. A rebuild at the level
// the set holds already writes nothing: a deck row's source and its posteffects channel,
// which a linked chain may run from another deck's thread at the same time, both build
// their set at level 0 and so only read the set that faders_init built.
#pragma once

#include <cstdint>

struct luma_key_set {
    int32_t offsets3[2304]; // blend-table row offsets r * 256 (r 0..127), three equal per group
    int32_t offsets1[768];  // the same offsets, one per group
    int32_t weights3[2304]; // weights w | w << 16 (w 0..255, 255 gives picture B), three per group
};
constexpr int luma_key_set_count = 7;
extern luma_key_set luma_key_tables[luma_key_set_count];

// Rebuilds set s (0..6) for level L (0..255; callers pass 0 or a key level 0..127): groups
// 0 .. L + 255 keep picture A; groups 512 - L .. 767 give picture B; for L < 128 the n =
// 256 - 2L groups from 256 + L ramp up: offset (j * 127 / n) * 256 and weight j * 255 / n for
// the j-th. The band is always centred between groups 383 and 384. Another s does nothing;
// L is held to 0..255. A set built last for the same L is not written again.
void luma_key_tables_build(int32_t s, int32_t level);

// Per pixel of n (-1: the whole frame) pixels, the weight w of set s's weight table at
// 6 level + (B + G + R of the source pixel) moves every byte of dst towards src:
// d + floor((s - d) * w / 256). Another set does nothing; level is held to 0..255.
void pix_blend_luma_key(int32_t set, uint32_t *dst, const uint32_t *src, int32_t level, int32_t n);

// The routines below work on whole frames of the render size W x H; T(L) = 765 - 3 L.

// Every src pixel whose B + G + R exceeds T(level) replaces the dst pixel (four bytes).
void luma_key_copy_above(uint32_t *dst, const uint32_t *src, int32_t level);

// Every src pixel whose B + G + R is below T(level) replaces the dst pixel.
void luma_key_copy_below(uint32_t *dst, const uint32_t *src, int32_t level);

// For the pixels of linear index W + 1 through (H - 1) W - 2, dst takes colour where at least
// one of the four neighbours in src (index - 1, + 1, - W, + W) has B + G + R above T(level);
// the pixel itself is not tested. Rows 0 and H - 1 are never written (nor the first pixel of
// row 1 and the last of row H - 2); the neighbours run in linear order across row ends.
void luma_key_outline(uint32_t *dst, const uint32_t *src, int32_t level, uint32_t colour);

// Darkens every dst pixel: r = set s's triple offset at 6 level + (B + G + R of the key
// pixel), divided by 256; B, G and R go through blend-table row 127 - r; alpha stays.
// Uses the set as last built. Another set does nothing; level is held to 0..255.
void luma_key_shade(int32_t s, uint32_t *dst, const uint32_t *key, int32_t level);
