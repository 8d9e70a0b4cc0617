// disc.h: circles, rings and discs drawn straight into a 32-bit frame of render_size.
//
// Every pixel is tested against the frame by itself (spans are cut as spans), so shapes
// partly or wholly outside the frame draw only what lies inside. colour points to three
// bytes R, G, B. A colour blend at weight a sets each of B, G, R to
// ((c * a) >> 8) + ((old * (255 - a)) >> 8) and keeps A: weight 0 still lowers every
// non-zero byte by one, weight 255 gives the colour's byte less one.
//
// draw_disc_aa draws the antialiased outline of the exact circle, about two pixels wide: a
// soft filled disc is draw_disc followed by draw_disc_aa with the same arguments. The
// outlines and discs of the midpoint walk draw nothing for a negative radius.
#pragma once

#include <cstdint>
#include <span>

// Antialiased circle outline: in each of the eight octants the two pixels that straddle the
// circle are blended with coverages alpha * (1 - f) and alpha * f.
void draw_disc_aa(uint32_t *frame, int32_t cx, int32_t cy, int32_t r, const uint8_t *colour, int32_t alpha);

// The same outline with each octant drawn only when a draw of sys_rand() % 256 falls below
// probability; always takes exactly eight draws.
void draw_circle_aa_gaps(uint32_t *frame, int32_t cx, int32_t cy, int32_t r, int32_t probability,
                         const uint8_t *colour, int32_t alpha);

// One-pixel midpoint outline blended at the low eight bits of alpha.
void draw_circle(uint32_t *frame, int32_t cx, int32_t cy, int32_t r, const uint8_t *colour, int32_t alpha);

// One-pixel midpoint outline written opaquely (A becomes 0).
void draw_circle_solid(uint32_t *frame, int32_t cx, int32_t cy, int32_t r, const uint8_t *colour);

// The opaque outline with octants dropped at random as in draw_circle_aa_gaps.
void draw_circle_solid_gaps(uint32_t *frame, int32_t cx, int32_t cy, int32_t r, int32_t probability,
                            const uint8_t *colour);

// Filled disc of horizontal spans, each drawn with line_aa at alpha. Rows are not merged:
// rows the walk visits again are blended again.
void draw_disc(uint32_t *frame, int32_t cx, int32_t cy, int32_t r, const uint8_t *colour, int32_t alpha);

// Disc-shaped cross-fade: inside the disc each of B, G, R becomes
// coltab[h][source] + coltab[127 - h][frame] with h = alpha >> 1, and A becomes 255. source
// is a frame of the same size. alpha is held to 0..255.
void draw_disc_blend_image(uint32_t *frame, int32_t cx, int32_t cy, int32_t r, const uint32_t *source,
                           int32_t alpha);

// A disc of a list of soft discs: centre and radius.
struct soft_disc {
    int32_t x, y, r;
};

// Draws the discs in their order, each as draw_disc followed by draw_disc_aa with the colour
// at alpha: the frame ends with the same bytes. The work is bounded by the frame, not by the
// radii: only the rows and ring steps that reach the frame are walked, and at alpha 255 the
// pixels that a later disc sets afresh (a span's own pixels) or brings down to 0 (255 of the
// one-step darkenings of the pixels below a span, nothing else between them) are left to it.
// The bookkeeping is the calling thread's own.
void draw_soft_discs(uint32_t *frame, std::span<const soft_disc> discs, const uint8_t *colour, int32_t alpha);
