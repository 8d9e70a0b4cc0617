// Antialiased strips drawn into one colour channel of a frame, held as a plane of one byte
// per pixel: a frame whose pixels all have equal B, G and R bytes (a grey picture) is drawn a
// quarter of the memory at a time.
#pragma once

#include "gfx/line.h"

#include <cstdint>
#include <span>

// The bytes that line_aa_strip gives one colour channel of a frame, when that channel's
// bytes are the plane's (plane[y * width + x], render size) and the channel's colour byte is
// colour: each channel of a pixel is blended on its own, so a grey frame drawn in a grey
// stays grey and its plane takes exactly the bytes of each of its channels.
void line_aa_strip_channel(uint8_t *plane, std::span<const line_point> points, uint8_t colour, uint8_t alpha);
