// quantize.h: Wu's colour quantizer, reducing a 32-bit picture to at most 256 colours.
//
// Colours are counted in a 33 x 33 x 33 histogram at 5 bits per channel; cumulative moments
// make every box sum eight look-ups; the box of largest variance is split, again and again,
// at the cut that best separates it. Progress is logged ("Histogram done", "Moments done",
// "Partition done"). The tables are process-wide: one call at a time, from one thread.
#pragma once

#include <cstdint>

struct gif_palette;

// Reduces count pixels (bytes B, G, R, A; alpha unread) to K = palette->count colours
// (1..256): writes one box number per pixel into indices and the red, green and blue of the
// palette's entries (entries past the boxes made become black). The palette's count and
// marker bytes stay as they are. Fewer distinct cells than K give fewer boxes, logged as
// "Only got %d boxes". Out of memory is logged and leaves indices and palette unwritten.
// The channel sums stay exact up to 8,421,504 pixels.
void gif_quantize(const uint8_t *pixels, int32_t count, uint8_t *indices, gif_palette *palette);
