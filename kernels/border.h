// border.h: in-place passes that rebuild frame edges and odd pixels from their neighbours.
#pragma once

#include <cstdint>

// Refills a border of b pixels on all four sides of a render-size frame by mirroring the
// pixels just inside it: the border pixel at distance d from an edge takes the pixel at
// distance 2b - 1 - d (whole pixels, alpha included). Rows first, then the side columns over
// every row, so each corner square is the inner square mirrored on both axes. The side
// columns are refilled for b = 1..4 only (the blurs' margins); a larger b mirrors the top
// and bottom rows alone. b <= 0, or a frame narrower or lower than 2b, is left unchanged.
void frame_border_mirror(uint32_t *frame, int32_t b);

// Recomputes, in place, the odd pixels of every even row from the two even pixels beside
// them, then every odd row from the even rows above and below it. B, G and R only, each as
// (p >> 1) + (q >> 1); alpha bytes, the last pixel of each even row and the last row are
// not written. Works for any size: pixels without both neighbours keep their values.
void frame_fill_odd_lines(uint32_t *frame);
