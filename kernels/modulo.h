// modulo.h: the MODULO effect's kernel.
#pragma once

#include <cstdint>

// In place over the render-size frame: blue = row ramp mod blue, green = column ramp mod
// green, red = (row ramp + column ramp) mod red; a channel of 0 stays 0, alpha is kept.
// Type 0: both ramps triangles (0 at the ends, 255 in the middle); type 1: a falling column
// ramp (255 down to 0) and a triangle row ramp; type 2: both falling. Other types, and
// frames wider or higher than 4096 pixels, are left unchanged.
void modulo_ramps(uint32_t *frame, int32_t type);
