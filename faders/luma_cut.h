// luma_cut.h: the hard cuts behind luma_key_copy_above/below, luma_key_outline and the
// "lumacut" and "lumacutinv" fader types (internal to faders/). Whole frames of the render
// size W x H; "passes" means above t (above) or below t (not above).
#pragma once

#include <cstdint>

// Every src pixel whose B + G + R passes t replaces the dst pixel (four bytes).
void luma_cut_copy(uint32_t *dst, const uint32_t *src, int32_t t, bool above);

// For the pixels of linear index W + 1 through (H - 1) W - 2: dst takes colour where the
// B + G + R of one of the four neighbours in src (index - 1, + 1, - W, + W) passes t.
void luma_cut_outline(uint32_t *dst, const uint32_t *src, int32_t t, bool above, uint32_t colour);

// Each of B, G and R of src that passes t (0..255) replaces that byte of dst; alpha stays.
void channel_cut_copy(uint32_t *dst, const uint32_t *src, int32_t t, bool above);

// For the same pixels as luma_cut_outline, each of B, G and R of dst takes that byte of
// colour where that byte of one of the four neighbours in src passes t (0..255).
void channel_cut_outline(uint32_t *dst, const uint32_t *src, int32_t t, bool above, uint32_t colour);
